// A small BMP reader: 1, 4 and 8 bits with a palette, 16, 24 and 32 bits, plain or with bit
// masks (an alpha mask gives an alpha channel); rows bottom-up or top-down; 8-bit and 4-bit
// run-length coded rows (RLE8, RLE4). Every other compression is refused. Every read is
// checked against the bytes present; plain pixel rows must all be there before the image is
// allocated, while a run-length stream cut short keeps the pixels it reached.
#include <algorithm>
#include <bit>
#include <span>

#include "platform/gfx_image_decoders.h"

namespace gfx {
namespace {

// The header's compression values. The OS/2 2.x header gives 3 and 4 other meanings (below).
constexpr uint32_t kBmpPlain = 0;
constexpr uint32_t kBmpRle8 = 1;
constexpr uint32_t kBmpRle4 = 2;
constexpr uint32_t kBmpBitFields = 3;
constexpr uint32_t kBmpAlphaBitFields = 6;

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
  // A colour without bits is 0; the caller makes a missing alpha opaque.
  uint32_t Get(uint32_t v) const {
    if (!mask) return 0;
    return static_cast<uint32_t>((uint64_t{(v & mask) >> shift} * 255 + max / 2) / max);
  }
};

// Windows headers are 40, 52, 56, 108 or 124 bytes long. The OS/2 2.x header (up to 64 bytes)
// shares the first 40, but there compression 3 is Huffman 1-D and 4 is RLE24, not bit masks
// and JPEG.
bool IsOs2Header(uint32_t headerSize) {
  return headerSize > 40 && headerSize <= 64 && headerSize != 52 && headerSize != 56;
}

// Draws the run-length codes of an RLE8 (bpp 8) or RLE4 (bpp 4) image into `out`, whose pixels
// start transparent; rows are coded bottom-up. The codes: a count n > 0 and a byte draw n
// pixels of that index (RLE4: of its two nibbles in turn); 0 0 ends the line, 0 1 the bitmap,
// 0 2 dx dy moves right and up; 0 n (n >= 3) is followed by n literal indices, padded to an
// even number of bytes. Pixels past a row's end are dropped; the stream stops at the end of
// bitmap, above the top row or where its bytes run out. Returns the number of pixels drawn.
size_t DrawBmpRuns(std::span<const uint8_t> codes, uint32_t bpp, std::span<const uint32_t> palette,
                   Gfx_Image& out) {
  const int64_t width = out.width, height = out.height;
  int64_t x = 0, y = 0;  // y counts rows from the bottom
  size_t at = 0, drawn = 0;
  auto draw = [&](uint32_t index) {
    if (x < width) {
      out.argb[static_cast<size_t>((height - 1 - y) * width + x)] = palette[index];
      ++drawn;
    }
    ++x;
  };
  auto nibble = [](uint8_t byte, uint32_t i) -> uint32_t { return i % 2 ? byte & 15 : byte >> 4; };
  while (y < height && codes.size() - at >= 2) {
    uint32_t count = codes[at], value = codes[at + 1];
    at += 2;
    if (count > 0) {
      auto inside = static_cast<uint32_t>(std::clamp<int64_t>(width - x, 0, count));
      for (uint32_t i = 0; i < inside; ++i) draw(bpp == 8 ? value : nibble(value, i));
      x += count - inside;
    } else if (value == 0) {
      x = 0;
      ++y;
    } else if (value == 1) {
      break;
    } else if (value == 2) {
      if (codes.size() - at < 2) break;
      x += codes[at];
      y += codes[at + 1];
      at += 2;
    } else {
      size_t bytes = bpp == 8 ? value : (value + 1) / 2;
      size_t present = std::min(bytes, codes.size() - at);
      for (uint32_t i = 0; i < value; ++i) {
        size_t byte = bpp == 8 ? i : i / 2;
        if (byte >= present) break;
        draw(bpp == 8 ? codes[at + byte] : nibble(codes[at + byte], i));
      }
      at += std::min(bytes + bytes % 2, codes.size() - at);
    }
  }
  return drawn;
}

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
  uint32_t bpp, compression = kBmpPlain, colours = 0;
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
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
    error = "BMP: unsupported bit depth " + std::to_string(bpp);
    return false;
  }
  // What is decoded: plain rows, runs of the one depth each code is made for, and bit masks
  // of direct colour in a Windows header. Huffman 1-D, RLE24, JPEG, PNG and any other value
  // are refused rather than read as something they are not.
  bool rle = (compression == kBmpRle8 && bpp == 8) || (compression == kBmpRle4 && bpp == 4);
  bool masks = (compression == kBmpBitFields || compression == kBmpAlphaBitFields) && bpp >= 16 &&
               !IsOs2Header(headerSize);
  if (compression != kBmpPlain && !rle && !masks) {
    error = "BMP: compressed files are not supported";
    return false;
  }
  if (rle && topDown) {
    error = "BMP: run-length coded rows must be bottom-up";
    return false;
  }
  // Bit masks: in the header from version 3 on, else right after a 40-byte header.
  Mask red, green, blue, alpha;
  if (masks) {
    size_t at = 14 + 40;
    size_t count = compression == kBmpAlphaBitFields || headerSize >= 56 ? 4 : 3;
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
  if (rle) {
    if (pixelOffset >= size) {
      error = "BMP: truncated pixel data";
      return false;
    }
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.argb.assign(static_cast<size_t>(width) * height, 0);
    size_t drawn = DrawBmpRuns({data + pixelOffset, size - pixelOffset}, bpp, palette, out);
    out.hasAlpha = drawn < out.argb.size();
    return true;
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
      uint32_t a = alpha.mask ? alpha.Get(v) : 255;
      dst[x] = a << 24 | red.Get(v) << 16 | green.Get(v) << 8 | blue.Get(v);
    }
  }
  if (out.hasAlpha) Premultiply(out.argb);
  return true;
}

}  // namespace gfx
