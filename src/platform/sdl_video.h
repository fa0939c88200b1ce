// SDL's video for the window device, started only on a driver that shows a window. When no
// display answers, SDL falls back to its "offscreen" driver: the game would run unseen, its
// message boxes would wait for a click that cannot come, and with a sound card the music
// would play from nowhere, without end. The player then ends at start-up instead and says
// how to run without a display.
#pragma once

#include <string>

// Starts SDL's video and events subsystems (one reference: the caller ends it with
// SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS)). False, with nothing left started and
// the reason in `why` ("cannot open the window: ...", naming PLAYER_DEVICE=headless), when
// SDL cannot start or its driver shows nothing ("offscreen", "dummy", "evdev").
bool Sdl_StartVideo(std::string& why);
