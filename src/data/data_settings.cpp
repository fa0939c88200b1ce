#include "data/data_settings.h"

namespace {

// This floor's own record, live until the global objects install theirs. Never destroyed:
// destructors of other static objects may still look messages up at exit.
Game_DataSettings& OwnRecord() {
  static Game_DataSettings* const own = new Game_DataSettings();
  return *own;
}

Game_DataSettings*& Current() {
  static Game_DataSettings* current = &OwnRecord();
  return current;
}

}  // namespace

Game_DataSettings& DataSettings() {
  return *Current();
}

Game_DataSettings& InstallDataSettings(Game_DataSettings& settings) {
  Game_DataSettings& previous = *Current();
  Current() = &settings;
  return previous;
}
