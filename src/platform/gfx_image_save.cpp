// Saving pixels: PNG through libpng (RGBA, straight alpha), JPEG through libjpeg.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "platform/file.h"
#include "platform/file_write.h"
#include "platform/gfx_image_io.h"
#include "platform/gfx_internal.h"

namespace gfx {
namespace {

// Deleter for the owning FILE handle, so every return path of WritePng closes the file once `file`
// leaves scope.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Turns backslashes into forward slashes, opens for binary writing and calls File_NoteChanged only
// when fopen succeeded; a null File tells the caller to report the failure.
File OpenForWrite(std::string_view path) {
  std::string p(path);
  std::replace(p.begin(), p.end(), '\\', '/');
  File file(std::fopen(p.c_str(), "wb"));
  if (file) File_NoteChanged(p);
  return file;
}

// Straight colour from premultiplied: c = round(Pc * 255 / Pa).
inline uint8_t Straight(uint32_t c, uint32_t a) {
  // A fully transparent pixel has no colour to recover, and returning 0 also keeps the division
  // below from dividing by zero.
  if (a == 0) return 0;
  // Adding a/2 rounds to nearest: c = 64, a = 128 gives (16320 + 64) / 128 = 128. The min caps a
  // channel that exceeds its alpha at 255.
  return static_cast<uint8_t>(std::min<uint32_t>(255, (c * 255 + a / 2) / a));
}

// Reports libpng's message, then jumps back to the setjmp in WritePngRows, which returns false;
// libpng's error callback must not return.
void OnPngWriteError(png_structp png, png_const_charp message) {
  ReportError(std::string("PNG: ") + message);
  png_longjmp(png, 1);
}

void OnPngWriteWarning(png_structp, png_const_charp) {}

// Kept apart so the frame that setjmp returns into holds no object with a destructor. The
// output (a file or memory) is set on `png` by the caller.
bool WritePngRows(png_structp png, png_infop info, const uint32_t* argb, int width, int height,
                  int pitch, int level, uint8_t* row) {
  // A longjmp from OnPngWriteError lands here with a nonzero value, so the writer reports failure.
  if (setjmp(png_jmpbuf(png))) return false;
  // Levels outside 0..9 are clamped, not refused.
  png_set_compression_level(png, std::clamp(level, 0, 9));
  // The output is always 8-bit RGBA and never interlaced, whether or not the source uses alpha.
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    // `pitch` counts pixels, so a view inside a wider buffer is walked row by row.
    const uint32_t* src = argb + static_cast<size_t>(y) * pitch;
    for (int x = 0; x < width; ++x) {
      uint32_t p = src[x], a = p >> 24;
      // Splits the premultiplied 0xAARRGGBB word into straight R, G, B and A bytes, in the file's
      // byte order.
      row[x * 4 + 0] = Straight((p >> 16) & 0xFF, a);
      row[x * 4 + 1] = Straight((p >> 8) & 0xFF, a);
      row[x * 4 + 2] = Straight(p & 0xFF, a);
      row[x * 4 + 3] = static_cast<uint8_t>(a);
    }
    // Rows go out one at a time, so `row` needs only width * 4 bytes and is reused for each.
    png_write_row(png, row);
  }
  png_write_end(png, info);
  return true;
}

bool WritePng(std::string_view path, const uint32_t* argb, int width, int height, int pitch,
              int level) {
  // A pitch below the width would make rows overlap; such input is refused before any file is
  // opened.
  if (!argb || width <= 0 || height <= 0 || pitch < width) return false;
  File file = OpenForWrite(path);
  if (!file) {
    ReportError("cannot write " + std::string(path));
    return false;
  }
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngWriteError, OnPngWriteWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
  png_init_io(png, file.get());
  bool ok = info && WritePngRows(png, info, argb, width, height, pitch, level, row.data());
  png_destroy_write_struct(&png, info ? &info : nullptr);
  // Success also needs the buffered bytes flushed; the stream is closed afterwards by File's
  // destructor.
  return ok && std::fflush(file.get()) == 0;
}

// libpng's write callback: appends each block to the vector that EncodePng set as the io pointer.
void AppendBytes(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

// Every byte goes straight into the vector, so there is nothing to flush.
void FlushNothing(png_structp) {}

// The PNG file's bytes in memory.
bool EncodePng(const uint32_t* argb, int width, int height, int pitch, int level,
               std::vector<uint8_t>& out) {
  // Cleared first, so bytes from an earlier call never mix with this file's.
  out.clear();
  if (!argb || width <= 0 || height <= 0 || pitch < width) return false;
  // Room for the uncompressed rows, so the writes never grow the buffer inside libpng.
  out.reserve(static_cast<size_t>(width) * height * 4 + static_cast<size_t>(height) + 1024);
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngWriteError, OnPngWriteWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
  // Sends libpng's output to AppendBytes with `out` as the io pointer.
  png_set_write_fn(png, &out, AppendBytes, FlushNothing);
  bool ok = info && WritePngRows(png, info, argb, width, height, pitch, level, row.data());
  png_destroy_write_struct(&png, info ? &info : nullptr);
  return ok;
}

// `base` comes first so that the error pointer libjpeg hands to OnJpegError can be cast back to
// the whole struct to reach `jump`.
struct JpegError {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

// Formats libjpeg's message, reports it and longjmps to the setjmp in WriteJpegRows instead of
// returning into the library.
void OnJpegError(j_common_ptr info) {
  char text[JMSG_LENGTH_MAX];
  info->err->format_message(info, text);
  ReportError(std::string("JPEG: ") + text);
  std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

bool WriteJpegRows(jpeg_compress_struct& info, JpegError& err, const Span2D& v, int x0, int y0,
                   int w, int h, int quality, bool sample21, uint8_t* row) {
  // Reached again through OnJpegError's longjmp, and then the rows count as failed.
  if (setjmp(err.jump)) return false;
  info.image_width = w;
  info.image_height = h;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  // Quality is clamped to 1..100; TRUE limits the quantisation tables to baseline values.
  jpeg_set_quality(&info, std::clamp(quality, 1, 100), TRUE);
  // With sample21 the luma component gets horizontal factor 2 against the chroma's 1, halving
  // chroma horizontally; otherwise nothing is subsampled.
  info.comp_info[0].h_samp_factor = sample21 ? 2 : 1;
  info.comp_info[0].v_samp_factor = 1;
  jpeg_start_compress(&info, TRUE);
  for (int y = 0; y < h; ++y) {
    // The caller has clipped (x0, y0, w, h) to the view, so every row read stays inside it.
    const uint32_t* src = v.Row(y0 + y) + x0;
    for (int x = 0; x < w; ++x) {
      uint32_t p = src[x], a = p >> 24;
      row[x * 3 + 0] = Straight((p >> 16) & 0xFF, a);
      row[x * 3 + 1] = Straight((p >> 8) & 0xFF, a);
      row[x * 3 + 2] = Straight(p & 0xFF, a);
    }
    // Alpha is dropped: JPEG rows carry only the straight R, G and B bytes.
    JSAMPROW rows[1] = {row};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  return true;
}

}  // namespace
}  // namespace gfx

using namespace gfx;

bool Gfx_WritePng(std::string_view path, const uint32_t* argb, int width, int height,
                  int pitchPixels) {
  // Always compression level 6.
  return WritePng(path, argb, width, height, pitchPixels, 6);
}

int Gfx_SaveGraphPng(std::string_view path, int32_t graph, int compressionLevel,
                     File_WriteReason* reason) {
  // A null `reason` writes into a local, so nothing below needs a null check.
  File_WriteReason ignored;
  File_WriteReason& why = reason ? *reason : ignored;
  // Stays Other for any failure before the file write, such as an unknown handle or a failed
  // encode.
  why = File_WriteReason::Other;
  const Graph* g = Find(graph);
  if (!g) return -1;
  Span2D v = g->View();
  std::vector<uint8_t> bytes;
  if (!EncodePng(v.base, v.w, v.h, v.stride, compressionLevel, bytes)) return -1;
  File_WriteError error;
  const bool written = File_WriteAtomic(path, bytes, &error);
  // Copied from the write's result whether it succeeded or not.
  why = error.reason;
  return written ? 0 : -1;
}

int Gfx_SaveScreenJpeg(int x1, int y1, int x2, int y2, std::string_view path, int quality,
                       int sample21) {
  Span2D v = Target().View();
  // Corners may come in either order and the rectangle is half-open: (10, 20)-(3, 5) becomes x
  // 3..10, y 5..20, then is clipped to the target.
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, v.w);
  y2 = std::min(y2, v.h);
  if (x2 <= x1 || y2 <= y1) return -1;
  // Encoded in memory, then written whole through the replacing write: a full disk or a
  // crash never leaves half a picture under the name.
  jpeg_compress_struct info;
  JpegError err;
  // The error manager must be in place before jpeg_create_compress, which can already fail.
  info.err = jpeg_std_error(&err.base);
  err.base.error_exit = OnJpegError;
  jpeg_create_compress(&info);
  unsigned char* encoded = nullptr;
  unsigned long size = 0;
  // libjpeg allocates and grows the output buffer itself; `encoded` and `size` are filled in when
  // compression finishes.
  jpeg_mem_dest(&info, &encoded, &size);
  std::vector<uint8_t> row(static_cast<size_t>(x2 - x1) * 3);
  const bool ok =
      WriteJpegRows(info, err, v, x1, y1, x2 - x1, y2 - y1, quality, sample21 != 0, row.data());
  jpeg_destroy_compress(&info);
  // The buffer is handed back only by a finished compression: after a failure the library's
  // last buffer is not known here, and an earlier one may have been freed already.
  if (!ok || encoded == nullptr) return -1;
  // Freed with std::free, as libjpeg's memory destination allocates with malloc; this also covers
  // the failed-write return.
  const std::unique_ptr<unsigned char, decltype(&std::free)> owned(encoded, &std::free);
  if (!File_WriteAtomic(path, std::span<const uint8_t>(encoded, size))) {
    ReportError("cannot write " + std::string(path));
    return -1;
  }
  return 0;
}
