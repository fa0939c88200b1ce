// The debug log window: a second window beside the game window that shows pixels the game
// drew for it. The SDL2 device makes a real window, or, in full screen and when no second
// window can be made, a translucent panel over the right third of the game image, composited
// at present time (captures and screenshots never hold it). The headless device keeps a model:
// the place, the pixels and the text they show, and the events a test injects.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/win.h"

struct Win_DebugWindowEvents {
  bool closeClicked = false;  // the window's close box
  bool saveClicked = false;   // a left click inside the save button
  int wheelSteps = 0;         // turned over the window; away from the author positive
};

// Opens the window at desktop rectangle `place` (its client area), captioned `title`
// (UTF-8), with a button at `saveButton` (window pixels), and gives the keyboard back to
// the game window. False when neither a window nor the panel can show.
bool Win_DebugWindowOpen(const Win_Rect& place, const Win_Rect& saveButton, std::string_view title);
// Shows `argb` (width x height, opaque) in the window; `text` is what it shows (UTF-8).
void Win_DebugWindowPresent(std::span<const uint32_t> argb, int width, int height,
                            std::string_view text);
void Win_DebugWindowClose();
// What happened in the window since the last call. Its clicks and wheel never reach the
// game's input.
Win_DebugWindowEvents Win_DebugWindowTakeEvents();
