// The debug log window: a small window beside the game window showing the tail of the
// debug log (DebugLogText), following it as it grows, with a button that saves the whole log
// to "DebugLog.txt" and opens it. Opened at start-up by "Use_Debug_Window" (in a window) or
// by F3 in test play; closed by F3, its close box, the exit and the restart.
//
// Its content is drawn by the game's own graphics into an off-screen graphic and handed to
// the platform as pixels, so the SDL2 window and the headless model show the same image.
#pragma once

#include <string>

#include "platform/win.h"

// The window's size in pixels.
inline constexpr int kDebugWindowWidth = 198;
inline constexpr int kDebugWindowHeight = 480;
// The log field (the status line and the button below it), its text area inside its frame,
// and its scroll bars right of and below the text (lines do not wrap: long ones scroll
// sideways).
inline constexpr int kDebugLogFieldHeight = 439;
inline constexpr int kDebugScrollBarThickness = 13;
inline constexpr Win_Rect kDebugTextArea = {1, 1, kDebugWindowWidth - 1 - kDebugScrollBarThickness,
                                            kDebugLogFieldHeight - 1 - kDebugScrollBarThickness};
inline constexpr Win_Rect kDebugVerticalBar = {kDebugTextArea.right, 1, kDebugWindowWidth - 1,
                                               kDebugTextArea.bottom};
inline constexpr Win_Rect kDebugHorizontalBar = {1, kDebugTextArea.bottom, kDebugTextArea.right,
                                                 kDebugLogFieldHeight - 1};

// The row below the log field, laid out when the window opens: the F3 label in its sunken box
// and the save button, their texts in the interface language of that moment. Each text's box
// is its width measured with the font it is drawn in (window pixels), so that the label never
// runs over the button whatever the language and the font: the button is as wide as its
// text needs, and a label too long for the room left is drawn smaller, or cut.
struct Game_DebugWindowFooter {
  std::string label, button;  // UTF-8, as drawn
  Win_Rect labelBox, labelText;
  Win_Rect saveButton, buttonText;
  int labelFontSize = 0;
};
// The footer of the window as last opened.
const Game_DebugWindowFooter& DebugWindowFooter();

// Where the window goes beside the game window `game` on display `display`: 2 pixels right
// of the game window, but at most the display's right edge minus 200, level with its top.
Win_Rect DebugWindowPlace(const Win_Rect& game, const Win_Rect& display);

// Opens a new window (an open one is replaced): the log starts empty, the window counts as
// open and its text as changed.
void OpenDebugWindow();
void CloseDebugWindow();
// Shows the log's tail when the window is open, its last line in view and the view kept
// where the author moved it sideways; clears DebugLogChanged either way. How far the view
// can move right is set by the widest line of the whole shown tail, and the author's place
// is kept as it was put: a tail too narrow for it shows less far right, and a wider tail
// later shows the same place again.
void RefreshDebugWindow();

// After each frame-loop pass: the window's close box, its wheel and its save button (whose
// notice is queued in TestPlayNotices for the shell to show). The save runs here, never
// inside a modal wait, so a click while an error box or a list waits is served after it, and
// no box ever opens inside another.
void ServeDebugWindow();

// The lines the window shows now, UTF-8, for the lists drawn over the game.
std::string DebugWindowShownText();
