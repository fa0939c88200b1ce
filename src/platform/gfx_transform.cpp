// Transformed drawing: stretch, rotation and tiles sample the graphic through pixman (affine,
// nearest or bilinear) into a scratch row block, then the covered spans are blended with the
// current state. Quadrilaterals use an own projective sampler: pixman's 16.16 matrix entries
// are too coarse for the perspective row of a large quad.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/gfx_draw.h"
#include "platform/gfx_internal.h"
#include "platform/gfx_polygon.h"
#include "platform/gfx_sampling.h"

namespace gfx {
namespace {

struct Affine {  // u = a x + b y + c, v = d x + e y + f (target pixels to graphic pixels)
  double a, b, c, d, e, f;
};

struct SpanRec {
  int y, x0, x1;
};

struct Scratch {
  std::vector<uint32_t> pixels;
  PixmanImage image;
  int w = 0, h = 0;
  std::vector<SpanRec> spans;
  std::vector<int> columns;  // the source column of each box column (stretched draws)

  pixman_image_t* Ensure(int needW, int needH) {
    if (needW > w || needH > h || !image) {
      w = std::max(needW, w);
      h = std::max(needH, h);
      pixels.assign(static_cast<size_t>(w) * h, 0);
      image.reset(pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, pixels.data(), w * 4));
    }
    return image.get();
  }
};

Scratch& TheScratch() {
  static Scratch* s = new Scratch();
  return *s;
}

pixman_fixed_t Fixed(double v) {
  double f = std::nearbyint(v * 65536.0);
  return static_cast<pixman_fixed_t>(std::clamp(f, -2147483647.0, 2147483647.0));
}

// Collects the covered spans of a polygon on the target and their bounding box.
bool Cover(const Span2D& tv, const double* px, const double* py, int n, std::vector<SpanRec>& spans,
           int& bx0, int& by0, int& bx1, int& by1) {
  spans.clear();
  ForEachSpan(px, py, n, tv.w, tv.h, [&](int y, int a, int b) { spans.push_back({y, a, b}); });
  if (spans.empty()) return false;
  bx0 = tv.w;
  bx1 = 0;
  for (const SpanRec& s : spans) {
    bx0 = std::min(bx0, s.x0);
    bx1 = std::max(bx1, s.x1);
  }
  by0 = spans.front().y;
  by1 = spans.back().y + 1;
  return true;
}

#if defined(__x86_64__)
// Eight samples at a time of NearestSampler::Row without repeat: u and v (already less the
// 1/65536) step in 32-bit lanes, as pixman steps them, and the clamped pixels are gathered.
// Every lane of a whole block lies inside the row, so no lane leaves the 16.16 range.
__attribute__((target("avx2"))) int NearestPadRowAvx2(const Span2D& view, int32_t u, int32_t v,
                                                      int32_t du, int32_t dv, uint32_t force, int n,
                                                      uint32_t* out) {
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  __m256i uu =
      _mm256_add_epi32(_mm256_set1_epi32(u), _mm256_mullo_epi32(lanes, _mm256_set1_epi32(du)));
  __m256i vv =
      _mm256_add_epi32(_mm256_set1_epi32(v), _mm256_mullo_epi32(lanes, _mm256_set1_epi32(dv)));
  const __m256i du8 = _mm256_slli_epi32(_mm256_set1_epi32(du), 3);
  const __m256i dv8 = _mm256_slli_epi32(_mm256_set1_epi32(dv), 3);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i maxX = _mm256_set1_epi32(view.w - 1), maxY = _mm256_set1_epi32(view.h - 1);
  const __m256i stride = _mm256_set1_epi32(view.stride);
  const __m256i forceV = _mm256_set1_epi32(static_cast<int>(force));
  const int* base = reinterpret_cast<const int*>(view.base);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i sx = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(uu, 16), zero), maxX);
    const __m256i sy = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(vv, 16), zero), maxY);
    const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(sy, stride), sx);
    const __m256i px = _mm256_i32gather_epi32(base, at, 4);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_or_si256(px, forceV));
    uu = _mm256_add_epi32(uu, du8);
    vv = _mm256_add_epi32(vv, dv8);
  }
  return i;
}

