// SDL's wake-up messages on X11, counted where they reach the player: when an event is queued
// while a thread blocks in SDL's wait, SDL sends a client message to the newest window to
// wake that thread. Kept apart from the tests that use it: the X11 headers it needs define
// None, True, Success and the like as macros.
#pragma once

// From now on every wake-up message that reaches the player adds one to `*count` (SDL is
// told to hand over the window system's events for this, as SDL_SYSWMEVENT).
void CountSdlWakeups(int* count);
