// The variable database inside a save: a marker byte, the type count and each type's data
// block in the database file's current layout. The type definitions are not saved.
#pragma once

#include "data/database.h"

class Game_SaveCursor;

// Writes the part (measuring and writing pass alike); every block is stored in the current
// layout.
void WriteVariableDbSaveData(Game_SaveCursor& cursor, Game_Database& database);

// Reads the part into `database`: the blocks from the save, the definitions from the game's
// variable-database definition file (read as that database's own file was), and, when the
// save holds at least one type, the types and items the game defines now but the save lacks
// added with their start-up layout and initial values. False (overrun) when the part ends
// early. A missing definition file ends the program, as at start-up.
bool ReadVariableDbSaveData(Game_SaveCursor& cursor, Game_Database& database);
