// The demo game: a small game folder built by our writers, its art drawn by code. The
// build makes it with make_demo; the end-to-end test builds it into a temporary folder.
#pragma once

#include <string>
#include <string_view>

#include "writers/game_folder_writer.h"

inline constexpr int kDemoTileSize = 32;
inline constexpr int kDemoMapWidth = 40;
inline constexpr int kDemoMapHeight = 30;
inline constexpr int kDemoStartX = 14;
inline constexpr int kDemoStartY = 11;
inline constexpr const char* kDemoTitle = "Lakeside Garden";
inline constexpr const char* kDemoTileImage = "MapChip/demo_tiles.png";
inline constexpr const char* kDemoWaterImage = "MapChip/demo_water.png";
inline constexpr const char* kDemoHeroImage = "CharaChip/demo_hero.png";

// Chips of the base tile image (8 a row).
enum Demo_Chip : int {
  kDemoGrass = 0,
  kDemoFlowers = 1,
  kDemoPath = 2,
  kDemoWall = 3,
  kDemoTrunk = 4,
  kDemoCrown = 5,  // drawn over the characters
  kDemoChipCount = 8,
};

// The game data of the demo (no images): title, tileset, the map.
Writer_GameFolder DemoGameData();

// Writes the whole demo game (data and images) under `folder`. False with a reason in
// `error` on failure.
bool BuildDemoGame(std::string_view folder, std::string& error);