// out[i] = from[column[i]] | force, eight at a time.
__attribute__((target("avx2"))) int GatherRowAvx2(const uint32_t* from, const int* column, int n,
                                                  uint32_t force, uint32_t* out) {
  const __m256i forceV = _mm256_set1_epi32(static_cast<int>(force));
  const int* base = reinterpret_cast<const int*>(from);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(column + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                        _mm256_or_si256(_mm256_i32gather_epi32(base, at, 4), forceV));
  }
  return i;
}
#endif

// Nearest sampling of a view through a 16.16 affine matrix, pixel for pixel what pixman's
// nearest fetch gives for the same matrix and repeat: the centre of pixel (x, y) is mapped
// with the integer and fraction parts multiplied apart and the fraction rounded, each next
// pixel of a row adds the matrix's first column, and a sample at u reads pixel
// floor((u - 1/65536)). Doing it here avoids a composite call per covered run, each of which
// costs pixman its set-up and the clearing of a 24 KB scanline buffer.
class NearestSampler {
 public:
  NearestSampler(const Span2D& view, const pixman_transform_t& t, bool opaque, bool tile)
      : view_(view), tile_(tile), force_(opaque ? 0xFF000000u : 0u) {
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 3; ++c) m_[r][c] = t.matrix[r][c];
  }

  // Whether every sample of the box (w x h pixels from the origin, one pixel around it
  // added) stays well inside the 16.16 range; outside it pixman refuses or clips the
  // composite, so such a draw is left to pixman.
  bool Covers(int w, int h) const {
    for (int corner = 0; corner < 4; ++corner) {
      const int64_t x = corner % 2 == 0 ? -1 : int64_t{w} + 1;
      const int64_t y = corner / 2 == 0 ? -1 : int64_t{h} + 1;
      for (int r = 0; r < 2; ++r) {
        if (std::llabs(MapRow(r, x, y)) > (int64_t{30000} << 16)) return false;
      }
    }
    return true;
  }

  // Whether u depends on x only and v on y only (no turn): then the source column of each
  // pixel is the same in every row and the source row the same along a row.
  bool Separable() const { return m_[0][1] == 0 && m_[1][0] == 0; }

  // The source columns of pixels x = 0 .. n - 1 of a separable matrix.
  void Columns(int n, int* out) const {
    int64_t u = MapRow(0, 0, 0);
    for (int i = 0; i < n; ++i, u += m_[0][0])
      out[i] = Wrap(static_cast<int>((u - 1) >> 16), view_.w);
  }

  // The source row of pixel row y of a separable matrix.
  const uint32_t* SourceRow(int y) const {
    return view_.Row(Wrap(static_cast<int>((MapRow(1, 0, y) - 1) >> 16), view_.h));
  }

  uint32_t Force() const { return force_; }

  // The n samples of the row starting at pixel (x, y) into `out`.
  void Row(int x, int y, int n, uint32_t* out) const {
    int64_t u = MapRow(0, x, y), v = MapRow(1, x, y);
    const int64_t du = m_[0][0], dv = m_[1][0];
    const int w = view_.w, h = view_.h;
    int i = 0;
#if defined(__x86_64__)
    static const bool avx2 = HaveAvx2();
    if (avx2 && !tile_ && n >= 8 &&
        int64_t{view_.stride} * h <= INT32_MAX) {  // pixel indices fit 32-bit lanes
      i = NearestPadRowAvx2(view_, static_cast<int32_t>(u - 1), static_cast<int32_t>(v - 1),
                            static_cast<int32_t>(du), static_cast<int32_t>(dv), force_, n, out);
      u += du * i;
      v += dv * i;
    }
#endif
    for (; i < n; ++i, u += du, v += dv) {
      const int sx = static_cast<int>((u - 1) >> 16), sy = static_cast<int>((v - 1) >> 16);
      out[i] = view_.Row(Wrap(sy, h))[Wrap(sx, w)] | force_;
    }
  }

 private:
  // A sample's pixel index inside [0, size): repeated for tiles, clamped otherwise.
  int Wrap(int i, int size) const {
    if (!tile_) return std::clamp(i, 0, size - 1);
    i %= size;
    return i < 0 ? i + size : i;
  }

  // Row r of the matrix times the centre (x + 1/2, y + 1/2, 1), in 16.16.
  int64_t MapRow(int r, int64_t x, int64_t y) const {
    const int64_t whole = m_[r][0] * x + m_[r][1] * y + m_[r][2];
    const int64_t half = (m_[r][0] * 0x8000 + m_[r][1] * 0x8000 + 0x8000) >> 16;
    return whole + half;
  }

  Span2D view_;
  bool tile_;
  uint32_t force_;
  int64_t m_[2][3];
};

