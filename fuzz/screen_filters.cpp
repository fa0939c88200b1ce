// The image filters and masked drawing on arbitrary bytes. Bytes 0-1 size a small image,
// byte 2 picks the filter, bytes 3-22 are five int32 arguments (the extremes included), and
// the rest are its pixels. The per-pixel filters must give the same pixels when the image is
// one pixel wide (which never reaches the eight-pixel loops). The filtered image is then
// drawn through a mask plane stamped at positions from the arguments: wherever the plane
// holds 1 the screen must keep its pixel.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx.h"
#include "platform/mask.h"

namespace {

constexpr int kScreenW = 64, kScreenH = 16;

int32_t LoadStamp() {
  // A 7 x 5 checker: stamps with 1s and 0s side by side.
  std::vector<uint32_t> pixels(7 * 5);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = i % 2 == 0 ? 0xFFFFFFFFu : 0xFF000000u;
  const std::string path = "/tmp/fuzz_screen_filters_" + std::to_string(::getpid()) + ".png";
  Gfx_WritePng(path, pixels.data(), 7, 5, 7);
  const int32_t stamp = Mask_Load(path);
  std::remove(path.c_str());
  return stamp;
}

int32_t Int32At(const uint8_t* p) {
  uint32_t v = 0;
  std::memcpy(&v, p, sizeof v);
  return static_cast<int32_t>(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int32_t stamp = [] {
    Gfx_SetGraphMode(kScreenW, kScreenH, 32, 60);
    Mask_CreateScreen();
    return LoadStamp();
  }();
  if (size < 23 || stamp < 0) return 0;
  const int w = 1 + data[0] % 40, h = 1 + data[1] % 12;
  static const int kTypes[] = {kGfxFilterGauss, kGfxFilterHsb, kGfxFilterInvert, kGfxFilterLevels,
                               3};
  const int type = kTypes[data[2] % 5];
  int32_t a[5];
  for (int i = 0; i < 5; ++i) a[i] = Int32At(data + 3 + 4 * i);
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
  const size_t have = (size - 23) / 4;
  for (size_t i = 0; i < pixels.size() && i < have; ++i) {
    uint32_t p = 0;
    std::memcpy(&p, data + 23 + 4 * i, sizeof p);
    const uint32_t alpha = p >> 24;  // premultiplied: no channel above alpha
    for (int shift = 0; shift < 24; shift += 8) {
      const uint32_t c = (p >> shift) & 0xFF;
      p = (p & ~(0xFFu << shift)) | (c > alpha ? alpha : c) << shift;
    }
    pixels[i] = p;
  }
  const int32_t image = Gfx_CreateFromPixels(pixels.data(), w, h, w);
  const int32_t column = Gfx_CreateFromPixels(pixels.data(), 1, w * h, 1);
  Gfx_ApplyFilter(image, type, a[0], a[1], a[2], a[3], a[4]);
  Gfx_ApplyFilter(column, type, a[0], a[1], a[2], a[3], a[4]);
  std::vector<uint32_t> got, alone;
  int gw = 0, gh = 0;
  Gfx_ReadPixels(image, got, &gw, &gh);
  Gfx_ReadPixels(column, alone, &gw, &gh);
  if (type != kGfxFilterGauss && got != alone) std::abort();

  Mask_FillScreen(data[0] & 1);
  Mask_Draw(a[0], a[1], stamp, 1);
  Mask_Draw(a[2], a[3], stamp, a[4] & 1);
  std::vector<uint8_t> plane;
  Mask_ReadPlane(plane, nullptr, nullptr);
  Gfx_SetDrawScreen(kGfxBackScreen);
  Gfx_ClearScreen();
  std::vector<uint32_t> before, after;
  Gfx_ReadPixels(kGfxBackScreen, before, &gw, &gh);
  Mask_SetEnabled(1);
  Gfx_Draw(static_cast<int8_t>(data[1]) / 2, static_cast<int8_t>(data[2]) / 8, image, 1);
  Gfx_DrawBox(static_cast<int8_t>(data[0]), 3, 40, 5, 0xFFFF0000u, 1);
  Mask_SetEnabled(0);
  Gfx_ReadPixels(kGfxBackScreen, after, &gw, &gh);
  for (size_t i = 0; i < plane.size() && i < after.size(); ++i) {
    if (plane[i] != 0 && after[i] != before[i]) std::abort();
  }
  Gfx_DeleteGraph(image);
  Gfx_DeleteGraph(column);
  return 0;
}
