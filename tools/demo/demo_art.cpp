#include "demo/demo_art.h"

#include <filesystem>
#include <system_error>

#include "demo/demo_game.h"
#include "platform/gfx_image_io.h"

namespace {

constexpr int T = kDemoTileSize;

// A fixed, even pattern of specks.
bool Speck(int x, int y, int every) {
  return ((x * 7 + y * 13 + x * y) % every) == 0;
}

void DrawGrass(Demo_Canvas& c, int x0, int y0) {
  c.Fill(x0, y0, T, T, DemoRgb(104, 170, 76));
  for (int y = 0; y < T; ++y)
    for (int x = 0; x < T; ++x)
      if (Speck(x, y, 23)) c.Set(x0 + x, y0 + y, DemoRgb(86, 148, 62));
}

void DrawFlowers(Demo_Canvas& c, int x0, int y0) {
  DrawGrass(c, x0, y0);
  const int spots[4][2] = {{7, 8}, {22, 6}, {12, 22}, {25, 24}};
  const uint32_t colours[4] = {DemoRgb(236, 96, 112), DemoRgb(250, 226, 92), DemoRgb(246, 246, 246),
                               DemoRgb(236, 96, 112)};
  for (int i = 0; i < 4; ++i) {
    c.Disc(x0 + spots[i][0], y0 + spots[i][1], 2, colours[i]);
    c.Set(x0 + spots[i][0], y0 + spots[i][1], DemoRgb(250, 200, 60));
  }
}

void DrawPath(Demo_Canvas& c, int x0, int y0) {
  c.Fill(x0, y0, T, T, DemoRgb(196, 164, 112));
  for (int y = 0; y < T; ++y)
    for (int x = 0; x < T; ++x)
      if (Speck(x, y, 17)) c.Set(x0 + x, y0 + y, DemoRgb(170, 138, 92));
}

void DrawWall(Demo_Canvas& c, int x0, int y0) {
  c.Fill(x0, y0, T, T, DemoRgb(92, 92, 104));
  // Bricks: rows of 8 pixels, joints offset every other row, lit top edge, dark bottom.
  for (int row = 0; row < T / 8; ++row) {
    const int offset = (row % 2) * 8;
    for (int b = -1; b < T / 16 + 1; ++b) {
      const int bx = x0 + b * 16 + offset;
      for (int y = 1; y < 7; ++y)
        for (int x = 1; x < 15; ++x) {
          const int px = bx + x;
          if (px < x0 || px >= x0 + T) continue;
          const uint32_t shade = y == 1   ? DemoRgb(170, 170, 182)
                                 : y == 6 ? DemoRgb(112, 112, 124)
                                          : DemoRgb(144, 144, 156);
          c.Set(px, y0 + row * 8 + y, shade);
        }
    }
  }
}

void DrawTrunk(Demo_Canvas& c, int x0, int y0) {
  DrawGrass(c, x0, y0);
  c.Disc(x0 + 16, y0 + 28, 9, DemoRgb(78, 128, 58));  // shadow
  c.Fill(x0 + 12, y0, 8, 28, DemoRgb(120, 84, 52));
  c.Fill(x0 + 12, y0, 2, 28, DemoRgb(150, 110, 70));
  c.Fill(x0 + 18, y0, 2, 28, DemoRgb(92, 62, 38));
}

void DrawCrown(Demo_Canvas& c, int x0, int y0) {
  // Transparent around the leaves, so the characters show under its edges.
  c.Disc(x0 + 16, y0 + 17, 14, DemoRgb(46, 112, 52));
  c.Disc(x0 + 14, y0 + 14, 11, DemoRgb(64, 142, 66));
  c.Disc(x0 + 11, y0 + 10, 5, DemoRgb(100, 176, 88));
}

// The gardener's bookshelf, set into the back wall of his house: a wooden case of two shelves
// of books in many colours.
void DrawShelf(Demo_Canvas& c, int x0, int y0) {
  c.Fill(x0, y0, T, T, DemoRgb(112, 72, 40));                 // the case
  c.Fill(x0 + 2, y0 + 2, T - 4, T - 4, DemoRgb(58, 36, 20));  // its dark inside
  const uint32_t spines[] = {DemoRgb(178, 48, 48),  DemoRgb(56, 92, 170),  DemoRgb(64, 140, 72),
                             DemoRgb(220, 180, 64), DemoRgb(140, 72, 150), DemoRgb(224, 224, 210)};
  for (int shelf = 0; shelf < 2; ++shelf) {
    const int top = y0 + 3 + shelf * 14;
    c.Fill(x0 + 1, top + 12, T - 2, 2, DemoRgb(150, 104, 60));  // the board
    for (int b = 0, x = x0 + 3; x < x0 + T - 4; ++b) {
      const int w = 3 + (b + shelf) % 2;
      const int h = 9 + (b * 5 + shelf * 3) % 4;
      c.Fill(x, top + 12 - h, w, h, spines[(b + shelf * 2) % 6]);
      c.Fill(x, top + 12 - h + 2, w, 1, DemoRgb(240, 220, 150));  // a gilt band
      x += w + 1;
    }
  }
}

// One cell of a character: facing row 0 down, 1 left, 2 right, 3 up; step -2, 0 or 2.
void DrawFigure(Demo_Canvas& c, int x0, int y0, int row, int step, const Demo_Look& look) {
  const uint32_t skin = DemoRgb(246, 206, 166);
  const uint32_t boots = DemoRgb(70, 48, 32);
  const uint32_t eye = DemoRgb(24, 24, 32);
  // Legs, then body, arms, head.
  if (look.robe) {
    c.Fill(x0 + 9, y0 + 15, 14, 14, look.clothes);
    c.Fill(x0 + 9, y0 + 27, 14, 2, look.clothesShade);
    c.Fill(x0 + 11 + step, y0 + 29, 4, 2, boots);
    c.Fill(x0 + 17 + step, y0 + 29, 4, 2, boots);
  } else {
    c.Fill(x0 + 11, y0 + 24 + (step < 0 ? -1 : 0), 4, 6, boots);
    c.Fill(x0 + 17, y0 + 24 + (step > 0 ? -1 : 0), 4, 6, boots);
    c.Fill(x0 + 9, y0 + 15, 14, 10, look.clothes);
    c.Fill(x0 + 9, y0 + 23, 14, 2, look.clothesShade);
  }
  c.Fill(x0 + 6, y0 + 16 + step / 2, 3, 7, skin);
  c.Fill(x0 + 23, y0 + 16 - step / 2, 3, 7, skin);
  c.Disc(x0 + 16, y0 + 9, 7, skin);
  c.Fill(x0 + 9, y0 + 2, 14, 4, look.hair);
  if (row == 3) {
    c.Disc(x0 + 16, y0 + 9, 7, look.hair);  // seen from behind
  } else if (row == 0) {
    c.Fill(x0 + 13, y0 + 9, 2, 2, eye);
    c.Fill(x0 + 18, y0 + 9, 2, 2, eye);
  } else {
    const int ex = row == 1 ? 11 : 19;
    c.Fill(x0 + ex, y0 + 9, 2, 2, eye);
    c.Fill(x0 + (row == 1 ? 18 : 9), y0 + 4, 6, 6, look.hair);
  }
  if (look.hat) {
    const uint32_t straw = DemoRgb(232, 200, 104);
    const uint32_t band = DemoRgb(176, 64, 52);
    c.Fill(x0 + 4, y0 + 4, 24, 3, straw);
    c.Fill(x0 + 9, y0, 14, 4, straw);
    c.Fill(x0 + 9, y0 + 3, 14, 1, band);
  }
}

}  // namespace

