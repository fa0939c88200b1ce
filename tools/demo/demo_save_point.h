// The demo's save point: two stones south of the start. Facing the first and pressing the
// action key saves the journey to slot 1; the second loads it back, so a player can walk,
// save, walk away, load and stand where he saved.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/map_data.h"

inline constexpr int32_t kDemoSaveStoneEvent = 3;
inline constexpr int32_t kDemoLoadStoneEvent = 4;
inline constexpr int kDemoSaveStoneX = 14;
inline constexpr int kDemoSaveStoneY = 14;
inline constexpr int kDemoLoadStoneX = 12;
inline constexpr int kDemoLoadStoneY = 14;
inline constexpr int32_t kDemoSaveSlot = 1;

// The stones' sheets: a grey boulder with a golden mark (save) or a blue one (load).
inline constexpr const char* kDemoSaveStoneImage = "CharaChip/demo_save_stone.png";
inline constexpr const char* kDemoLoadStoneImage = "CharaChip/demo_load_stone.png";

// The two stone events (IDs kDemoSaveStoneEvent and kDemoLoadStoneEvent).
std::vector<Game_MapEventData> DemoSavePointEvents();
// Writes the stones' sheets under the data folder `data` (ending in '/'); false with a
// reason in `error`.
bool WriteDemoStoneImages(std::string_view data, std::string& error);
