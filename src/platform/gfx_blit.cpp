// Untransformed drawing: whole graphics and source rectangles, pixel for pixel. This is the
// path of tile layers (thousands of small alpha blits a frame), so it does no allocation and
// finds the graphic through the one-entry cache of gfx::Find.
#include <algorithm>
#include <vector>

#include "platform/gfx_draw.h"
#include "platform/gfx_internal.h"
#include "platform/mask_internal.h"

namespace gfx {
namespace {

enum : uint8_t { kMixed = 0, kClear = 1, kOpaque = 2 };

// Whether a source rectangle is wholly clear or wholly opaque, remembered per storage, so
// the empty and solid cells of a tile sheet cost no pixel loop after their first draw.
uint8_t ClassOf(Pixels& p, const Span2D& sv, int sx, int sy, int w, int h) {
  if (p.drawable) return kMixed;
  uint64_t index = static_cast<uint64_t>(sv.Row(sy) + sx - p.data.data());
  uint64_t key = (index + 1) << 32 | static_cast<uint64_t>(w) << 16 | static_cast<uint64_t>(h);
  if (p.rectClass.empty()) p.rectClass.resize(4096);
  Pixels::RectClass& slot = p.rectClass[(key * 0x9E3779B97F4A7C15ull) >> 52];
  if (slot.key == key) return slot.value;
  bool clear = true, opaque = true;
  for (int y = 0; y < h && (clear || opaque); ++y) {
    const uint32_t* row = sv.Row(sy + y) + sx;
    for (int x = 0; x < w; ++x) {
      clear &= row[x] == 0;
      opaque &= row[x] >= 0xFF000000u;
    }
  }
  slot.key = key;
  slot.value = clear ? kClear : opaque ? kOpaque : kMixed;
  return slot.value;
}

}  // namespace

void BlitRect(Graph& target, Graph& src, int dx0, int dy0, int sx0, int sy0, int w0, int h0,
              bool transparent) {
  Span2D sv = src.View();
  Span2D tv = target.View();
  // Clip against the source view, then against the target, in 64 bits (callers may pass
  // any int).
  int64_t dx = dx0, dy = dy0, sx = sx0, sy = sy0, w64 = w0, h64 = h0;
  if (sx < 0) {
    dx -= sx;
    w64 += sx;
    sx = 0;
  }
  if (sy < 0) {
    dy -= sy;
    h64 += sy;
    sy = 0;
  }
  w64 = std::min<int64_t>(w64, sv.w - sx);
  h64 = std::min<int64_t>(h64, sv.h - sy);
  if (dx < 0) {
    sx -= dx;
    w64 += dx;
    dx = 0;
  }
  if (dy < 0) {
    sy -= dy;
    h64 += dy;
    dy = 0;
  }
  w64 = std::min<int64_t>(w64, tv.w - dx);
  h64 = std::min<int64_t>(h64, tv.h - dy);
  if (w64 <= 0 || h64 <= 0) return;
  // Everything now lies inside both views.
  int w = static_cast<int>(w64), h = static_cast<int>(h64);
  Blend b = Blend::FromState(transparent);
  int ix = static_cast<int>(sx), iy = static_cast<int>(sy);
  int ox = static_cast<int>(dx), oy = static_cast<int>(dy);
  if (transparent && w * h >= 64) {
    uint8_t c = ClassOf(*src.pixels, sv, ix, iy, w, h);
    if (c == kClear) return;  // a clear source changes nothing in any mode
    // The plain copy below writes past the blend spans, so a masked draw takes them.
    if (c == kOpaque && b.mode == 0 && !b.brightOn && mask::ActivePlane() == nullptr) {
      for (int y = 0; y < h; ++y) {
        const uint32_t* from = sv.Row(iy + y) + ix;
        uint32_t* to = tv.Row(oy + y) + ox;
        for (int x = 0; x < w; ++x) to[x] = from[x];  // short rows: no library call
      }
      return;
    }
  }
  if (src.pixels == target.pixels) {
    // Drawing a graphic onto itself: read from a copy so rows do not overlap.
    std::vector<uint32_t> copy(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) std::copy_n(sv.Row(iy + y) + ix, w, copy.data() + size_t(y) * w);
    for (int y = 0; y < h; ++y) BlendSpan(tv.Row(oy + y) + ox, copy.data() + size_t(y) * w, w, b);
    return;
  }
  BlendRows(tv.Row(oy) + ox, tv.stride, sv.Row(iy) + ix, sv.stride, w, h, b);
}

namespace {

// A mirrored source rectangle, row by row through a reversed copy.
void BlitMirrored(Graph& target, Graph& src, int dx, int dy, int sx, int sy, int w, int h,
                  bool transparent, bool mirrorX, bool mirrorY) {
  Span2D sv = src.View();
  int x0 = std::max(sx, 0), y0 = std::max(sy, 0);
  int x1 = static_cast<int>(std::min<int64_t>(int64_t{sx} + w, sv.w));
  int y1 = static_cast<int>(std::min<int64_t>(int64_t{sy} + h, sv.h));
  if (x1 <= x0 || y1 <= y0) return;
  int cw = x1 - x0, ch = y1 - y0;
  std::vector<uint32_t> copy(static_cast<size_t>(cw) * ch);
  for (int y = 0; y < ch; ++y) {
    const uint32_t* row = sv.Row(mirrorY ? y1 - 1 - y : y0 + y) + x0;
    uint32_t* out = copy.data() + static_cast<size_t>(y) * cw;
    if (mirrorX) {
      std::reverse_copy(row, row + cw, out);
    } else {
      std::copy_n(row, cw, out);
    }
  }
  Graph tmp;
  tmp.pixels = std::make_shared<Pixels>();
  tmp.pixels->width = cw;
  tmp.pixels->height = ch;
  tmp.pixels->data = std::move(copy);
  tmp.w = cw;
  tmp.h = ch;
  // The clipped part lands where it would have been in the mirrored rectangle.
  int64_t ox = mirrorX ? (int64_t{sx} + w) - x1 : int64_t{x0} - sx;
  int64_t oy = mirrorY ? (int64_t{sy} + h) - y1 : int64_t{y0} - sy;
  int64_t tx = dx + ox, ty = dy + oy;
  if (tx < INT32_MIN || tx > INT32_MAX || ty < INT32_MIN || ty > INT32_MAX) return;
  BlitRect(target, tmp, static_cast<int>(tx), static_cast<int>(ty), 0, 0, cw, ch, transparent);
}

}  // namespace
}  // namespace gfx

