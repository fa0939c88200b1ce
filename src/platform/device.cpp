#include "platform/device.h"

#include <cstddef>
#include <vector>

namespace {
std::vector<uint32_t> g_lastFrame;
}

void Device_Present(const uint32_t* argb, int width, int height, int pitchPixels) {
  if (!argb || width <= 0 || height <= 0) return;
  g_lastFrame.resize(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) g_lastFrame[static_cast<std::size_t>(y) * width + x] = argb[static_cast<std::size_t>(y) * pitchPixels + x];
  }
}
