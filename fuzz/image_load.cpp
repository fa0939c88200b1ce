// Feeds arbitrary bytes to the image decoders (PNG, JPEG, TIFF, BMP) and to the graphic
// made from memory: no input may crash, leak a handle or allocate by an unchecked size.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/gfx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Gfx_Image image;
  std::string error;
  if (Gfx_DecodeImage(data, size, image, error)) {
    if (image.width <= 0 || image.height <= 0 ||
        image.argb.size() != static_cast<size_t>(image.width) * image.height) {
      __builtin_trap();
    }
    for (uint32_t p : image.argb) {  // premultiplied: no colour above its alpha
      uint32_t a = p >> 24;
      if (((p >> 16) & 0xFF) > a || ((p >> 8) & 0xFF) > a || (p & 0xFF) > a) __builtin_trap();
    }
  }
  return 0;
}
