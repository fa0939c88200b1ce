// How the SDL2 device's windows wait for an event while nothing else runs: the game window
// while it waits for its focus, and a message box until it is answered. Such a wait may last
// for hours (a game left in the background), so it sleeps until the window system has
// something for us instead of looking at the queue many times a second.
#pragma once

#include <SDL2/SDL.h>

// Takes the next event, waiting as long as none comes. `window` is one of the device's
// windows; it names the connection to the window system. On X11 the thread sleeps on that
// connection, so input and window events wake it at once; what reaches SDL by other ways (a
// quit request from a signal, a game controller, an event another thread queued) is looked
// for every 60 ms, and an idle wait wakes some 17 times a second. Under other video drivers
// the queue is looked at every 60 ms.
//
// It never blocks inside SDL's own wait: on X11 that has the thread that queues an event wake
// the waiter by sending a message to one of our windows (the newest), and when that window is
// destroyed before the X server has handled the send (a message box closed by the very key
// that woke it), the server answers BadWindow and Xlib's default handler ends the process.
// Sleeping on the connection sends nothing.
void Sdl_WaitEvent(SDL_Window* window, SDL_Event& event);
