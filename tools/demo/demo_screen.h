// The demo's screen changes: the game opens with a fade in from black, and evening falls
// (a warm, darker tone) the second time the player talks to the gardener.
#pragma once

#include <cstdint>

#include "writers/game_folder_writer.h"

// Frames of the opening fade and of the evening's tone change.
inline constexpr int32_t kDemoOpeningFrames = 30;
inline constexpr int32_t kDemoEveningFrames = 90;
// The evening tone as channel values (percents 105, 85, 70 of the tone command).
inline constexpr int32_t kDemoEveningRed = 12;
inline constexpr int32_t kDemoEveningGreen = -38;
inline constexpr int32_t kDemoEveningBlue = -76;
// Normal variable 4: how often the player has talked to the gardener (1 to 3 hold the
// plant counts the book reads).
inline constexpr int32_t kDemoTalksVariable = 2000004;
// The map event of the opening (after those of demo_pictures.h).
inline constexpr int32_t kDemoOpeningEvent = 9;

// Adds the opening event and the evening to the gardener's talk.
void AddDemoScreen(Writer_GameFolder& game);
