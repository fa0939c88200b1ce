// The demo's save point: two stones south of the start. Facing the first and pressing the
// action key saves the journey to slot 1; the second loads it back, so a player can walk,
// save, walk away, load and stand where he saved. Each stone says what really happened: a
// save that failed, no save to load, a save that could not be read.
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
// A number drawn at random for each save (normal variable 5), the number read back from the
// file (6) and whether the file is there ("1" or "0", string variable 1).
inline constexpr int32_t kDemoSaveNumberVariable = 2000005;
inline constexpr int32_t kDemoSaveCheckVariable = 2000006;
inline constexpr int32_t kDemoSaveFoundString = 3000001;

// What the stones say.
inline constexpr const char* kDemoSavedText =
    "Your journey is saved.\nThe other stone brings you back here.";
inline constexpr const char* kDemoNotSavedText =
    "Your journey could not be saved!\nAn earlier save, if there is one, is kept.";
inline constexpr const char* kDemoLoadText = "Back to where you saved your journey!";
inline constexpr const char* kDemoNotLoadedText = "The saved journey could not be read.";
inline constexpr const char* kDemoNoSaveText =
    "No journey is saved yet.\nThe stone with the golden mark saves it.";

// The stones' sheets: a grey boulder with a golden mark (save) or a blue one (load).
inline constexpr const char* kDemoSaveStoneImage = "CharaChip/demo_save_stone.png";
inline constexpr const char* kDemoLoadStoneImage = "CharaChip/demo_load_stone.png";

// The two stone events (IDs kDemoSaveStoneEvent and kDemoLoadStoneEvent).
std::vector<Game_MapEventData> DemoSavePointEvents();
// Writes the stones' sheets under the data folder `data` (ending in '/'); false with a
// reason in `error`.
bool WriteDemoStoneImages(std::string_view data, std::string& error);
