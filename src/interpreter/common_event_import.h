// Importing the common events of a .common file while the game runs (command 300). The
// events are appended to CommonEvents, so every index in use, and every context that runs a
// common event's list in place, stays valid. ImportedCommonEventMap remembers the first
// index of every file imported; it describes the list as it now stands, so whoever reads
// the common events again empties it.
#pragma once

#include <cstdint>
#include <string_view>

class Game_Interpreter;

// Appends the events of the .common file `name` (relative to the data folder) once per
// file and returns the index of the file's first event, or -1 when nothing can be called:
// a context outside the main context's chain (reported), a file that cannot be read, or a
// file without events. In test play a notice that the feature is unsupported comes first.
int32_t ImportCommonEventFile(Game_Interpreter& caller, std::string_view name);
