// The transition graphic: any image bytes become a rule graphic of opaque grey levels or
// are refused; the graphic is drawn through once and released.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gfx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    Gfx_SetGraphMode(32, 24, 32, 60);
    return true;
  }();
  (void)ready;
  std::string error;
  const int32_t rule = Gfx_CreateRuleGraphFromMem(data, size, error);
  if (rule == -1) return 0;
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  if (!Gfx_ReadPixels(rule, pixels, &w, &h)) std::abort();
  for (uint32_t p : pixels) {
    if ((p >> 24) != 0xFF || ((p >> 16) & 0xFF) != (p & 0xFF) || ((p >> 8) & 0xFF) != (p & 0xFF)) {
      std::abort();
    }
  }
  const int32_t picture = Gfx_MakeScreen(16, 16, 1);
  Gfx_DrawThroughRule(0, 0, picture, rule, 128, 64);
  Gfx_DeleteGraph(picture);
  Gfx_DeleteGraph(rule);
  return 0;
}
