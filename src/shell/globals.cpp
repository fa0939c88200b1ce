#include "shell/globals.h"

constinit Game_Globals* globals_detail::current = nullptr;

Game_Globals& globals_detail::MakeFirst() {
  static Game_Globals* const first = new Game_Globals();
  if (!current) current = first;
  return *current;
}

ScopedGlobals::ScopedGlobals() : fresh_(std::make_unique<Game_Globals>()), previous_(&G()) {
  globals_detail::current = fresh_.get();
}

ScopedGlobals::~ScopedGlobals() {
  globals_detail::current = previous_;
}