void DrawAffine(Graph& src, const double* px, const double* py, const Affine& m, bool transparent,
                bool tile) {
  for (double v : {m.a, m.b, m.c, m.d, m.e, m.f}) {
    if (!std::isfinite(v)) return;  // a scale too small to map back: nothing to draw
  }
  Graph& target = Target();
  Span2D tv = target.View();
  Scratch& sc = TheScratch();
  int bx0, by0, bx1, by1;
  if (!Cover(tv, px, py, 4, sc.spans, bx0, by0, bx1, by1)) return;
  pixman_image_t* image = src.Image(!transparent);
  if (!image) return;
  int bw = bx1 - bx0, bh = by1 - by0;
  pixman_image_t* scratch = sc.Ensure(bw, bh);
  // Scratch pixel (i, j) is target pixel (bx0 + i, by0 + j); pixman maps its centre.
  pixman_transform_t t;
  pixman_transform_init_identity(&t);
  t.matrix[0][0] = Fixed(m.a);
  t.matrix[0][1] = Fixed(m.b);
  t.matrix[0][2] = Fixed(m.c + m.a * bx0 + m.b * by0);
  t.matrix[1][0] = Fixed(m.d);
  t.matrix[1][1] = Fixed(m.e);
  t.matrix[1][2] = Fixed(m.f + m.d * bx0 + m.e * by0);
  // The sampled alpha carries the transparent flag (an opaque read gives 255).
  Blend b = Blend::FromState(true);
  if (S().draw.filter != 1 && !SampleThroughPixman()) {
    const NearestSampler sampler(src.View(), t, !transparent, tile);
    if (sampler.Covers(bw, bh) && sampler.Separable() && bw < 128) {
      // Stretched, not turned, and narrow (glyphs, small pictures): the columns once for the
      // box, then a row lookup per span, cheaper than the wide sampler's set-up per row; on
      // wide rows the wide sampler's own arithmetic beats reading the table.
      sc.columns.resize(static_cast<size_t>(bw));
      sampler.Columns(bw, sc.columns.data());
      const uint32_t force = sampler.Force();
      for (const SpanRec& s : sc.spans) {
        uint32_t* row = sc.pixels.data() + static_cast<size_t>(s.y - by0) * sc.w + (s.x0 - bx0);
        const uint32_t* from = sampler.SourceRow(s.y - by0);
        const int* column = sc.columns.data() + (s.x0 - bx0);
        const int n = s.x1 - s.x0;
        int i = 0;
#if defined(__x86_64__)
        static const bool avx2 = HaveAvx2();
        if (avx2) i = GatherRowAvx2(from, column, n, force, row);
#endif
        for (; i < n; ++i) row[i] = from[column[i]] | force;
        BlendSpan(tv.Row(s.y) + s.x0, row, n, b);
      }
      return;
    }
    if (sampler.Covers(bw, bh)) {
      for (const SpanRec& s : sc.spans) {
        uint32_t* row = sc.pixels.data() + static_cast<size_t>(s.y - by0) * sc.w + (s.x0 - bx0);
        sampler.Row(s.x0 - bx0, s.y - by0, s.x1 - s.x0, row);
        BlendSpan(tv.Row(s.y) + s.x0, row, s.x1 - s.x0, b);
      }
      return;
    }
  }
  pixman_image_set_transform(image, &t);
  pixman_image_set_filter(
      image, S().draw.filter == 1 ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);
  pixman_image_set_repeat(image, tile ? PIXMAN_REPEAT_NORMAL : PIXMAN_REPEAT_PAD);
  int64_t covered = 0;
  for (const SpanRec& s : sc.spans) covered += s.x1 - s.x0;
  if (SampleThroughPixman()) {
    // The reference: each covered run on its own.
    for (const SpanRec& s : sc.spans) {
      int x = s.x0 - bx0, y = s.y - by0;
      pixman_image_composite32(PIXMAN_OP_SRC, image, nullptr, scratch, x, y, 0, 0, x, y,
                               s.x1 - s.x0, 1);
    }
  } else if (covered * 4 >= int64_t{bw} * bh * 3) {
    pixman_image_composite32(PIXMAN_OP_SRC, image, nullptr, scratch, 0, 0, 0, 0, 0, 0, bw, bh);
  } else {
    // A turned picture covers little of its box: sample bands of rows, each over the columns
    // its runs span. A composite call costs pixman its set-up and a 24 KB buffer cleared, so
    // one per band of eight rows costs far less than the few pixels sampled in vain. A
    // sample depends on its position only, so the rectangle sampled changes no pixel.
    constexpr int kBandRows = 8;
    for (size_t k = 0; k < sc.spans.size();) {
      const int y0 = sc.spans[k].y;
      int x0 = sc.spans[k].x0, x1 = sc.spans[k].x1, y1 = y0 + 1;
      for (; k < sc.spans.size() && sc.spans[k].y < y0 + kBandRows; ++k) {
        x0 = std::min(x0, sc.spans[k].x0);
        x1 = std::max(x1, sc.spans[k].x1);
        y1 = sc.spans[k].y + 1;
      }
      pixman_image_composite32(PIXMAN_OP_SRC, image, nullptr, scratch, x0 - bx0, y0 - by0, 0, 0,
                               x0 - bx0, y0 - by0, x1 - x0, y1 - y0);
    }
  }
  // The transform stays set: every transformed draw sets its own before sampling, and
  // taking it off would free it, so that the next draw allocates it again.
  for (const SpanRec& s : sc.spans) {
    const uint32_t* row = sc.pixels.data() + static_cast<size_t>(s.y - by0) * sc.w + (s.x0 - bx0);
    BlendSpan(tv.Row(s.y) + s.x0, row, s.x1 - s.x0, b);
  }
}

