// A small BMP reader: 1, 4 and 8 bits with a palette, 16, 24 and 32 bits, plain or with bit
// masks (an alpha mask gives an alpha channel); rows bottom-up or top-down. Compressed (RLE)
// files are refused. Every read is checked against the bytes present, and the pixel rows must
// all be there before the image is allocated.
#include <algorithm>
#include <bit>

#include "platform/gfx_image_decoders.h"

namespace gfx {
namespace {

struct Reader {
  const uint8_t* data;
  size_t size;
  bool Has(size_t at, size_t n) const { return at <= size && n <= size - at; }
  uint32_t U16(size_t at) const { return data[at] | uint32_t{data[at + 1]} << 8; }
  uint32_t U32(size_t at) const { return U16(at) | U16(at + 2) << 16; }
};

struct Mask {
  uint32_t mask = 0;
  int shift = 0;
  uint64_t max = 0;  // the largest value of the field (a mask with holes counts as solid)
  explicit Mask(uint32_t m = 0) : mask(m) {
    if (!m) return;
    shift = std::countr_zero(m);
    max = (uint64_t{1} << std::bit_width(m >> shift)) - 1;
  }
  uint32_t Get(uint32_t v) const {
    if (!mask) return 255;
    return static_cast<uint32_t>((uint64_t{(v & mask) >> shift} * 255 + max / 2) / max);
  }
};

}  // namespace

bool DecodeBmp(const uint8_t* data, size_t size, Gfx_Image& out, std::string& error) {
  Reader r{data, size};
  if (!r.Has(0, 18)) {
    error = "BMP: truncated header";
    return false;
  }
  uint32_t pixelOffset = r.U32(10);
  uint32_t headerSize = r.U32(14);
  if (headerSize < 12 || !r.Has(14, headerSize)) {
    error = "BMP: truncated or unknown header";
    return false;
  }
  int64_t width, height;
  uint32_t bpp, compression = 0, colours = 0;
  size_t paletteAt = 14 + headerSize;
  size_t paletteEntry = 4;
  if (headerSize == 12) {
    width = r.U16(18);
    height = static_cast<int16_t>(r.U16(20));
    bpp = r.U16(24);
    paletteEntry = 3;
  } else if (headerSize >= 40) {
    width = static_cast<int32_t>(r.U32(18));
    height = static_cast<int32_t>(r.U32(22));
    bpp = r.U16(28);
    compression = r.U32(30);
    colours = r.U32(46);
  } else {
    error = "BMP: unknown header";
    return false;
  }
  bool topDown = height < 0;
  height = height < 0 ? -height : height;
  if (!CheckImageSize(width, height, error)) return false;
  if (compression != 0 && compression != 3 && compression != 6) {
    error = "BMP: compressed files are not supported";
    return false;
  }
  // Bit masks: in the header from version 3 on, else right after a 40-byte header.
  Mask red, green, blue, alpha;
  bool masks = compression == 3 || compression == 6;
  if (masks) {
    size_t at = 14 + 40;
    size_t count = compression == 6 || headerSize >= 56 ? 4 : 3;
    if (!r.Has(at, count * 4)) {
      error = "BMP: truncated bit masks";
      return false;
    }
    red = Mask(r.U32(at));
    green = Mask(r.U32(at + 4));
    blue = Mask(r.U32(at + 8));
    if (count == 4) alpha = Mask(r.U32(at + 12));
    if (headerSize == 40) paletteAt += count * 4;
  } else if (bpp == 16) {
    red = Mask(0x7C00);
    green = Mask(0x03E0);
    blue = Mask(0x001F);
  } else if (bpp == 24 || bpp == 32) {
    red = Mask(0x00FF0000);
    green = Mask(0x0000FF00);
    blue = Mask(0x000000FF);
  }
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
    error = "BMP: unsupported bit depth " + std::to_string(bpp);
    return false;
  }
  std::vector<uint32_t> palette;
  if (bpp <= 8) {
    uint32_t count = colours == 0 || colours > (1u << bpp) ? 1u << bpp : colours;
    if (!r.Has(paletteAt, size_t{count} * paletteEntry)) {
      error = "BMP: truncated palette";
      return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
      size_t at = paletteAt + i * paletteEntry;
      palette.push_back(0xFF000000u | uint32_t{data[at + 2]} << 16 | uint32_t{data[at + 1]} << 8 |
                        data[at]);
    }
    palette.resize(size_t{1} << bpp, 0xFF000000u);
  }
  size_t stride = static_cast<size_t>((width * bpp + 31) / 32) * 4;
  if (!r.Has(pixelOffset, stride * static_cast<size_t>(height))) {
    error = "BMP: truncated pixel data";
    return false;
  }
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  out.hasAlpha = alpha.mask != 0;
  out.argb.assign(static_cast<size_t>(width) * height, 0);
  for (int64_t y = 0; y < height; ++y) {
    const uint8_t* row =
        data + pixelOffset + stride * static_cast<size_t>(topDown ? y : height - 1 - y);
    uint32_t* dst = out.argb.data() + static_cast<size_t>(y) * width;
    for (int64_t x = 0; x < width; ++x) {
      uint32_t v;
      if (bpp <= 8) {
        size_t bit = static_cast<size_t>(x) * bpp;
        uint32_t index = (row[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
        dst[x] = palette[index];
        continue;
      }
      if (bpp == 16) {
        v = row[x * 2] | uint32_t{row[x * 2 + 1]} << 8;
      } else if (bpp == 24) {
        v = row[x * 3] | uint32_t{row[x * 3 + 1]} << 8 | uint32_t{row[x * 3 + 2]} << 16;
      } else {
        const uint8_t* p = row + x * 4;
        v = p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
      }
      dst[x] = alpha.Get(v) << 24 | red.Get(v) << 16 | green.Get(v) << 8 | blue.Get(v);
    }
  }
  if (out.hasAlpha) Premultiply(out.argb);
  return true;
}

}  // namespace gfx
