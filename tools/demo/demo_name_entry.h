// The demo's name entry: bidden goodbye, the gardener asks the hero's name, which the player
// types into the text-input field, and uses it in his farewell.
#pragma once

#include <cstdint>

#include "writers/game_folder_writer.h"

// The string variable that receives the typed name.
inline constexpr int32_t kDemoNameString = 3000000;

// Puts the question, the field and the farewell into the gardener's "Goodbye" answer.
void AddDemoNameEntry(Writer_GameFolder& game);