bool IsInt(double v) {
  return v == std::floor(v) && std::fabs(v) < 1e9;
}

}  // namespace

bool& SampleThroughPixman() {
  static bool throughPixman = false;
  return throughPixman;
}

// Stretch of the whole graphic onto (x1, y1)-(x2, y2).
int StretchGraph(Graph& graph, double x1, double y1, double x2, double y2, int transparent) {
  Graph* g = &graph;
  if (g->w <= 0 || g->h <= 0 || x1 == x2 || y1 == y2) return 0;
  if (IsInt(x1) && IsInt(y1) && x2 - x1 == g->w && y2 - y1 == g->h) {
    BlitRect(Target(), *g, static_cast<int>(x1), static_cast<int>(y1), 0, 0, g->w, g->h,
             transparent != 0);
    return 0;
  }
  double sx = g->w / (x2 - x1), sy = g->h / (y2 - y1);
  Affine m{sx, 0, -x1 * sx, 0, sy, -y1 * sy};
  double px[4] = {x1, x2, x2, x1}, py[4] = {y1, y1, y2, y2};
  DrawAffine(*g, px, py, m, transparent != 0, false);
  return 0;
}

// The graphic's point (cx, cy) at (x, y), scaled and turned; mirror flags flip it first.
int RotateGraph(Graph& graph, double x, double y, double cx, double cy, double xs, double ys,
                double angle, int transparent, int reverseX, int reverseY) {
  Graph* g = &graph;
  if (xs == 0 || ys == 0 || !std::isfinite(xs) || !std::isfinite(ys) || !std::isfinite(angle))
    return 0;
  double w = g->w, h = g->h;
  double c = std::cos(angle), s = std::sin(angle);
  if (angle == 0) {
    c = 1;
    s = 0;
  }
  // Forward: p = (x, y) + R S (f(u) - (cx, cy)), f the mirror.
  auto forward = [&](double u, double v, double& ox, double& oy) {
    double fu = reverseX ? w - u : u, fv = reverseY ? h - v : v;
    double dx = (fu - cx) * xs, dy = (fv - cy) * ys;
    ox = x + dx * c - dy * s;
    oy = y + dx * s + dy * c;
  };
  double px[4], py[4];
  forward(0, 0, px[0], py[0]);
  forward(w, 0, px[1], py[1]);
  forward(w, h, px[2], py[2]);
  forward(0, h, px[3], py[3]);
  // Inverse: f(u) = (cx, cy) + S^-1 R^-1 (p - (x, y)).
  double a = c / xs, b = s / xs, d = -s / ys, e = c / ys;
  Affine m{a, b, cx - a * x - b * y, d, e, cy - d * x - e * y};
  if (reverseX) m = {-m.a, -m.b, w - m.c, m.d, m.e, m.f};
  if (reverseY) m = {m.a, m.b, m.c, -m.d, -m.e, h - m.f};
  DrawAffine(*g, px, py, m, transparent != 0, false);
  return 0;
}

