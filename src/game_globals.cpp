#include "game_globals.h"

#include "platform/codepage.h"
#include "platform/file.h"
#include "platform/file_guard.h"

constinit Game_Globals* globals_detail::current = nullptr;

Game_Globals& globals_detail::MakeFirst() {
  static Game_Globals* const first = [] {
    auto* made = new Game_Globals();
    // Whatever reached the data floor's own record before this keeps its value.
    static_cast<Game_DataSettings&>(*made) = DataSettings();
    InstallDataSettings(*made);
    return made;
  }();
  if (!current) current = first;
  return *current;
}

// A fresh set is a fresh game: no game folder is named until its start-up runs, and its
// names are in the default code page until its Game.dat says otherwise.
ScopedGlobals::ScopedGlobals() : fresh_(std::make_unique<Game_Globals>()), previous_(&G()) {
  globals_detail::current = fresh_.get();
  InstallDataSettings(*fresh_);
  File_SetGameFolders({});
  File_SetNameCodePage(kCodePageDefault);
}

ScopedGlobals::~ScopedGlobals() {
  globals_detail::current = previous_;
  InstallDataSettings(*previous_);
  File_SetGameFolders({});
  File_SetNameCodePage(kCodePageDefault);
}
