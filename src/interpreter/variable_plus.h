// The one piece of state of the variable operation plus command (124): whether its warning
// about a map place outside the map has been shown in this run of the program. A game reset
// leaves it; only a new start of the program shows the warning again.
#pragma once

// True once the warning was used up. Tests that need a fresh program start set it back.
bool& VariablePlusPositionWarned();