namespace {

int Stretch(int32_t graph, double x1, double y1, double x2, double y2, int transparent) {
  Graph* g = Find(graph);
  return g ? StretchGraph(*g, x1, y1, x2, y2, transparent) : -1;
}

int Rotated(double x, double y, double cx, double cy, double xs, double ys, double angle,
            int32_t graph, int transparent, int reverseX, int reverseY) {
  Graph* g = Find(graph);
  return g ? RotateGraph(*g, x, y, cx, cy, xs, ys, angle, transparent, reverseX, reverseY) : -1;
}

uint32_t SampleNearest(const Span2D& v, double u, double w) {
  int x = static_cast<int>(std::clamp(std::floor(u - 1.0 / 65536), 0.0, v.w - 1.0));
  int y = static_cast<int>(std::clamp(std::floor(w - 1.0 / 65536), 0.0, v.h - 1.0));
  return v.Row(y)[x];
}

uint32_t SampleBilinear(const Span2D& v, double u, double w) {
  double fx = u - 0.5, fy = w - 0.5;
  double x0f = std::floor(fx), y0f = std::floor(fy);
  uint32_t wx = static_cast<uint32_t>((fx - x0f) * 128),
           wy = static_cast<uint32_t>((fy - y0f) * 128);
  int x0 = static_cast<int>(std::clamp(x0f, -1.0, double(v.w))),
      y0 = static_cast<int>(std::clamp(y0f, -1.0, double(v.h)));
  int xa = std::clamp(x0, 0, v.w - 1), xb = std::clamp(x0 + 1, 0, v.w - 1);
  int ya = std::clamp(y0, 0, v.h - 1), yb = std::clamp(y0 + 1, 0, v.h - 1);
  uint32_t p00 = v.Row(ya)[xa], p10 = v.Row(ya)[xb], p01 = v.Row(yb)[xa], p11 = v.Row(yb)[xb];
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    uint32_t s = ((p00 >> shift) & 0xFF) * (128 - wx) * (128 - wy) +
                 ((p10 >> shift) & 0xFF) * wx * (128 - wy) +
                 ((p01 >> shift) & 0xFF) * (128 - wx) * wy + ((p11 >> shift) & 0xFF) * wx * wy;
    out |= (s >> 14) << shift;
  }
  return out;
}

}  // namespace
}  // namespace gfx

using namespace gfx;

int Gfx_DrawStretched(int x1, int y1, int x2, int y2, int32_t graph, int transparent) {
  return Stretch(graph, x1, y1, x2, y2, transparent);
}

int Gfx_DrawStretchedF(double x1, double y1, double x2, double y2, int32_t graph, int transparent) {
  return Stretch(graph, x1, y1, x2, y2, transparent);
}

int Gfx_DrawRotatedXY(double x, double y, double cx, double cy, double xScale, double yScale,
                      double angle, int32_t graph, int transparent, int reverseX, int reverseY) {
  return Rotated(x, y, cx, cy, xScale, yScale, angle, graph, transparent, reverseX, reverseY);
}

int Gfx_DrawRotatedXYFast(double x, double y, double cx, double cy, double xScale, double yScale,
                          double angle, int32_t graph, int transparent, int reverseX,
                          int reverseY) {
  return Rotated(x, y, cx, cy, xScale, yScale, angle, graph, transparent, reverseX, reverseY);
}

int Gfx_DrawRotatedF(double x, double y, double scale, double angle, int32_t graph, int transparent,
                     int reverseX, int reverseY) {
  Graph* g = Find(graph);
  if (!g) return -1;
  return Rotated(x, y, g->w / 2.0, g->h / 2.0, scale, scale, angle, graph, transparent, reverseX,
                 reverseY);
}

