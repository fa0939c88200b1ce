#include "demo/demo_game.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "data/event_page.h"
#include "data/game_basic_data.h"
#include "demo/demo_art.h"
#include "demo/demo_house.h"
#include "demo/demo_mist.h"
#include "demo/demo_name_entry.h"
#include "demo/demo_pictures.h"
#include "demo/demo_save_point.h"
#include "demo/demo_screen.h"
#include "demo/demo_sound.h"
#include "writers/database_writer.h"
#include "writers/event_writer.h"

namespace {

constexpr size_t kPlayerGraphicString = 7;  // Game.dat string: the player's sheet
constexpr size_t kWholeTileStepsByte = 8;   // Game.dat byte: 1 = a step is a whole tile
constexpr int32_t kNumber = 1000;           // item kinds: 1000 + n numbers, 2000 + n strings
constexpr int32_t kString = 2000;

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

// Variable operation flags: operand 1 and 2 literal, assignment kind in 0xF00.
constexpr int32_t kAddTo = 0x100;

// The lake, walls, paths and trees of the one map.
void DrawMap(Game_MapData& map) {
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
      if (ex * ex * 16 + ey * ey * 36 <= 16 * 36 * 3 + 400) water[x][y] = true;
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
}

// A villager who wanders about the walled yard.
Game_MapEventData Villager() {
  Game_MapEventData villager;
  villager.id = kDemoVillagerEvent;
  villager.name = "Villager";
  villager.x = 24;
  villager.y = 4;
  Game_EventPage& page = villager.pages[0];
  page.graphicName = kDemoVillagerImage;
  page.moveRoute.options[0] = 2;  // move type 2: a random walk
  return villager;
}

// A gardener who speaks when the player faces him and presses the action key: a greeting
// with a colour and the coins the player carries, then three choices, each answered by its
// own message; the second also hands over a gift of coins.
Game_MapEventData Gardener() {
  Game_MapEventData gardener;
  gardener.id = kDemoGardenerEvent;
  gardener.name = "Gardener";
  gardener.x = kDemoGardenerX;
  gardener.y = kDemoGardenerY;
  Game_EventPage& talk = gardener.pages[0];
  talk.graphicName = kDemoGardenerImage;
  talk.appearance[0] = 4;  // faces the start position
  talk.trigger = 0;        // action key
  talk.commands = {
      EventCommand({101}, {"\\c[2]Welcome\\c[0] to the lakeside garden!\nYou carry \\v[0] coins."}),
      // Three choices; the cancel key takes the third ("Goodbye", case 2), with the cancel
      // sound. Each case marker stands for its choice index + 2.
      EventCommand({102, 3 | (2 + 2) << 4}, {"Tell me about the lake", "Any news?", "Goodbye"}),
      EventCommand({402, 2}),
      // The lake's song: the same tune through the MIDI player, cross-faded in one second.
      EventCommand({140, kDemoThemeMidiRow << 8, 60}, {}, 1),
      EventCommand({101}, {"The lake is fed by a spring.\nIts water stays clear all year."}, 1),
      EventCommand({402, 3}),
      EventCommand({121, kDemoCoinsVariable, kDemoGift, 0, kDemoLiteralOperands | kAddTo}, {}, 1),
      EventCommand({101},
                   {"\\c[3]The trees\\c[0] by the wall bloomed early this spring.\n"
                    "Here, take \\v[0] coins for the road!"},
                   1),
      EventCommand({402, 4}), EventCommand({140, kDemoThemeOggRow << 8, 60}, {}, 1),
      EventCommand({101}, {"Take care on your way!"}, 1), EventCommand({499}),
      EventCommand({}),  // becomes the end command when read
  };
  return gardener;
}

// User-database type 1: the followers' sheets, read by the party event (cell IDs below).
constexpr int32_t kLooksType = 1;
constexpr int32_t LooksCell(int32_t row) {
  return 1000000000 + kLooksType * 1000000 + row * 100;
}

// An automatic event that gives followers 1 and 2 their sheets (party information field 9,
// written from the text of a database cell) and the choice window its sounds, then marks
// itself done; its second page, chosen once its self variable 0 is 1, does nothing.
Game_MapEventData PartyEvent() {
  Game_MapEventData party;
  party.id = kDemoPartyEvent;
  party.name = "Party";
  party.x = 1;
  party.y = 1;
  Game_EventPage& setup = party.pages[0];
  setup.trigger = 1;  // automatic
  constexpr int32_t kPartyInfo = 9180000;
  constexpr int32_t kOwnSelf0 = 1100000;
  setup.commands = {
      EventCommand({121, kPartyInfo + 1 * 10 + 9, LooksCell(0), 0, 0}),
      EventCommand({121, kPartyInfo + 2 * 10 + 9, LooksCell(1), 0, 0}),
      // The choice window's sounds (system variables 17, 18, 19: decide, cursor, cancel).
      EventCommand({121, 9000017, kDemoDecideSe, 0, kDemoLiteralOperands}),
      EventCommand({121, 9000018, kDemoCursorSe, 0, kDemoLiteralOperands}),
      EventCommand({121, 9000019, kDemoCancelSe, 0, kDemoLiteralOperands}),
      EventCommand({121, kOwnSelf0, 1, 0, kDemoLiteralOperands}),
      EventCommand({}),
  };
  Game_EventPage done;
  done.conditionOps[0] = 0x21;  // active, equal
  done.conditionIds[0] = kOwnSelf0;
  done.conditionValues[0] = 1;
  party.pages.push_back(done);
  return party;
}

void SetCell(Game_Database& db, int32_t type, int32_t row, size_t stringIndex,
             const std::string& text) {
  auto& cells = db.typeData[type].rows[row].stringCells;
  if (cells.size() <= stringIndex) cells.resize(stringIndex + 1);
  cells[stringIndex] = text;
}

// System-database types 8 to 15 after the minimal game's 0 to 7: character sheets, base
// chips (a shadow under every character), window images, transition rules, text colours,
// panoramas, then the sizes of the normal variables (type 14) and spare set 1 (type 15).
void AddSystemTypes(Game_Database& db) {
  // The demo lays out its own types from 8 on, in place of the minimal game's plain ones.
  db.typeData.resize(8);
  db.types.resize(8);
  AddDatabaseType(db, "Characters", {kString}, 1);
  AddDatabaseType(db, "BaseChips", {kString}, 1);
  SetCell(db, 9, 0, 0, kDemoShadowImage);
  AddDatabaseType(db, "WindowImages", {kString, kNumber}, 3, {0, 1});
  SetCell(db, 10, 0, 0, kDemoMessageCursorImage);
  db.typeData[10].rows[0].numberCells[0] = kDemoMessageCursorFrames;
  SetCell(db, 10, 1, 0, kDemoSkinImage);
  SetCell(db, 10, 2, 0, kDemoChoiceCursorImage);
  AddDatabaseType(db, "TransitionRules", {kString}, 1);
  // Text colours by number: white, black, a warm yellow, a leaf green, red, sky blue.
  const int32_t colours[][3] = {{255, 255, 255}, {0, 0, 0},     {255, 214, 96},
                                {150, 230, 120}, {240, 96, 88}, {120, 190, 255}};
  AddDatabaseType(db, "TextColours", {kNumber, kNumber + 1, kNumber + 2}, std::size(colours));
  for (size_t r = 0; r < std::size(colours); ++r) {
    db.typeData[12].rows[r].numberCells = {colours[r][0], colours[r][1], colours[r][2]};
  }
  AddDatabaseType(db, "Panoramas", {kString, kNumber, kNumber + 1}, 1);
  AddDatabaseType(db, "Variables", {kNumber}, 100);
  AddDatabaseType(db, "SpareVariables1", {kNumber}, 1);
}

}  // namespace

