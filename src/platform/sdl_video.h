// SDL's video for the window device, started only on a driver that shows a window. When no
// display answers, SDL falls back to its "offscreen" driver: the game would run unseen, its
// message boxes would wait for a click that cannot come, and with a sound card the music
// would play from nowhere, without end. The player then ends at start-up instead and says
// how to run without a display. Also the one way the device's windows wait for an event.
#pragma once

#include <SDL2/SDL.h>

#include <string>

// Starts SDL's video and events subsystems (one reference: the caller ends it with
// SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS)). False, with nothing left started and
// the reason in `why` ("cannot open the window: ...", naming PLAYER_DEVICE=headless), when
// SDL cannot start or its driver shows nothing ("offscreen", "dummy", "evdev").
bool Sdl_StartVideo(std::string& why);

// Takes the next event, waiting up to `timeoutMs` for one; false when none came. It looks
// every 10 ms and never blocks inside SDL: SDL's blocking wait on X11 has the thread that
// queues an event wake the waiter by sending a message to one of our windows (the newest),
// and when that window is destroyed before the X server has handled the send (a message box
// closed by the very key that woke it), the server answers BadWindow and Xlib's default
// handler ends the process. Without a blocking wait no such send is made.
bool Sdl_WaitEvent(SDL_Event& event, int timeoutMs);
