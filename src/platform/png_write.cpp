/*
 * Writes an image of 32-bit pixels to a PNG file as 8-bit RGB, one row at a time, keeping each
 * pixel's low three bytes and dropping the top one. libpng reports errors by jumping back to the
 * setjmp, so ok is volatile and set only after png_write_end. Any failure, including one from
 * fclose, removes the partial file.
 */
#include "platform/png_write.h"

#include <png.h>

#include <cstdio>
#include <vector>

bool Png_WriteArgb(const std::string& path, const uint32_t* argb, int width, int height,
                   int pitchPixels) {
  // pitchPixels is the distance between source rows in pixels and may exceed width: width 100 with
  // pitch 128 skips 28 pixels at the end of each row.
  if (!argb || width <= 0 || height <= 0 || pitchPixels < width) return false;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // One RGB row of three bytes per pixel, refilled for every row.
  std::vector<png_byte> row(static_cast<size_t>(width) * 3);
  volatile bool ok = false;  // set after the last libpng call that may jump back
  if (info && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
      const uint32_t* src = argb + static_cast<size_t>(y) * pitchPixels;
      for (int x = 0; x < width; ++x) {
        // For a pixel 0xFF336699 the row receives 0x33, 0x66 and 0x99.
        row[x * 3 + 0] = static_cast<png_byte>(src[x] >> 16);
        row[x * 3 + 1] = static_cast<png_byte>(src[x] >> 8);
        row[x * 3 + 2] = static_cast<png_byte>(src[x]);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, info);
    ok = true;
  }
  // This runs on both the normal path and the jump-back path; info is passed only when it was
  // created.
  png_destroy_write_struct(&png, info ? &info : nullptr);
  if (std::fclose(file) != 0) ok = false;
  if (!ok) std::remove(path.c_str());
  return ok;
}
