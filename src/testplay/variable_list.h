// The variable list (F9 in test play): every normal and spare variable, string variable,
// system variable and system string with its name from the system database, down columns
// 320 pixels wide over the dimmed game screen. When the columns of the screen are full the
// list waits for confirm (or the left button) and goes on with a new page; the last confirm
// ends it. No game frame runs meanwhile, and cancel does not leave.
#pragma once

// `fromStart` (the hot key) puts the list's horizontal offset back to 0. Returns at once
// outside test play; ends at once with run state -1 when the window closes.
void ShowVariableList(bool fromStart);
