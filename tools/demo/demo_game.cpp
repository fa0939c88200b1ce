#include "demo/demo_game.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

#include "data/event_page.h"
#include "data/game_basic_data.h"
#include "platform/gfx_image_io.h"

namespace {

constexpr int T = kDemoTileSize;

// A canvas of opaque or transparent ARGB pixels (alpha 0 or 255, so premultiplied as is).
struct Canvas {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> px;
  Canvas(int w, int h) : width(w), height(h), px(static_cast<size_t>(w) * h, 0) {}
  void Set(int x, int y, uint32_t c) {
    if (x >= 0 && y >= 0 && x < width && y < height) px[static_cast<size_t>(y) * width + x] = c;
  }
  void Fill(int x0, int y0, int w, int h, uint32_t c) {
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) Set(x, y, c);
  }
  void Disc(int cx, int cy, int r, uint32_t c) {
    for (int y = -r; y <= r; ++y)
      for (int x = -r; x <= r; ++x)
        if (x * x + y * y <= r * r) Set(cx + x, cy + y, c);
  }
  bool Save(const std::string& path) const {
    return Gfx_WritePng(path, px.data(), width, height, width);
  }
};

constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) {
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// A fixed, even pattern of specks (no randomness: the art is the same on every build).
bool Speck(int x, int y, int every) {
  return ((x * 7 + y * 13 + x * y) % every) == 0;
}

void DrawGrass(Canvas& c, int x0, int y0) {
  c.Fill(x0, y0, T, T, Rgb(104, 170, 76));
  for (int y = 0; y < T; ++y)
    for (int x = 0; x < T; ++x)
      if (Speck(x, y, 23)) c.Set(x0 + x, y0 + y, Rgb(86, 148, 62));
}

void DrawFlowers(Canvas& c, int x0, int y0) {
  DrawGrass(c, x0, y0);
  const int spots[4][2] = {{7, 8}, {22, 6}, {12, 22}, {25, 24}};
  const uint32_t colours[4] = {Rgb(236, 96, 112), Rgb(250, 226, 92), Rgb(246, 246, 246),
                               Rgb(236, 96, 112)};
  for (int i = 0; i < 4; ++i) {
    c.Disc(x0 + spots[i][0], y0 + spots[i][1], 2, colours[i]);
    c.Set(x0 + spots[i][0], y0 + spots[i][1], Rgb(250, 200, 60));
  }
}

void DrawPath(Canvas& c, int x0, int y0) {
  c.Fill(x0, y0, T, T, Rgb(196, 164, 112));
  for (int y = 0; y < T; ++y)
    for (int x = 0; x < T; ++x)
      if (Speck(x, y, 17)) c.Set(x0 + x, y0 + y, Rgb(170, 138, 92));
}

void DrawWall(Canvas& c, int x0, int y0) {
  c.Fill(x0, y0, T, T, Rgb(92, 92, 104));
  // Bricks: rows of 8 pixels, joints offset every other row, lit top edge, dark bottom.
  for (int row = 0; row < T / 8; ++row) {
    const int offset = (row % 2) * 8;
    for (int b = -1; b < T / 16 + 1; ++b) {
      const int bx = x0 + b * 16 + offset;
      for (int y = 1; y < 7; ++y)
        for (int x = 1; x < 15; ++x) {
          const int px = bx + x;
          if (px < x0 || px >= x0 + T) continue;
          const uint32_t shade = y == 1   ? Rgb(170, 170, 182)
                                 : y == 6 ? Rgb(112, 112, 124)
                                          : Rgb(144, 144, 156);
          c.Set(px, y0 + row * 8 + y, shade);
        }
    }
  }
}

void DrawTrunk(Canvas& c, int x0, int y0) {
  DrawGrass(c, x0, y0);
  c.Disc(x0 + 16, y0 + 28, 9, Rgb(78, 128, 58));  // shadow
  c.Fill(x0 + 12, y0, 8, 28, Rgb(120, 84, 52));
  c.Fill(x0 + 12, y0, 2, 28, Rgb(150, 110, 70));
  c.Fill(x0 + 18, y0, 2, 28, Rgb(92, 62, 38));
}

void DrawCrown(Canvas& c, int x0, int y0) {
  // Transparent around the leaves, so the characters show under its edges.
  c.Disc(x0 + 16, y0 + 17, 14, Rgb(46, 112, 52));
  c.Disc(x0 + 14, y0 + 14, 11, Rgb(64, 142, 66));
  c.Disc(x0 + 11, y0 + 10, 5, Rgb(100, 176, 88));
}

Canvas DrawTiles() {
  Canvas c(8 * T, T);
  DrawGrass(c, kDemoGrass * T, 0);
  DrawFlowers(c, kDemoFlowers * T, 0);
  DrawPath(c, kDemoPath * T, 0);
  DrawWall(c, kDemoWall * T, 0);
  DrawTrunk(c, kDemoTrunk * T, 0);
  DrawCrown(c, kDemoCrown * T, 0);
  DrawGrass(c, 6 * T, 0);
  DrawGrass(c, 7 * T, 0);
  return c;
}

// The water autotile: two animation frames side by side, five patterns stacked: 0 alone
// (shore all round), 1 joined above and below (shore left and right), 2 joined left and
// right (shore above and below), 3 joined on all sides but for the corners, 4 open water.
Canvas DrawWater() {
  Canvas c(2 * T, 5 * T);
  const uint32_t water = Rgb(58, 118, 196);
  const uint32_t ripple = Rgb(120, 176, 232);
  const uint32_t shore = Rgb(222, 204, 150);
  const int s = 4;  // shore width
  for (int f = 0; f < 2; ++f) {
    for (int p = 0; p < 5; ++p) {
      const int x0 = f * T;
      const int y0 = p * T;
      c.Fill(x0, y0, T, T, water);
      for (int y = 3; y < T; y += 8)
        for (int x = 0; x < T; ++x)
          if (((x + f * 4 + y) / 4) % 4 == 0) c.Set(x0 + x, y0 + y, ripple);
      const bool sides = p == 0 || p == 1;
      const bool ends = p == 0 || p == 2;
      if (sides) {
        c.Fill(x0, y0, s, T, shore);
        c.Fill(x0 + T - s, y0, s, T, shore);
      }
      if (ends) {
        c.Fill(x0, y0, T, s, shore);
        c.Fill(x0, y0 + T - s, T, s, shore);
      }
      if (p == 3) {
        c.Fill(x0, y0, s, s, shore);
        c.Fill(x0 + T - s, y0, s, s, shore);
        c.Fill(x0, y0 + T - s, s, s, shore);
        c.Fill(x0 + T - s, y0 + T - s, s, s, shore);
      }
    }
  }
  return c;
}

// The hero: three walking patterns (left foot, standing, right foot) in rows facing down,
// left, right and up; beside them the same for down-left, down-right, up-left and up-right
// (drawn as the nearest side or back view), as sheets with diagonal graphics are laid out.
Canvas DrawHero() {
  Canvas c(6 * T, 4 * T);
  const int facings[2][4] = {{0, 1, 2, 3}, {1, 2, 3, 3}};
  const uint32_t skin = Rgb(246, 206, 166);
  const uint32_t hair = Rgb(92, 58, 36);
  const uint32_t tunic = Rgb(52, 96, 196);
  const uint32_t tunicDark = Rgb(36, 68, 150);
  const uint32_t boots = Rgb(70, 48, 32);
  const uint32_t eye = Rgb(24, 24, 32);
  for (int half = 0; half < 2; ++half)
    for (int sheetRow = 0; sheetRow < 4; ++sheetRow) {
      const int row = facings[half][sheetRow];
      for (int p = 0; p < 3; ++p) {
        const int x0 = (half * 3 + p) * T;
        const int y0 = sheetRow * T;
        const int step = p == 0 ? -2 : p == 2 ? 2 : 0;
        // Legs, then body, arms, head.
        c.Fill(x0 + 11, y0 + 24 + (step < 0 ? -1 : 0), 4, 6, boots);
        c.Fill(x0 + 17, y0 + 24 + (step > 0 ? -1 : 0), 4, 6, boots);
        c.Fill(x0 + 9, y0 + 15, 14, 10, tunic);
        c.Fill(x0 + 9, y0 + 23, 14, 2, tunicDark);
        c.Fill(x0 + 6, y0 + 16 + step / 2, 3, 7, skin);
        c.Fill(x0 + 23, y0 + 16 - step / 2, 3, 7, skin);
        c.Disc(x0 + 16, y0 + 9, 7, skin);
        c.Fill(x0 + 9, y0 + 2, 14, 4, hair);
        if (row == 3) {
          c.Disc(x0 + 16, y0 + 9, 7, hair);  // seen from behind
        } else if (row == 0) {
          c.Fill(x0 + 13, y0 + 9, 2, 2, eye);
          c.Fill(x0 + 18, y0 + 9, 2, 2, eye);
        } else {
          const int ex = row == 1 ? 11 : 19;
          c.Fill(x0 + ex, y0 + 9, 2, 2, eye);
          c.Fill(x0 + (row == 1 ? 18 : 9), y0 + 4, 6, 6, hair);
        }
      }
    }
  return c;
}

int32_t Chip(Demo_Chip chip) {
  return chip;
}

// The quarter digits of a water cell: for each quarter, whether the two neighbours beside it
// and the one on its corner are water too.
int32_t WaterValue(const std::vector<std::vector<bool>>& water, int x, int y) {
  auto at = [&](int cx, int cy) {
    if (cx < 0 || cy < 0 || cx >= kDemoMapWidth || cy >= kDemoMapHeight) return true;
    return static_cast<bool>(water[cx][cy]);
  };
  const int dx[4] = {-1, 1, -1, 1};
  const int dy[4] = {-1, -1, 1, 1};
  int32_t value = 2 * 100000;  // autotile image 0
  int32_t scale = 1000;
  for (int q = 0; q < 4; ++q) {
    const bool h = at(x + dx[q], y);
    const bool v = at(x, y + dy[q]);
    const bool d = at(x + dx[q], y + dy[q]);
    int32_t digit = 0;
    if (h && v)
      digit = d ? 4 : 3;
    else if (v)
      digit = 1;
    else if (h)
      digit = 2;
    value += digit * scale;
    scale /= 10;
  }
  return value;
}

}  // namespace

