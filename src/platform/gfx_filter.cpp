// Filters applied in place to a graphic's view, and drawing through a rule graphic. The
// hue-saturation-brightness filter and the Gaussian have files of their own.
#include "platform/gfx_filter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/file.h"
#include "platform/gfx_filter_internal.h"
#include "platform/gfx_image_io.h"
#include "platform/gfx_internal.h"
#include "platform/gfx_surface.h"

namespace gfx {
namespace {

// Calls f(r, g, b) on the straight colour of every pixel and stores the result back
// premultiplied; alpha stays.
template <typename F>
void MapColours(const Span2D& v, F&& f) {
  for (int y = 0; y < v.h; ++y) {
    uint32_t* row = v.Row(y);
    for (int x = 0; x < v.w; ++x) {
      uint32_t p = row[x], a = p >> 24;
      if (a == 0) continue;
      int c[3];
      for (int i = 0; i < 3; ++i) {
        uint32_t pc = Ch(p, 16 - 8 * i);
        // Unpremultiplies with rounding. The min covers a stored channel above its alpha. For
        // example, channel 64 at alpha 128 gives (16320 + 64) / 128 = 128.
        c[i] = static_cast<int>(std::min<uint32_t>(255, (pc * 255 + a / 2) / a));
      }
      f(c);
      uint32_t out = a << 24;
      for (int i = 0; i < 3; ++i) {
        // The callback may leave values outside 0..255, so they are clamped before being
        // premultiplied again.
        uint32_t s = static_cast<uint32_t>(std::clamp(c[i], 0, 255));
        out |= (a == 255 ? s : Div255(s * a)) << (16 - 8 * i);
      }
      row[x] = out;
    }
  }
}

// Builds one 256-entry lookup table, then maps every straight channel through it.
void Levels(const Span2D& v, int inLow, int inHigh, int gamma100, int outLow, int outHigh) {
  uint8_t table[256];
  // A gamma of zero or below is treated as 1.
  double gamma = gamma100 > 0 ? gamma100 / 100.0 : 1.0;
  // In doubles: the levels may be any int, and their differences overflow an int.
  const double low = inLow, range = static_cast<double>(inHigh) - low,
               outRange = static_cast<double>(outHigh) - outLow;
  for (int c = 0; c < 256; ++c) {
    // With inHigh at or below inLow, the input becomes a step at inLow. Otherwise, with 100..200,
    // channel 150 gives t = 0.5, which at gamma 1 maps to outLow + half of outRange.
    double t = inHigh <= inLow ? (c >= inLow ? 1.0 : 0.0) : std::clamp((c - low) / range, 0.0, 1.0);
    double o = outLow + std::pow(t, 1.0 / gamma) * outRange;
    table[c] = static_cast<uint8_t>(std::clamp(std::lround(o), 0L, 255L));
  }
  MapColours(v, [&](int* c) {
    for (int i = 0; i < 3; ++i) c[i] = table[c[i]];
  });
}

// Inverts within premultiplied space: each channel becomes alpha minus itself, so a fully
// transparent pixel stays all zero.
void Invert(const Span2D& v) {
  for (int y = 0; y < v.h; ++y) {
    uint32_t* row = v.Row(y);
    for (int x = 0; x < v.w; ++x) {
      uint32_t p = row[x], a = p >> 24;
      uint32_t out = a << 24;
      // The min keeps a channel above its alpha from wrapping the unsigned subtraction.
      for (int shift = 0; shift < 24; shift += 8) out |= (a - std::min(a, Ch(p, shift))) << shift;
      row[x] = out;
    }
  }
}

}  // namespace
}  // namespace gfx

using namespace gfx;

int Gfx_ApplyFilter(int32_t graph, int type, int a, int b, int c, int d, int e) {
  Graph* g = Find(graph);
  if (!g) return -1;
  Span2D v = g->View();
  // The clear happens before the type is checked, so it also happens when the call returns -1 for
  // an unknown filter.
  g->pixels->rectClass.clear();
  switch (type) {
    case kGfxFilterGauss:
      GaussFilter(v, a, b);
      return 0;
    case kGfxFilterHsb:
      HsbFilter(v, a, b, c, d);
      return 0;
    case kGfxFilterInvert:
      Invert(v);
      return 0;
    case kGfxFilterLevels:
      Levels(v, a, b, c, d, e);
      return 0;
    default:
      return -1;
  }
}

