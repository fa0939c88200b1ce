// The trace of a chain of event contexts (a map event calling common events, which call
// others): one line per context naming its map event, its common event and its line, either
// from a context back to the outermost caller or from the outermost caller down to the
// innermost running call. Error locations and system string 55 show it to the game's author.
#pragma once

#include <string>

class Game_Interpreter;

// Toward the callers: `context`'s line, then each caller's, joined by " <- \r\n". Otherwise
// from the context that nobody called down through each first child, joined by " -> \r\n".
// Empty for a null context.
std::string FormatCallTrace(const Game_Interpreter* context, bool towardCallers);
