// The game window's size and screen mode, as the window keys (F4, F11) and the system
// variables (window scale, screen mode, mouse cursor) change them. The maximised state is the
// one the message hook keeps (WindowMaximized). A change of screen mode asks the frame loop
// to reload the graphics after its pass (GraphicsRestorePending).
#pragma once

// F4: one step of the window size: in a window the size rate grows by one while the game
// fits the usable screen (the larger window centred where the smaller one stood, inside that
// screen), then the window fills the screen without a border, then back to rate 1; in full
// screen the rate returns to 1.
void StepWindowSize();

// F11's switch of the screen mode: from full screen to a window of rate 1, from a maximised
// window to rate 1, from a window to a borderless maximised one.
void SwitchScreenMode();

// The window as the system variables set it: the scale in percent (at least 25, at most what
// the display holds), and the screen mode (0 a window, 1 a window filling the screen, 2 full
// screen; other values nothing).
void SetWindowScalePercent(int percent);
void SetScreenMode(int mode);
// Shows or hides the mouse cursor by the game's flag: always shown while the pointer is
// outside the game's screen or the window is not active.
void ApplyMouseCursorShown();
