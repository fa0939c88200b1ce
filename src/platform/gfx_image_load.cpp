// Image decoding entry points: format by signature, PNG through libpng,
// and the graphics made from decoded images (by path, from memory, reloaded in place).
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/file.h"
#include "platform/gfx_image_decoders.h"
#include "platform/gfx_image_io.h"
#include "platform/gfx_internal.h"
#include "platform/movie_internal.h"

namespace gfx {

bool CheckImageSize(int64_t width, int64_t height, std::string& error) {
  if (width <= 0 || height <= 0 || width > kGfxMaxImageSide || height > kGfxMaxImageSide ||
      width * height * 4 > kGfxMaxImageBytes) {
    error = "image size " + std::to_string(width) + "x" + std::to_string(height) +
            " is empty or too large";
    return false;
  }
  return true;
}

void Premultiply(std::vector<uint32_t>& argb) {
  for (uint32_t& p : argb) {
    uint32_t a = p >> 24;
    if (a == 255) continue;
    if (a == 0) {
      p = 0;
      continue;
    }
    uint32_t r = Div255(((p >> 16) & 0xFF) * a), g = Div255(((p >> 8) & 0xFF) * a),
             b = Div255((p & 0xFF) * a);
    p = a << 24 | r << 16 | g << 8 | b;
  }
}

namespace {

// ".mp4", ".ogv", ".mpg" or ".avi" in any letter case.
bool IsMovieName(std::string_view path) {
  if (path.size() < 4 || path[path.size() - 4] != '.') return false;
  std::string ext;
  for (char c : path.substr(path.size() - 3)) ext += (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
  return ext == "mp4" || ext == "ogv" || ext == "mpg" || ext == "avi";
}

// Text and other ancillary chunks kept from one file; more is a file built to exhaust us.
constexpr int kPngMaxAncillaryChunks = 1000;

struct PngStream {
  const uint8_t* data;
  size_t size;
  size_t pos;
  std::string* error;
};

void OnPngError(png_structp png, png_const_charp message) {
  auto* stream = static_cast<PngStream*>(png_get_error_ptr(png));
  *stream->error = std::string("PNG: ") + message;
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// libpng believes an ancillary chunk's length from the file and allocates it whole before
// reading it (its own length limit only warns); refusing the block makes it skip the chunk.
// The pixels are our own buffer, so nothing libpng needs comes near the limit.
png_voidp PngAllocate(png_structp, png_alloc_size_t size) {
  return size > static_cast<png_alloc_size_t>(kGfxMaxImageSideBlock) ? nullptr : std::malloc(size);
}

void PngFree(png_structp, png_voidp block) {
  std::free(block);
}

void ReadPng(png_structp png, png_bytep out, size_t n) {
  auto* stream = static_cast<PngStream*>(png_get_io_ptr(png));
  if (n > stream->size - stream->pos) png_error(png, "truncated data");
  std::memcpy(out, stream->data + stream->pos, n);
  stream->pos += n;
}

// Kept apart so the frame that setjmp returns into holds no object with a destructor.
bool ReadPngRows(png_structp png, png_infop info, Gfx_Image& out, std::string& error,
                 std::vector<png_bytep>& rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  png_uint_32 w = 0, h = 0;
  int depth = 0, type = 0;
  png_get_IHDR(png, info, &w, &h, &depth, &type, nullptr, nullptr, nullptr);
  if (!CheckImageSize(w, h, error)) return false;
  out.hasAlpha = (type & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS);
  png_set_expand(png);    // palette and low bit depths to 8 bits, tRNS to alpha
  png_set_strip_16(png);  // 16 bits to 8 by the high byte
  png_set_gray_to_rgb(png);
  png_set_bgr(png);  // B G R A bytes: little-endian 0xAARRGGBB words
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != size_t{w} * 4) {
    error = "PNG: unexpected row layout";
    return false;
  }
  out.width = static_cast<int>(w);
  out.height = static_cast<int>(h);
  out.argb.assign(static_cast<size_t>(w) * h, 0);
  rows.resize(h);
  for (png_uint_32 y = 0; y < h; ++y) {
    rows[y] = reinterpret_cast<png_bytep>(out.argb.data() + static_cast<size_t>(y) * w);
  }
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  return true;
}

bool DecodePng(const uint8_t* data, size_t size, Gfx_Image& out, std::string& error) {
  PngStream stream{data, size, 0, &error};
  png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &stream, OnPngError,
                                             OnPngWarning, nullptr, PngAllocate, PngFree);
  if (!png) return false;
  png_set_user_limits(png, kGfxMaxImageSide, kGfxMaxImageSide);
  png_set_chunk_malloc_max(png, static_cast<png_alloc_size_t>(kGfxMaxImageSideBlock));
  png_set_chunk_cache_max(png, kPngMaxAncillaryChunks);
  png_infop info = png_create_info_struct(png);
  std::vector<png_bytep> rows;
  bool ok = false;
  if (info) {
    png_set_read_fn(png, &stream, ReadPng);
    ok = ReadPngRows(png, info, out, error, rows);
  }
  png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  if (!ok) {
    out.argb.clear();
    return false;
  }
  Premultiply(out.argb);
  return true;
}

bool StartsWith(const uint8_t* data, size_t size, const char* magic, size_t n) {
  return size >= n && std::memcmp(data, magic, n) == 0;
}

void Mirror(Gfx_Image& image) {
  for (int y = 0; y < image.height; ++y) {
    auto row = image.argb.begin() + static_cast<ptrdiff_t>(y) * image.width;
    std::reverse(row, row + image.width);
  }
}

bool DecodeBytes(const void* data, size_t size, int reverse, Gfx_Image& image,
                 std::string_view what) {
  std::string error;
  if (!Gfx_DecodeImage(static_cast<const uint8_t*>(data), size, image, error)) {
    ReportError(std::string(what) + ": " + error);
    return false;
  }
  if (reverse) Mirror(image);
  return true;
}

int32_t AddImage(Gfx_Image&& image) {
  Graph g;
  g.pixels = std::make_shared<Pixels>();
  g.pixels->width = image.width;
  g.pixels->height = image.height;
  g.pixels->data = std::move(image.argb);
  g.w = image.width;
  g.h = image.height;
  return Add(std::move(g));
}

// Puts new pixels under an existing graphic; its views keep their rectangles.
int ReplaceImage(int32_t handle, Gfx_Image&& image) {
  Graph* g = Find(handle);
  if (!g) return -1;
  Pixels& p = *g->pixels;
  p.width = image.width;
  p.height = image.height;
  p.data = std::move(image.argb);
  p.pending = false;
  p.Changed();
  if (g->x == 0 && g->y == 0) {  // the whole graphic follows the new size
    g->w = image.width;
    g->h = image.height;
  }
  return 0;
}

}  // namespace
}  // namespace gfx