Writer_GameFolder DemoGameData() {
  Writer_GameFolder game = Writer_GameFolder::Minimal();
  game.gameDat.strings[Game_BasicData::kStringTitle] = kDemoTitle;
  game.gameDat.strings[kPlayerGraphicString] = kDemoHeroImage;
  game.gameDat.bytes[kWholeTileStepsByte] = 1;  // characters walk from tile to tile
  // The interface speaks English, as the game's own texts do: the title bar, the hot keys'
  // notices and the error boxes (the code page stays Japanese, index 1).
  game.gameDat.bytes[Game_BasicData::kByteLanguage] = 1;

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
  tiles.flagWords[32 + kDemoShelf] = 0xF;   // the bookshelf

  Game_MapData& map = game.maps[0].map;
  DrawMap(map);
  map.events = {Villager(), Gardener(), PartyEvent()};
  for (Game_MapEventData& stone : DemoSavePointEvents()) {
    map.events.push_back(std::move(stone));
  }

  AddSystemTypes(game.systemDatabase);
  AddDemoSound(game);
  // The party starts on the meadow west of the lake.
  game.systemDatabase.typeData[7].rows[0].numberCells = {0, kDemoStartX, kDemoStartY};
  AddDatabaseType(game.userDatabase, "Looks", {kString}, 2);
  SetCell(game.userDatabase, kLooksType, 0, 0, kDemoMageImage);
  SetCell(game.userDatabase, kLooksType, 1, 0, kDemoRangerImage);
  AddDemoHouse(game);
  AddDemoMist(game);
  AddDemoPictures(game);
  AddDemoNameEntry(game);
  AddDemoScreen(game);
  return game;
}

