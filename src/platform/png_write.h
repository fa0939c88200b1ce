// A small PNG writer for the headless device's last-frame shot.
#pragma once

#include <cstdint>
#include <string>

// Writes premultiplied ARGB rows as an opaque RGB PNG (a screen shows no alpha). False on
// failure; no file is left behind then.
bool Png_WriteArgb(const std::string& path, const uint32_t* argb, int width, int height,
                   int pitchPixels);
