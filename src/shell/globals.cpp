#include "shell/globals.h"

#include "platform/file_guard.h"

namespace {

Game_Globals*& Current() {
  // Built on first use, so objects constructed during static initialisation can reach it.
  static Game_Globals* current = new Game_Globals();
  return current;
}

}  // namespace

Game_Globals& G() {
  return *Current();
}

// A fresh set is a fresh game: no game folder is named until its start-up runs.
ScopedGlobals::ScopedGlobals() : fresh_(std::make_unique<Game_Globals>()), previous_(Current()) {
  Current() = fresh_.get();
  File_SetGameFolders({});
}

ScopedGlobals::~ScopedGlobals() {
  Current() = previous_;
  File_SetGameFolders({});
}
