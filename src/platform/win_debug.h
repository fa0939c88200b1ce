// The debug log window: a second window beside the game window that shows pixels the game
// drew for it. The SDL2 device makes a real window, or, in full screen and when no second
// window can be made, a translucent panel over the right third of the game image, composited
// at present time (captures and screenshots never hold it). The headless device keeps a model:
// the place, the pixels and the text they show, and the events a test injects.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/win.h"

struct Win_Point {
  int x = 0, y = 0;
};

struct Win_DebugWindowEvents {
  bool closeClicked = false;  // the window's close box
  bool saveClicked = false;   // a left click inside the save button
  int wheelSteps = 0;         // turned over the window; away from the author positive
  int sideSteps = 0;          // the wheel tilted, or turned with Shift held; rightwards positive
  // Where the left button went down (window pixels), oldest first; and whether it is still
  // down after the last of them, with the pointer's place then (for a dragged thumb).
  std::vector<Win_Point> presses;
  bool held = false;
  Win_Point pointer;
};

// Opens the window at desktop rectangle `place` (its client area), captioned `title`
// (UTF-8), with a button at `saveButton` (window pixels), and gives the keyboard back to
// the game window. `scrollBars` (window pixels) are the other places that take the pointer
// where the window is a panel over the game image (the panel leaves the rest to the game).
// False when neither a window nor the panel can show.
bool Win_DebugWindowOpen(const Win_Rect& place, const Win_Rect& saveButton, std::string_view title,
                         std::span<const Win_Rect> scrollBars = {});
// Shows `argb` (width x height, opaque) in the window; `text` is what it shows (UTF-8).
void Win_DebugWindowPresent(std::span<const uint32_t> argb, int width, int height,
                            std::string_view text);
void Win_DebugWindowClose();
// What happened in the window since the last call. Its clicks and wheel never reach the
// game's input.
Win_DebugWindowEvents Win_DebugWindowTakeEvents();