using namespace gfx;

bool Gfx_DecodeImage(const uint8_t* data, size_t size, Gfx_Image& out, std::string& error) {
  out = Gfx_Image{};
  if (!data || size == 0) {
    error = "no image data";
    return false;
  }
  bool ok;
  if (StartsWith(data, size, "\x89PNG", 4)) {
    ok = DecodePng(data, size, out, error);
  } else if (StartsWith(data, size, "\xFF\xD8", 2)) {
    ok = DecodeJpeg(data, size, out, error);
  } else if (StartsWith(data, size, "II*\0", 4) || StartsWith(data, size, "MM\0*", 4)) {
    ok = DecodeTiff(data, size, out, error);
  } else if (StartsWith(data, size, "BM", 2)) {
    ok = DecodeBmp(data, size, out, error);
  } else {
    error = "not a PNG, JPEG, TIFF or BMP image";
    ok = false;
  }
  if (!ok) out = Gfx_Image{};
  return ok;
}

int32_t Gfx_Load(std::string_view path, int reverse) {
  // The name decides: a movie's name opens the movie, whatever its bytes hold, and FFmpeg
  // never sees an image.
  if (IsMovieName(path)) return MovieInternal_Open(path);
  std::vector<uint8_t> bytes;
  if (!File_ReadAll(path, bytes, kGfxMaxImageFileBytes)) {
    ReportError("cannot read " + std::string(path));
    return -1;
  }
  Gfx_Image image;
  if (!DecodeBytes(bytes.data(), bytes.size(), reverse, image, path)) return -1;
  return AddImage(std::move(image));
}

int Gfx_Reload(std::string_view path, int32_t graph, int reverse) {
  if (!Find(graph)) return -1;
  std::vector<uint8_t> bytes;
  if (!File_ReadAll(path, bytes, kGfxMaxImageFileBytes)) {
    ReportError("cannot read " + std::string(path));
    return -1;
  }
  Gfx_Image image;
  if (!DecodeBytes(bytes.data(), bytes.size(), reverse, image, path)) return -1;
  return ReplaceImage(graph, std::move(image));
}

int32_t Gfx_CreateFromImageMem(const void* data, size_t size, const void* alphaData,
                               size_t alphaSize, int textureFlag, int reverse) {
  Gfx_Image image;
  if (!DecodeBytes(data, size, reverse, image, "image in memory")) return -1;
  return AddImage(std::move(image));
}

int Gfx_RecreateFromImageMem(const void* data, size_t size, int32_t graph, const void* alphaData,
                             size_t alphaSize, int textureFlag, int reverse) {
  if (!Find(graph)) return -1;
  Gfx_Image image;
  if (!DecodeBytes(data, size, reverse, image, "image in memory")) return -1;
  return ReplaceImage(graph, std::move(image));
}
