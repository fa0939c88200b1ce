#include "shell/globals.h"

#include "platform/file_guard.h"

constinit Game_Globals* globals_detail::current = nullptr;

Game_Globals& globals_detail::MakeFirst() {
  static Game_Globals* const first = new Game_Globals();
  if (!current) current = first;
  return *current;
}

// A fresh set is a fresh game: no game folder is named until its start-up runs.
ScopedGlobals::ScopedGlobals() : fresh_(std::make_unique<Game_Globals>()), previous_(&G()) {
  globals_detail::current = fresh_.get();
  File_SetGameFolders({});
}

ScopedGlobals::~ScopedGlobals() {
  globals_detail::current = previous_;
  File_SetGameFolders({});
}
