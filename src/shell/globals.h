// Forwards to the program's global objects, now beside main.cpp; removed once no file
// includes it.
#pragma once
#include "game_globals.h"
