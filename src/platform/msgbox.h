// Message boxes: a modal box on the SDL2 device (before or after Sys_Init), drawn by the
// player's own font code in a window of its own (see msgbox_view.h), or a line on stderr
// under the headless device (it returns OK at once) and wherever no display exists.
#pragma once

#include <string>
#include <string_view>

enum class MsgBox_Buttons { Ok = 0, OkCancel = 1 };
enum class MsgBox_Result { Ok = 1, Cancel = 2 };

// The words on the buttons (UTF-8).
struct MsgBox_Labels {
  std::string ok = "OK";
  std::string cancel = "Cancel";
};

// Shows `text` (UTF-8) under `caption` and waits for a button. When no box can be shown
// (no display), the text goes to stderr and the result is Ok. Once the program is asked to
// end (a signal, the session's end, the window closing), a box does not wait, or stops
// waiting: the text goes to stderr and to the unanswered hook, and the result is what the
// box's close button gives (Cancel, or Ok for a box with only OK).
MsgBox_Result MsgBox_Show(std::string_view caption, std::string_view text,
                          MsgBox_Buttons buttons = MsgBox_Buttons::Ok);

// Asked for the buttons' words each time a box is shown (null: those of MsgBox_Labels), so
// that the boxes speak the interface language, also once it changed while the game ran.
void MsgBox_SetLabelsHook(MsgBox_Labels (*hook)());

// Called after every box has closed (null: nothing), so that the keys that answered it are
// not taken by the game as well.
void MsgBox_SetClosedHook(void (*hook)());

// Called with the caption and text of every box that nobody answered because the program is
// ending (null: stderr alone), so that a failure on the way out is kept where it is found.
void MsgBox_SetUnansweredHook(void (*hook)(std::string_view caption, std::string_view text));
