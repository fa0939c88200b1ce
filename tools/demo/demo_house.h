// The gardener's house: a second map entered through a door north of the start, with the
// gardener's bookshelf and his book of plants (a table of the user database, read by the
// database command and shown in a message), and a flowerpot on the shelf that falls off when
// the book is first read, shaking the room.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "writers/game_folder_writer.h"

inline constexpr int32_t kDemoHouseMap = 1;
// The house map fills one screen: its room of 10 x 8 tiles (walls included) in the middle of
// the lawn.
inline constexpr int kDemoHouseWidth = 20;
inline constexpr int kDemoHouseHeight = 15;
inline constexpr int kDemoRoomLeft = 5;
inline constexpr int kDemoRoomTop = 4;
inline constexpr int kDemoRoomWidth = 10;
inline constexpr int kDemoRoomHeight = 8;
// The door in the front of the house on the garden map, and where the way back ends.
inline constexpr int kDemoDoorX = 14;
inline constexpr int kDemoDoorY = 7;
inline constexpr int kDemoOutsideX = kDemoDoorX;
inline constexpr int kDemoOutsideY = kDemoDoorY + 1;
// Where the player stands inside, just above the way out.
inline constexpr int kDemoInsideX = kDemoRoomLeft + 5;
inline constexpr int kDemoInsideY = kDemoRoomTop + 6;
inline constexpr int kDemoExitX = kDemoInsideX;
inline constexpr int kDemoExitY = kDemoRoomTop + kDemoRoomHeight - 1;
// The bookshelf in the back wall, read with the action key.
inline constexpr int kDemoBookX = kDemoInsideX;
inline constexpr int kDemoBookY = kDemoRoomTop;

// The flowerpot stands on the right of the shelf; its shards land on the floor below it.
inline constexpr int kDemoPotX = kDemoBookX + 1;
inline constexpr const char* kDemoPotImage = "CharaChip/demo_pot.png";
inline constexpr const char* kDemoShardsImage = "CharaChip/demo_shards.png";
// Normal variable 7: 1 once the pot has fallen. The room shakes this many frames then.
inline constexpr int32_t kDemoPotFallenVariable = 2000007;
inline constexpr int32_t kDemoShakeFrames = 90;

// Map events.
inline constexpr int32_t kDemoDoorEvent = 5;  // on the garden map
inline constexpr int32_t kDemoExitEvent = 0;  // in the house
inline constexpr int32_t kDemoBookEvent = 1;
inline constexpr int32_t kDemoPotEvent = 2;
inline constexpr int32_t kDemoShardsEvent = 3;

// The plants table: user-database type 2, one row a plant (its name the row's name), item 0
// how many grow. The book reads the counts into normal variables 1 to 3.
inline constexpr int32_t kDemoPlantsType = 2;
inline constexpr int32_t kDemoPlantCounts[3] = {12, 30, 7};  // roses, tulips, lilies
inline constexpr int32_t kDemoPlantVariable = 2000001;

// Adds the house front and door to the garden map (map 0), the house map and the plants
// table to a demo game.
void AddDemoHouse(Writer_GameFolder& game);
// Writes the pot's and the shards' sheets under the data folder `data` (ending in '/');
// false with a reason in `error`.
bool WriteDemoHouseImages(std::string_view data, std::string& error);
