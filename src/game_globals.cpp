#include "game_globals.h"

#include "platform/file_guard.h"

namespace {

Game_Globals*& Current() {
  // Built on first use, so objects constructed during static initialisation can reach it.
  static Game_Globals* current = [] {
    auto* first = new Game_Globals();
    // Whatever reached the data floor's own record before this keeps its value.
    static_cast<Game_DataSettings&>(*first) = DataSettings();
    InstallDataSettings(*first);
    return first;
  }();
  return current;
}

}  // namespace

Game_Globals& G() {
  return *Current();
}

// A fresh set is a fresh game: no game folder is named until its start-up runs.
ScopedGlobals::ScopedGlobals() : fresh_(std::make_unique<Game_Globals>()), previous_(Current()) {
  Current() = fresh_.get();
  InstallDataSettings(*fresh_);
  File_SetGameFolders({});
}

ScopedGlobals::~ScopedGlobals() {
  Current() = previous_;
  InstallDataSettings(*previous_);
  File_SetGameFolders({});
}
