// The SDL2 device's message box: a window of its own, captioned with the box's caption,
// showing what MsgBox_Draw drew, modal over the game window (when there is one) until a
// button is chosen.
#pragma once

#include <SDL2/SDL.h>

#include <string_view>

#include "platform/msgbox.h"

// Keys: Enter and Space choose the focused button, Esc and the close box Cancel (OK when it
// is the only button), Left, Right and Tab move the focus; a button chosen with the mouse is
// the one under the pointer when the left button goes up after going down on it. Only a key
// pressed while the box shows acts: a press still queued from before is dropped, and a key
// held down since before (on X11) acts only once it went up and down again.
// 1 OK, 2 Cancel; -1 when no box could be shown; 0 when the program was asked to end while
// the box waited (SDL's quit request, from a signal or the session's end, or the game window
// closing): the box then closes unanswered. Events for other windows that are no input (the
// game window closing, its focus) and the quit request are kept and handed back to the queue
// afterwards.
int Sdl_ShowMessageBox(SDL_Window* owner, std::string_view caption, std::string_view text,
                       int buttons, const MsgBox_Labels& labels);