bool BuildDemoGame(std::string_view folder, std::string& error) {
  const Writer_GameFolder game = DemoGameData();
  if (!game.Write(folder)) {
    error = "cannot write the game data under " + std::string(folder);
    return false;
  }
  const Demo_Look hero{DemoRgb(92, 58, 36), DemoRgb(52, 96, 196), DemoRgb(36, 68, 150)};
  const Demo_Look mage{DemoRgb(236, 204, 96), DemoRgb(128, 72, 168), DemoRgb(92, 48, 128), true};
  const Demo_Look ranger{DemoRgb(196, 84, 40), DemoRgb(64, 132, 72), DemoRgb(44, 100, 52)};
  const Demo_Look gardener{DemoRgb(120, 120, 120), DemoRgb(150, 104, 64), DemoRgb(118, 80, 48),
                           false, true};
  const Demo_Look villager{DemoRgb(30, 30, 36), DemoRgb(226, 140, 52), DemoRgb(186, 108, 36)};
  const std::string data = std::string(folder) + "/" + game.dataFolder;
  const std::pair<const char*, Demo_Canvas> images[] = {
      {kDemoTileImage, DrawDemoTiles()},
      {kDemoWaterImage, DrawDemoWater()},
      {kDemoHeroImage, DrawDemoCharacter(hero)},
      {kDemoMageImage, DrawDemoCharacter(mage)},
      {kDemoRangerImage, DrawDemoCharacter(ranger)},
      {kDemoGardenerImage, DrawDemoCharacter(gardener)},
      {kDemoVillagerImage, DrawDemoCharacter(villager)},
      {kDemoShadowImage, DrawDemoShadow()},
      {kDemoSkinImage, DrawDemoWindowSkin()},
      {kDemoChoiceCursorImage, DrawDemoChoiceCursor()},
      {kDemoMessageCursorImage, DrawDemoMessageCursor()},
      {kDemoMistImage, DrawDemoMist()},
  };
  if (!WriteDemoSounds(data, error) || !WriteDemoImages(data, images, error)) return false;
  return WriteDemoPictureImages(data, error) && WriteDemoStoneImages(data, error) &&
         WriteDemoHouseImages(data, error);
}
