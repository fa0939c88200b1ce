#include "shell/globals.h"

namespace {

Game_Globals*& Current() {
  // Built on first use, so objects constructed during static initialisation can reach it.
  static Game_Globals* current = new Game_Globals();
  return current;
}

}  // namespace

Game_Globals& G() { return *Current(); }

ScopedGlobals::ScopedGlobals() : fresh_(std::make_unique<Game_Globals>()), previous_(Current()) {
  Current() = fresh_.get();
}

ScopedGlobals::~ScopedGlobals() { Current() = previous_; }
