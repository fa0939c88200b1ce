// The text-input field that a string command opens, drawn over the frame while its context
// waits for it.
#pragma once

class Game_Interpreter;

// Draws the field of the innermost called context of `context`, if it has one: at system
// variables 40 and 41 (game pixels) in the colours of system-database type 12, rows 10 to 12,
// and the font quality of system variable 42.
void DrawTextInputField(Game_Interpreter& context);

// Every context that can hold a field: the main context, the map events' and the parallel
// common events'. Nothing while no field is open.
void DrawTextInputFields();