Writer_GameFolder DemoGameData() {
  Writer_GameFolder game = Writer_GameFolder::Minimal();
  game.gameDat.strings[Game_BasicData::kStringTitle] = kDemoTitle;

  Game_TileSet& tiles = game.tileSets[0];
  tiles.name = "Garden";
  tiles.imageNames[0] = kDemoTileImage;
  tiles.imageNames[1] = kDemoWaterImage;
  const size_t flagCount = 32 + kDemoChipCount;
  tiles.flagWords.assign(flagCount, 0);
  if (tiles.tagBytes.size() < flagCount) tiles.tagBytes.resize(flagCount, 0);
  tiles.flagWords[1] = 0xF;                 // water: no way in from any side
  tiles.flagWords[32 + kDemoWall] = 0xF;    // walls
  tiles.flagWords[32 + kDemoTrunk] = 0xF;   // tree trunks
  tiles.flagWords[32 + kDemoCrown] = 0x10;  // tree crowns: over the characters

  Game_MapData& map = game.maps[0].map;
  map.mapInfo.width = kDemoMapWidth;
  map.mapInfo.height = kDemoMapHeight;
  map.AllocateLayers();
  const int W = kDemoMapWidth;
  const int H = kDemoMapHeight;
  // Layer 0: grass with flower beds, a path, a walled yard, a lake.
  for (int x = 0; x < W; ++x)
    for (int y = 0; y < H; ++y) {
      Demo_Chip chip = (x % 7 == 3 && y % 5 == 2) ? kDemoFlowers : kDemoGrass;
      if (y == 8 || x == 12) chip = kDemoPath;
      const bool border = x == 0 || y == 0 || x == W - 1 || y == H - 1;
      const bool yard = x >= 20 && x <= 32 && y >= 2 && y <= 7 &&
                        (x == 20 || x == 32 || y == 2 || (y == 7 && x != 26));
      if (border || yard) chip = kDemoWall;
      map.Cell(0, x, y) = Chip(chip);
    }
  std::vector<std::vector<bool>> water(W, std::vector<bool>(H, false));
  for (int x = 0; x < W; ++x)
    for (int y = 0; y < H; ++y) {
      const int ex = x - 26;
      const int ey = y - 20;
      if (ex * ex * 16 + ey * ey * 36 <= 16 * 36 * 3 / 1 + 400) water[x][y] = true;
    }
  for (int x = 0; x < W; ++x)
    for (int y = 0; y < H; ++y)
      if (water[x][y]) map.Cell(0, x, y) = WaterValue(water, x, y);
  // Trees: trunk on layer 0, crown on layer 1 one row above.
  const int trees[][2] = {{4, 4}, {7, 5}, {5, 14}, {9, 18}, {16, 24}, {3, 25}, {35, 12}, {37, 5}};
  for (const auto& t : trees) {
    map.Cell(0, t[0], t[1]) = Chip(kDemoTrunk);
    map.Cell(1, t[0], t[1] - 1) = Chip(kDemoCrown);
  }
  // A villager who wanders about the meadow, in the hero's clothes.
  Game_MapEventData villager;
  villager.id = 0;
  villager.name = "Villager";
  villager.x = 8;
  villager.y = 11;
  Game_EventPage& page = villager.pages[0];
  page.graphicName = kDemoHeroImage;
  page.options[0] = 0xFF;         // no base chip under the character
  page.moveRoute.options[0] = 1;  // walks at random
  map.events.push_back(villager);

  // A gardener who speaks when the player faces him and presses the action key.
  Game_MapEventData gardener;
  gardener.id = 1;
  gardener.name = "Gardener";
  gardener.x = kDemoStartX + 2;
  gardener.y = kDemoStartY;
  Game_EventPage& talk = gardener.pages[0];
  talk.graphicName = kDemoHeroImage;
  talk.appearance[0] = 4;  // faces the start position
  talk.options[0] = 0xFF;
  talk.trigger = 0;  // action key
  Game_EventCommand message;
  message.args = {101};
  message.strings = {"\\c[2]Welcome\\c[0] to the lakeside garden!\nYou carry \\v[0] coins."};
  // Three choices (cancel key off); each case marker stands for its choice index + 2.
  Game_EventCommand choices;
  choices.args = {102, 0x13};
  choices.strings = {"Tell me about the lake", "Any news?", "Goodbye"};
  const char* answers[3] = {"The lake is fed by a spring.\nIts water stays clear all year.",
                            "\\c[3]The trees\\c[0] by the wall bloomed early this spring.",
                            "Take care on your way!"};
  talk.commands = {message, choices};
  for (int i = 0; i < 3; ++i) {
    Game_EventCommand branch;
    branch.args = {402, i + 2};
    Game_EventCommand answer;
    answer.args = {101};
    answer.indent = 1;
    answer.strings = {answers[i]};
    talk.commands.push_back(branch);
    talk.commands.push_back(answer);
  }
  Game_EventCommand end;
  end.args = {499};
  talk.commands.push_back(end);
  talk.commands.push_back(Game_EventCommand{});  // becomes the end command when read
  map.events.push_back(gardener);

  // The party starts on the meadow west of the lake.
  game.systemDatabase.typeData[7].rows[0].numberCells = {0, kDemoStartX, kDemoStartY};
  return game;
}

bool BuildDemoGame(std::string_view folder, std::string& error) {
  namespace fs = std::filesystem;
  const Writer_GameFolder game = DemoGameData();
  if (!game.Write(folder)) {
    error = "cannot write the game data under " + std::string(folder);
    return false;
  }
  const std::string data = std::string(folder) + "/" + game.dataFolder;
  const std::pair<const char*, Canvas> images[] = {
      {kDemoTileImage, DrawTiles()}, {kDemoWaterImage, DrawWater()}, {kDemoHeroImage, DrawHero()}};
  for (const auto& [name, canvas] : images) {
    const std::string path = data + name;
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    if (ec || !canvas.Save(path)) {
      error = "cannot write the image " + path;
      return false;
    }
  }
  return true;
}
