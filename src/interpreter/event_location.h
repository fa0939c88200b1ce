// The location text that error reports about event data carry: the map event or common
// event whose command is running, the line (command index) and, for a called event, the
// chain of callers. Built from the screen record's running context, or from the location
// globals when no context has run yet (or a save was just loaded).
#pragma once

#include <string>

class Game_Interpreter;

// "処理地点:【" + "マップEv %d " + "コモンEv %d " + "行 %d 】" (+ "       <=[ " trace " ]").
std::string FormatEventLocation();
