// The hot keys: function keys that act outside the game's own logic. For every player, each
// behind its Game.ini setting and its Game.dat switch (bytes 22 to 27): F2 copies the
// selected text, F4 steps the window size, F5 the frame skip, F8 the status line, F11 the
// screen mode, F12 resets the game, Print Screen takes a screenshot. Test play adds F3 (the
// debug window), F7 (the picture list), F9 (the variable list) and, on F11 without Shift,
// the reload of edited data. The Windows key restores the graphics when the game is active
// again in full screen.
//
// They act on the pressed flags of the input record's last update, so each press acts once;
// the screenshot acts while its key is held.
#pragma once

// Serves every key once, in a fixed order. The frame loop calls it once per pass after the
// frame (`nested` false). The error box and the screenshot notice call it while F11 or F12
// is held (`nested` true): a nested call takes no screenshot (a held key would nest without
// end), and whatever would replace objects a running command or load still uses (the
// reloads of graphics and data, the releases of the reset key) is left to the frame loop or
// the reset pass.
void HandleHotKeys(bool nested = false);

// What the frame loop does after the frame: the hot keys, then the reloads they asked for.
void ServeHotKeysAfterFrame();

// F2: the text of the open choice under the cursor, or of the topmost string picture under
// the mouse, without its control codes, to the clipboard (when both clipboard settings allow).
void CopySelectedText();

// Print Screen: the back screen to "ScreenShot_<date>.png" in the game folder, a notice over
// the game, and a wait for a key (F11 or F12 serve the hot keys and end it).
void TakeScreenshot();