void Demo_Canvas::Fill(int x0, int y0, int w, int h, uint32_t c) {
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) Set(x, y, c);
}

void Demo_Canvas::Disc(int cx, int cy, int r, uint32_t c) {
  for (int y = -r; y <= r; ++y)
    for (int x = -r; x <= r; ++x)
      if (x * x + y * y <= r * r) Set(cx + x, cy + y, c);
}

bool WriteDemoImages(std::string_view data,
                     std::span<const std::pair<const char*, Demo_Canvas>> images,
                     std::string& error) {
  for (const auto& [name, canvas] : images) {
    const std::filesystem::path path = std::filesystem::path(data) / name;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec || !canvas.Save(path.string())) {
      error = "cannot write the image " + path.string();
      return false;
    }
  }
  return true;
}

bool Demo_Canvas::Save(const std::string& path) const {
  return Gfx_WritePng(path, px.data(), width, height, width);
}

Demo_Canvas DrawDemoTiles() {
  Demo_Canvas c(kDemoChipCount * T, T);
  DrawGrass(c, kDemoGrass * T, 0);
  DrawFlowers(c, kDemoFlowers * T, 0);
  DrawPath(c, kDemoPath * T, 0);
  DrawWall(c, kDemoWall * T, 0);
  DrawTrunk(c, kDemoTrunk * T, 0);
  DrawCrown(c, kDemoCrown * T, 0);
  DrawShelf(c, kDemoShelf * T, 0);
  DrawGrass(c, 7 * T, 0);
  return c;
}