using namespace gfx;

int Gfx_Draw(int x, int y, int32_t graph, int transparent) {
  Graph* g = Find(graph);
  if (!g) return -1;
  BlitRect(Target(), *g, x, y, 0, 0, g->w, g->h, transparent != 0);
  return 0;
}

int Gfx_DrawRect(int x, int y, int srcX, int srcY, int width, int height, int32_t graph,
                 int transparent, int reverseX, int reverseY) {
  Graph* g = Find(graph);
  if (!g) return -1;
  if (reverseX || reverseY) {
    BlitMirrored(Target(), *g, x, y, srcX, srcY, width, height, transparent != 0, reverseX != 0,
                 reverseY != 0);
  } else {
    BlitRect(Target(), *g, x, y, srcX, srcY, width, height, transparent != 0);
  }
  return 0;
}

void Gfx_DrawCoverage(int x, int y, const uint8_t* coverage, int width, int height, int pitch,
                      uint32_t colour) {
  if (!coverage) return;
  Span2D tv = Target().View();
  int cx0 = static_cast<int>(std::clamp<int64_t>(-int64_t{x}, 0, width));
  int cy0 = static_cast<int>(std::clamp<int64_t>(-int64_t{y}, 0, height));
  int cx1 = static_cast<int>(std::clamp<int64_t>(int64_t{tv.w} - x, 0, width));
  int cy1 = static_cast<int>(std::clamp<int64_t>(int64_t{tv.h} - y, 0, height));
  if (cx1 <= cx0 || cy1 <= cy0) return;
  Blend b = Blend::FromState(true);
  BlendSolidRows(tv.Row(y + cy0) + x + cx0, tv.stride, colour,
                 coverage + static_cast<size_t>(cy0) * pitch + cx0, pitch, cx1 - cx0, cy1 - cy0, b);
}