int32_t Gfx_LoadRuleGraph(std::string_view path) {
  std::vector<uint8_t> bytes;
  if (!File_ReadAll(path, bytes, kGfxMaxImageFileBytes)) {
    ReportError("cannot read " + std::string(path));
    return -1;
  }
  std::string error;
  const int32_t handle = Gfx_CreateRuleGraphFromMem(bytes.data(), bytes.size(), error);
  if (handle == -1) ReportError(std::string(path) + ": " + error);
  return handle;
}

int32_t Gfx_CreateRuleGraphFromMem(const uint8_t* data, size_t size, std::string& error) {
  Gfx_Image image;
  if (!Gfx_DecodeImage(data, size, image, error)) return -1;
  for (uint32_t& p : image.argb) {
    // The weights sum to 1000, and the + 500 rounds half up. Pure red 255 gives (76245 + 500) /
    // 1000 = 76.
    uint32_t grey = (299 * Ch(p, 16) + 587 * Ch(p, 8) + 114 * Ch(p, 0) + 500) / 1000;
    // Multiplying by 0x010101 copies the grey into all three colour bytes, so any one channel can
    // later be read as the level.
    p = 0xFF000000u | grey * 0x010101u;
  }
  int32_t handle = Gfx_CreateFromPixels(image.argb.data(), image.width, image.height, image.width);
  // Only a successfully created graphic is marked as a rule.
  if (Graph* g = Find(handle)) g->rule = true;
  return handle;
}

int Gfx_DrawThroughRule(int x, int y, int32_t graph, int32_t rule, int border, int range) {
  Graph* g = Find(graph);
  Graph* r = Find(rule);
  if (!g || !r) return -1;
  Span2D sv = g->View(), rv = r->View(), tv = Target().View();
  // An empty graphic or rule draws nothing and still counts as success.
  if (sv.w == 0 || rv.w == 0) return 0;
  int b = std::clamp(border, 0, 255), rg = std::clamp(range, 1, 255);
  uint8_t coverage[256];
  for (int v = 0; v < 256; ++v) {
    // Coverage rises from 0 to 255 over a band of width about rg near the border. With border 128
    // and range 64, grey 128 gives (192·255 − 128·319) / 64 = 127.
    int num = (v + rg) * 255 - b * (255 + rg);
    // C++ division truncates toward zero, so negative numerators need this explicit floor.
    int k = num >= 0 ? num / rg : -((-num + rg - 1) / rg);  // floor division
    coverage[v] = static_cast<uint8_t>(std::clamp(k, 0, 255));
  }
  // Clips the source rectangle so that only pixels landing inside the target are visited.
  int x0 = std::max(0, -x), y0 = std::max(0, -y);
  int x1 = std::min(sv.w, tv.w - x), y1 = std::min(sv.h, tv.h - y);
  if (x1 <= x0 || y1 <= y0) return 0;
  Blend blend = Blend::FromState(true);
  std::vector<uint8_t> cover(static_cast<size_t>(x1 - x0));
  std::vector<uint32_t> src(cover.size());
  for (int sy = y0; sy < y1; ++sy) {
    // Stretches the rule to the graphic's size by nearest sampling. The products are taken in 64
    // bits so large sizes cannot overflow.
    const uint32_t* ruleRow = rv.Row(static_cast<int>(int64_t{sy} * rv.h / sv.h));
    for (int sx = x0; sx < x1; ++sx) {
      // The low byte is enough, because a rule graphic's three colour bytes are equal.
      cover[sx - x0] = coverage[ruleRow[int64_t{sx} * rv.w / sv.w] & 0xFF];
    }
    std::copy_n(sv.Row(sy) + x0, x1 - x0, src.data());  // the graphic may be the target
    BlendSpanCover(tv.Row(y + sy) + x + x0, src.data(), cover.data(), x1 - x0, blend);
  }
  return 0;
}
