// A mist drifting over the demo's garden: a fog layer of soft white patches, entry 0 of the
// panorama and fog images (system-database type 13), switched on by an automatic event at
// the start. It drifts slowly to the left and moves with the map (parallax divisor 1).
#pragma once

#include <cstdint>

#include "demo/demo_art.h"
#include "writers/game_folder_writer.h"

inline constexpr const char* kDemoMistImage = "Fog/demo_mist.png";
inline constexpr int32_t kDemoMistEvent = 6;
inline constexpr int32_t kDemoMistOpacity = 150;
inline constexpr int32_t kDemoMistSpeedX = -2;  // eighths of a pixel a frame

// One screen of mist (640 x 480): patches of translucent pale blue, seamless at its edges.
Demo_Canvas DrawDemoMist();

// Enters the mist into the game data: its type-13 entry and the event that shows it.
void AddDemoMist(Writer_GameFolder& game);
