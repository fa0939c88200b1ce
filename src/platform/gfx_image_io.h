// Image files: PNG, JPEG, TIFF and BMP decoding (from the file layer or from memory) and PNG
// and JPEG saving. A truncated, corrupt or oversized image gives -1 and one line on stderr (a
// BMP's run-length stream cut short keeps the pixels it reached); sizes from a file are checked
// before anything is allocated by them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_write.h"

// Limits on decoded images, checked before any decoder allocates by a size from the file:
// each side, the decoded bytes (width x height x 4), and any single block a decoder keeps
// beside the pixels (a PNG text or profile chunk, a TIFF directory or strip table).
constexpr int kGfxMaxImageSide = 32767;
constexpr int64_t kGfxMaxImageBytes = int64_t{1} << 28;
constexpr int64_t kGfxMaxImageSideBlock = int64_t{1} << 23;
// The largest image file read: an uncompressed BMP or TIFF of the largest image the
// decoders take holds about kGfxMaxImageBytes, and no header, palette or metadata comes
// near the 16 MiB more; a larger file could only fail to decode after costing its size.
constexpr int64_t kGfxMaxImageFileBytes = kGfxMaxImageBytes + (int64_t{16} << 20);

// A decoded image: premultiplied ARGB, width * height pixels, row by row.
struct Gfx_Image {
  int width = 0;
  int height = 0;
  bool hasAlpha = false;
  std::vector<uint32_t> argb;
};

// Decodes PNG, JPEG, TIFF or BMP bytes (the format from the first bytes). False with a reason
// in `error` on failure. Straight colour is premultiplied as div255(c * a) (gfx.h); 16-bit
// PNG channels keep their high byte; palettes, grey and low bit depths become 8-bit RGB; a
// PNG transparency chunk or a BMP alpha mask gives alpha, as do the pixels of a run-length
// coded BMP that no code reaches (they stay transparent); JPEG is opaque. A BMP compression
// the reader does not decode is refused.
bool Gfx_DecodeImage(const uint8_t* data, size_t size, Gfx_Image& out, std::string& error);

// Writes premultiplied ARGB rows as an RGBA PNG (compression level 6). False on failure.
bool Gfx_WritePng(std::string_view path, const uint32_t* argb, int width, int height,
                  int pitchPixels);

// A graphic from an image file read through the file layer; `reverse` 1 mirrors it.
int32_t Gfx_Load(std::string_view path, int reverse);
// Reads the file again into `graph` (same handle; its sub-graphics see the new pixels).
// 0, or -1 (the graphic unchanged).
int Gfx_Reload(std::string_view path, int32_t graph, int reverse);
// A graphic from image bytes in memory. The alpha image and texture flag are accepted and
// ignored.
int32_t Gfx_CreateFromImageMem(const void* data, size_t size, const void* alphaData = nullptr,
                               size_t alphaSize = 0, int textureFlag = 1, int reverse = 0);
// Decodes into the existing `graph` in place; 0 or -1.
int Gfx_RecreateFromImageMem(const void* data, size_t size, int32_t graph,
                             const void* alphaData = nullptr, size_t alphaSize = 0,
                             int textureFlag = 1, int reverse = 0);

// Saves a graphic's view (or the back screen, -2) as PNG with zlib level 0..9, replacing the
// file whole (File_WriteAtomic: inside the game folder only). 0 or -1; `reason`, when given,
// receives why the file could not be written (None on success, Other when no image was made).
int Gfx_SaveGraphPng(std::string_view path, int32_t graph, int compressionLevel,
                     File_WriteReason* reason = nullptr);
// Saves the rectangle (x1, y1)-(x2, y2) of the draw target as JPEG with quality 1..100;
// `sample21` 1 samples colour 2x1 (horizontal halving), 0 keeps full colour. 0 or -1.
int Gfx_SaveScreenJpeg(int x1, int y1, int x2, int y2, std::string_view path, int quality,
                       int sample21);
