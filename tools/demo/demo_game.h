// The demo game: a small game folder built by our writers, its art drawn by code. The
// build makes it with make_demo; the end-to-end test builds it into a temporary folder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "writers/game_folder_writer.h"

// The variable operation's flags (its fourth number) that take both operands as literal
// values, for the demo's events that set a variable to a number.
inline constexpr int32_t kDemoLiteralOperands = 0x4 | 0x8;

inline constexpr int kDemoTileSize = 32;
inline constexpr int kDemoMapWidth = 40;
inline constexpr int kDemoMapHeight = 30;
inline constexpr int kDemoStartX = 14;
inline constexpr int kDemoStartY = 11;
inline constexpr const char* kDemoTitle = "Lakeside Garden";
inline constexpr const char* kDemoTileImage = "MapChip/demo_tiles.png";
inline constexpr const char* kDemoWaterImage = "MapChip/demo_water.png";
inline constexpr const char* kDemoHeroImage = "CharaChip/demo_hero.png";
inline constexpr const char* kDemoMageImage = "CharaChip/demo_mage.png";
inline constexpr const char* kDemoRangerImage = "CharaChip/demo_ranger.png";
inline constexpr const char* kDemoGardenerImage = "CharaChip/demo_gardener.png";
inline constexpr const char* kDemoVillagerImage = "CharaChip/demo_villager.png";
inline constexpr const char* kDemoShadowImage = "CharaChip/demo_shadow.png";
inline constexpr const char* kDemoSkinImage = "SystemFile/demo_window.png";
inline constexpr const char* kDemoChoiceCursorImage = "SystemFile/demo_choice_cursor.png";
inline constexpr const char* kDemoMessageCursorImage = "SystemFile/demo_message_cursor.png";

// Map events of the demo, by ID.
inline constexpr int32_t kDemoVillagerEvent = 0;
inline constexpr int32_t kDemoGardenerEvent = 1;
inline constexpr int32_t kDemoPartyEvent = 2;  // gives the followers their looks at the start
inline constexpr int kDemoGardenerX = kDemoStartX + 2;
inline constexpr int kDemoGardenerY = kDemoStartY;

// The coins the player carries (normal variable 0, shown in the gardener's greeting); the
// second answer ("Any news?") adds kDemoGift to them.
inline constexpr int32_t kDemoCoinsVariable = 2000000;
inline constexpr int32_t kDemoGift = 10;

// Chips of the base tile image (8 a row).
enum Demo_Chip : int {
  kDemoGrass = 0,
  kDemoFlowers = 1,
  kDemoPath = 2,
  kDemoWall = 3,
  kDemoTrunk = 4,
  kDemoCrown = 5,  // drawn over the characters
  kDemoShelf = 6,  // the bookshelf in the back wall of the gardener's house
  kDemoChipCount = 8,
};

// The game data of the demo (no images): title, player graphic, databases, tileset, the map.
Writer_GameFolder DemoGameData();

// Writes the whole demo game (data and images) under `folder`. False with a reason in
// `error` on failure.
bool BuildDemoGame(std::string_view folder, std::string& error);