// Patterns: 0 alone (shore all round), 1 joined above and below (shore left and right),
// 2 joined left and right (shore above and below), 3 joined on all sides but for the
// corners, 4 open water.
Demo_Canvas DrawDemoWater() {
  Demo_Canvas c(2 * T, 5 * T);
  const uint32_t water = DemoRgb(58, 118, 196);
  const uint32_t ripple = DemoRgb(120, 176, 232);
  const uint32_t shore = DemoRgb(222, 204, 150);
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

// The diagonal rows (down-left, down-right, up-left, up-right) show the nearest side or
// back view.
Demo_Canvas DrawDemoCharacter(const Demo_Look& look) {
  Demo_Canvas c(6 * T, 4 * T);
  const int facings[2][4] = {{0, 1, 2, 3}, {1, 2, 3, 3}};
  for (int half = 0; half < 2; ++half)
    for (int sheetRow = 0; sheetRow < 4; ++sheetRow)
      for (int p = 0; p < 3; ++p) {
        const int step = p == 0 ? -2 : p == 2 ? 2 : 0;
        DrawFigure(c, (half * 3 + p) * T, sheetRow * T, facings[half][sheetRow], step, look);
      }
  return c;
}

Demo_Canvas DrawDemoShadow() {
  Demo_Canvas c(6 * T, 4 * T);
  const uint32_t shade = 0x50000000u;  // black at alpha 80, premultiplied
  for (int cy = 0; cy < 4; ++cy)
    for (int cx = 0; cx < 6; ++cx) {
      const int mx = cx * T + T / 2;
      const int my = cy * T + T - 4;
      for (int y = -3; y <= 3; ++y)
        for (int x = -11; x <= 11; ++x)
          if (x * x * 9 + y * y * 121 <= 9 * 121) c.Set(mx + x, my + y, shade);
    }
  return c;
}

namespace {

// Nine cells of `cell` pixels: a filled centre, edges and corners of a rim `rim` wide.
Demo_Canvas NineCells(int cell, int rim, uint32_t fill, uint32_t edge) {
  Demo_Canvas c(3 * cell, 3 * cell);
  c.Fill(0, 0, 3 * cell, 3 * cell, fill);
  c.Fill(0, 0, 3 * cell, rim, edge);
  c.Fill(0, 3 * cell - rim, 3 * cell, rim, edge);
  c.Fill(0, 0, rim, 3 * cell, edge);
  c.Fill(3 * cell - rim, 0, rim, 3 * cell, edge);
  // Round the outer corners.
  for (int i = 0; i < rim; ++i) {
    c.Set(i, 0, 0);
    c.Set(0, i, 0);
    c.Set(3 * cell - 1 - i, 0, 0);
    c.Set(3 * cell - 1, i, 0);
    c.Set(i, 3 * cell - 1, 0);
    c.Set(0, 3 * cell - 1 - i, 0);
    c.Set(3 * cell - 1 - i, 3 * cell - 1, 0);
    c.Set(3 * cell - 1, 3 * cell - 1 - i, 0);
  }
  return c;
}

}  // namespace

Demo_Canvas DrawDemoWindowSkin() {
  return NineCells(16, 3, DemoRgba(20, 30, 72, 216), DemoRgb(226, 230, 244));
}

Demo_Canvas DrawDemoChoiceCursor() {
  // Small cells: the window stretches the middle ones over a choice's row, and corner and
  // edge cells taller than half the row would cross in its middle, over the words.
  return NineCells(4, 2, DemoRgba(255, 255, 255, 72), DemoRgba(255, 255, 255, 200));
}

Demo_Canvas DrawDemoMessageCursor() {
  const int w = 16;
  const int h = 12;
  Demo_Canvas c(w, h * kDemoMessageCursorFrames);
  for (int f = 0; f < kDemoMessageCursorFrames; ++f) {
    const int top = f * h + 2 + f * 2;  // the second frame bobs down
    for (int row = 0; row < 7; ++row)
      c.Fill(row + 1, top + row, w - 2 - 2 * row, 1, DemoRgb(250, 236, 160));
  }
  return c;
}
