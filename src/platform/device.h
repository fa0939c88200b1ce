// The device under the platform families: the SDL2 window or the headless device. The
// graphics family draws into its software back screen and hands the finished frame here.
#pragma once

#include <cstdint>

// Shows a finished frame: 32-bit premultiplied ARGB, `pitchPixels` pixels per row.
void Device_Present(const uint32_t* argb, int width, int height, int pitchPixels);
