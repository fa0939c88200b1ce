// TIFF decoding through libtiff's RGBA reader over a memory stream. libtiff hands back
// associated (premultiplied) alpha, so the pixels need no further premultiplying.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/gfx_image_decoders.h"

namespace gfx {
namespace {

// Reading position over caller-owned bytes; `data` must stay alive until TIFFClose, since libtiff
// reads through it until then.
struct MemoryStream {
  const uint8_t* data;
  toff_t size;
  toff_t pos;
};

tmsize_t Read(thandle_t h, void* buffer, tmsize_t n) {
  auto* m = static_cast<MemoryStream*>(h);
  // At or past the end nothing is read; otherwise up to n bytes, fewer at the tail: asking 100
  // with 40 left gives 40.
  if (n <= 0 || m->pos >= m->size) return 0;
  toff_t take = std::min<toff_t>(static_cast<toff_t>(n), m->size - m->pos);
  std::memcpy(buffer, m->data + m->pos, take);
  m->pos += take;
  return static_cast<tmsize_t>(take);
}

// The stream is opened read-only; writes store nothing.
tmsize_t Write(thandle_t, void*, tmsize_t) {
  return 0;
}

toff_t Seek(thandle_t h, toff_t offset, int whence) {
  auto* m = static_cast<MemoryStream*>(h);
  toff_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? m->size : 0;
  toff_t target = base + offset;
  // A target past the end gives -1 and leaves `pos` where it was.
  if (target > m->size) return static_cast<toff_t>(-1);
  m->pos = target;
  return target;
}

int Close(thandle_t) {
  return 0;
}
toff_t Size(thandle_t h) {
  return static_cast<MemoryStream*>(h)->size;
}
// Returning 0 means no mapping, so libtiff reads through Read instead.
int Map(thandle_t, void**, toff_t*) {
  return 0;
}
void Unmap(thandle_t, void*, toff_t) {}

// Per thread, so decodes on different threads each collect their own message.
thread_local std::string* g_lastError = nullptr;

void OnError(const char* module, const char* format, va_list args) {
  // Messages raised outside a DecodeTiff call are dropped.
  if (!g_lastError) return;
  char text[512];
  // Anything longer than 511 characters is cut short.
  std::vsnprintf(text, sizeof text, format, args);
  *g_lastError = text;
}

void OnWarning(const char*, const char*, va_list) {}

}  // namespace

bool DecodeTiff(const uint8_t* data, size_t size, Gfx_Image& out, std::string& error) {
  // libtiff's handlers are global; the static initialiser installs them only once, on the first
  // call.
  static const bool handlersSet = [] {
    TIFFSetErrorHandler(OnError);
    TIFFSetWarningHandler(OnWarning);
    return true;
  }();
  (void)handlersSet;
  std::string libError;
  g_lastError = &libError;
  MemoryStream stream{data, static_cast<toff_t>(size), 0};
  // Every single block libtiff allocates stays within the decoded image's own limit.
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  // Caps each single libtiff allocation at the decoded image's byte limit.
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(kGfxMaxImageBytes));
  TIFF* tif = TIFFClientOpenExt("memory", "rm", &stream, Read, Write, Seek, Close, Size, Map, Unmap,
                                options);
  TIFFOpenOptionsFree(options);
  bool ok = false;
  if (tif) {
    uint32_t w = 0, h = 0;
    uint16_t extra = 0;
    uint16_t* extraTypes = nullptr;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    // The defaulted form gives 0 extra samples for a file without the tag, which then counts as
    // opaque.
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extra, &extraTypes);
    char why[1024] = "";
    if (!CheckImageSize(w, h, error)) {
      // `error` already holds the size message; libtiff's text is not wanted.
      libError.clear();
    } else if (!TIFFRGBAImageOK(tif, why)) {
      error = std::string("TIFF: ") + why;
    } else {
      std::vector<uint32_t> raster(static_cast<size_t>(w) * h);
      // Rows come back top-down whatever the file's own orientation; the final 1 stops at the
      // first read error.
      if (TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 1)) {
        out.width = static_cast<int>(w);
        out.height = static_cast<int>(h);
        out.hasAlpha = extra > 0;
        out.argb.resize(raster.size());
        for (size_t i = 0; i < raster.size(); ++i) {
          uint32_t p = raster[i];  // A B G R from the high byte down
          uint32_t a = TIFFGetA(p), r = TIFFGetR(p), g = TIFFGetG(p), b = TIFFGetB(p);
          if (!out.hasAlpha) a = 255;
          // Capping each channel at its alpha keeps the pixel a valid premultiplied value, as
          // Straight and the blends expect.
          out.argb[i] = a << 24 | std::min(r, a) << 16 | std::min(g, a) << 8 | std::min(b, a);
        }
        ok = true;
      } else {
        error = "TIFF: " + (libError.empty() ? std::string("cannot read the image") : libError);
      }
    }
    TIFFClose(tif);
  } else {
    error = "TIFF: " + (libError.empty() ? std::string("cannot open the image") : libError);
  }
  g_lastError = nullptr;
  return ok;
}

}  // namespace gfx
