// The device under the platform families: the SDL2 window or the headless device, chosen
// once per process (PLAYER_DEVICE=headless selects the headless one; tests install it
// in-process with Headless_Start). The graphics family draws into its software back screen
// and hands the finished frame here.
#pragma once

#include <cstdint>

// Shows a finished frame: 32-bit premultiplied ARGB, `pitchPixels` pixels per row. The
// SDL2 device streams it to one texture scaled to the window; the headless device keeps it.
void Device_Present(const uint32_t* argb, int width, int height, int pitchPixels);

// The game's logical screen size (the back screen); the window is this size times the size
// rate, and mouse positions are reported in it. Set by the graphics family's screen mode.
void Device_SetScreenSize(int width, int height);

// The filter of the scaled present: false nearest neighbour, true bilinear.
void Device_SetScaleFilter(bool bilinear);

// Chooses SDL's software renderer for the present (the player's software drawing mode);
// takes effect when the window is made.
void Device_SetSoftwareRenderer(bool software);

// True when the headless device runs.
bool Device_IsHeadless();
