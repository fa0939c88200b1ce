// The settings and databases that the data floor and the message catalogue read: a few
// plain values that start-up and the loaders set, and the three databases with the tables
// made from them. The program's global objects hold one such record as their first part
// and make it the live one, so these floors read the running game's values without seeing
// any floor above them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/database.h"

struct Game_DataSettings {
  // Plain settings: static initialisation, before every object below.
  int UiLanguage = 1;          // 0 Japanese, 1 English; English until start-up sets it
  int CodePageIndex = 1;       // entry of Game_CodePageTable, set by the Game.dat loader
  int DbFormatVersion = 0xC1;  // version byte of the database .dat file loaded last
  int DbReadMissFlag = 0;      // set by database reports; the interpreter update clears it

  // Objects in the order of the program's construction order (numbers as in the hub).
  std::string ProgramFolder;           // 1: absolute, ends with '/'
  std::string DataPath;                // 2: ProgramFolder + DataFolder
  Game_DbTypeNameMaps DbTypeNameMaps;  // 11: by selector (0 variable, 1 system, 2 user)
  Game_DbRowNameMaps DbDataNameMaps;   // 11
  Game_DbRowNameMaps DbItemNameMaps;   // 11
  std::vector<std::vector<uint8_t>> VariableDbItemClasses;    // 12: per type, 1 or 2 per item
  std::vector<std::vector<int32_t>> VariableDbInitialValues;  // 12: per type, per item
  std::string DataFolder = "Data/";                           // 17: relative to ProgramFolder
  std::string ArchiveExtension = ".orle";                     // 18
  Game_Database SystemDatabase;                               // 22
  Game_Database UserDatabase;                                 // 22
  Game_Database VariableDatabase;                             // 22
  std::vector<int32_t> VariableDbRowCounts;  // 26: per type of the variable database
};

// The live record. Never null: until the program's global objects are first used and install
// theirs, a record of this floor's own serves; the global objects take over its values.
Game_DataSettings& DataSettings();

// Makes `settings` (which must outlive its use) the live record and returns the one it
// replaces. The global objects call it when a set of them is built or put back.
Game_DataSettings& InstallDataSettings(Game_DataSettings& settings);