int Gfx_DrawTiled(double x1, double y1, double x2, double y2, double offsetX, double offsetY,
                  double scale, double angle, int32_t graph, int transparent) {
  Graph* g = Find(graph);
  if (!g) return -1;
  if (!(scale > 0) || !std::isfinite(scale) || !std::isfinite(angle)) return 0;
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  double mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
  double c = angle == 0 ? 1 : std::cos(angle), s = angle == 0 ? 0 : std::sin(angle);
  // u = (R(-angle)(p - m) + m - (x1, y1)) / scale - offset.
  double a = c / scale, b = s / scale, d = -s / scale, e = c / scale;
  Affine m{a, b, (mx - x1) / scale - a * mx - b * my - offsetX,
           d, e, (my - y1) / scale - d * mx - e * my - offsetY};
  double px[4] = {x1, x2, x2, x1}, py[4] = {y1, y1, y2, y2};
  DrawAffine(*g, px, py, m, transparent != 0, true);
  return 0;
}

int Gfx_DrawQuadF(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                  double y4, int32_t graph, int transparent) {
  Graph* g = Find(graph);
  if (!g) return -1;
  Span2D sv = g->View();
  if (sv.w == 0) return 0;
  // The square-to-quad homography (0,0)->1, (1,0)->2, (1,1)->3, (0,1)->4, then inverted.
  double sx = x1 - x2 + x3 - x4, sy = y1 - y2 + y3 - y4;
  double dx1 = x2 - x3, dx2 = x4 - x3, dy1 = y2 - y3, dy2 = y4 - y3;
  double h[9];
  if (sx == 0 && sy == 0) {
    h[0] = x2 - x1;
    h[1] = x4 - x1;
    h[2] = x1;
    h[3] = y2 - y1;
    h[4] = y4 - y1;
    h[5] = y1;
    h[6] = 0;
    h[7] = 0;
    h[8] = 1;
  } else {
    double den = dx1 * dy2 - dx2 * dy1;
    if (den == 0) return 0;
    double g7 = (sx * dy2 - dx2 * sy) / den, h8 = (dx1 * sy - sx * dy1) / den;
    h[0] = x2 - x1 + g7 * x2;
    h[1] = x4 - x1 + h8 * x4;
    h[2] = x1;
    h[3] = y2 - y1 + g7 * y2;
    h[4] = y4 - y1 + h8 * y4;
    h[5] = y1;
    h[6] = g7;
    h[7] = h8;
    h[8] = 1;
  }
  double inv[9] = {h[4] * h[8] - h[5] * h[7], h[2] * h[7] - h[1] * h[8], h[1] * h[5] - h[2] * h[4],
                   h[5] * h[6] - h[3] * h[8], h[0] * h[8] - h[2] * h[6], h[2] * h[3] - h[0] * h[5],
                   h[3] * h[7] - h[4] * h[6], h[1] * h[6] - h[0] * h[7], h[0] * h[4] - h[1] * h[3]};
  double det = h[0] * inv[0] + h[1] * inv[3] + h[2] * inv[6];
  if (det == 0 || !std::isfinite(det)) return 0;
  Span2D tv = Target().View();
  double px[4] = {x1, x2, x3, x4}, py[4] = {y1, y2, y3, y4};
  bool bilinear = S().draw.filter == 1;
  Blend b = Blend::FromState(true);
  std::vector<uint32_t> row;
  const uint32_t force = transparent ? 0u : 0xFF000000u;
  ForEachSpan(px, py, 4, tv.w, tv.h, [&](int y, int a, int e) {
    row.resize(static_cast<size_t>(e - a));
    for (int x = a; x < e; ++x) {
      double X = x + 0.5, Y = y + 0.5;
      double W = inv[6] * X + inv[7] * Y + inv[8];
      uint32_t p = 0;
      if (W != 0) {
        double u = (inv[0] * X + inv[1] * Y + inv[2]) / W * sv.w;
        double v = (inv[3] * X + inv[4] * Y + inv[5]) / W * sv.h;
        if (std::isfinite(u) && std::isfinite(v)) {
          p = (bilinear ? SampleBilinear(sv, u, v) : SampleNearest(sv, u, v)) | force;
        }
      }
      row[x - a] = p;
    }
    BlendSpan(tv.Row(y) + a, row.data(), e - a, b);
  });
  return 0;
}
