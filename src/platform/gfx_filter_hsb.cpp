// The hue-saturation-brightness filter in exact integers.
//
// Of a pixel's straight channels (0..255) take S = max + min and C = max - min. HSL's
// lightness is S / 510 and the colour's chroma is C, and since the lightness stays, scaling
// the saturation by a / 255 (a = 255 + saturation) scales the chroma to
//   C' = min(a C / 255, L),  L = 255 - |S - 255|  (the widest chroma that lightness allows).
// Back in RGB, each channel is S / 2 - C' / 2 + C' f, where f is HSL's ramp of the channel's
// hue T (the pixel's hue plus 120, 0 or -120 degrees): T / 60 below 60, 1 below 180,
// (240 - T) / 60 below 240, else 0, that is clamp(min(T, 240 - T) / 60, 0, 1).
//
// The hue is kept as Tn = T C, an integer: C times the hue in degrees is
// 60 (sector C + difference) for the classic sector formula. With F = clamp(min(Tn,
// 240 C - Tn), 0, 60 C) the channel is then, over a common denominator,
//   unscaled chroma (a C <= 255 L): ((255 S - a C) 30 + a F) / 15300,
//   capped chroma:                  ((S - L) 60 C + 2 L F) / (120 C),
// rounded half up: exactly the rounded formula, where doubles can fall either side of a .5.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/gfx_filter_internal.h"

namespace gfx {
namespace {

struct HsbParams {
  bool setHue = false;  // mode 1 sets the hue, every other mode turns it
  int hue = 0;          // 0..359
  int a = 255;          // 255 + saturation, 0..510
  int bright = 0;       // -255..255
};

// n / 255 rounded, for 0 <= n <= 65025 (the quotient is never exactly half way).
inline int HsbDiv255Round(int n) {
  return static_cast<int>((static_cast<uint32_t>(n + 127) * 0x8081u) >> 23);
}

inline int HsbBrighten(int x, int b) {
  if (b > 0) return x + HsbDiv255Round((255 - x) * b);
  if (b < 0) return HsbDiv255Round(x * (255 + b));
  return x;
}

// The filter on one straight colour, c = {r, g, b}.
void HsbStraight(int* c, const HsbParams& p) {
  const int r = c[0], g = c[1], b = c[2];
  const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
  const int chroma = mx - mn, sum = mx + mn;
  const int turn = 360 * chroma;
  int hn = p.hue * chroma;  // the hue in degrees times the chroma, 0 <= hn < turn
  if (!p.setHue) {
    int sector = 4, difference = r - g;
    if (mx == r) {
      sector = g < b ? 6 : 0;
      difference = g - b;
    } else if (mx == g) {
      sector = 2;
      difference = b - r;
    }
    hn += 60 * (sector * chroma + difference);
    if (hn >= turn) hn -= turn;
  }
  const int cap = 255 - std::abs(sum - 255);
  const int scaled = p.a * chroma;
  const bool capped = scaled > 255 * cap;
  for (int i = 0; i < 3; ++i) {
    int t = hn + (120 - 120 * i) * chroma;
    if (t >= turn) t -= turn;
    if (t < 0) t += turn;
    const int f = std::clamp(std::min(t, 4 * 60 * chroma - t), 0, 60 * chroma);
    const int64_t n = capped ? int64_t{sum - cap} * 60 * chroma + int64_t{2} * cap * f
                             : int64_t{255 * sum - scaled} * 30 + int64_t{p.a} * f;
    const int64_t d = capped ? int64_t{120} * chroma : 15300;
    c[i] = HsbBrighten(static_cast<int>((2 * n + d) / (2 * d)), p.bright);
  }
}

// One pixel, premultiplied: the straight colour is filtered and multiplied back; alpha stays.
uint32_t HsbPixel(uint32_t px, const HsbParams& p) {
  const uint32_t a = px >> 24;
  if (a == 0) return px;
  int c[3];
  for (int i = 0; i < 3; ++i) {
    const uint32_t pc = Ch(px, 16 - 8 * i);
    c[i] = static_cast<int>(a == 255 ? pc : std::min<uint32_t>(255, (pc * 255 + a / 2) / a));
  }
  HsbStraight(c, p);
  uint32_t out = a << 24;
  for (int i = 0; i < 3; ++i) {
    const auto s = static_cast<uint32_t>(c[i]);
    out |= (a == 255 ? s : Div255(s * a)) << (16 - 8 * i);
  }
  return out;
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) inline __m256i HsbTimes(__m256i x, int k) {
  return _mm256_mullo_epi32(x, _mm256_set1_epi32(k));
}

// HsbDiv255Round in every lane.
__attribute__((target("avx2"))) inline __m256i HsbDiv255x8(__m256i n) {
  return _mm256_srli_epi32(
      _mm256_mullo_epi32(_mm256_add_epi32(n, _mm256_set1_epi32(127)), _mm256_set1_epi32(0x8081)),
      23);
}

// HsbStraight lane by lane on eight opaque pixels; a group holding any other alpha goes
// through HsbPixel. Every intermediate fits 32 bits (the largest, 2n + d, is under 2^25).
// The quotient comes from floats and is then corrected by its remainder, so it is exact.
__attribute__((target("avx2"))) int HsbSpanAvx2(uint32_t* row, int n, const HsbParams& p) {
  const __m256i ff = _mm256_set1_epi32(0xFF);
  const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  const __m256i zero = _mm256_setzero_si256();
  const __m256i one = _mm256_set1_epi32(1);
  const __m256i hue = _mm256_set1_epi32(p.hue);
  const __m256i a = _mm256_set1_epi32(p.a);
  const __m256i c255 = _mm256_set1_epi32(255);
  const __m256i c30600 = _mm256_set1_epi32(30600);
  const __m256i bright = _mm256_set1_epi32(std::abs(p.bright));
  const __m256i brightScale = _mm256_set1_epi32(255 + p.bright);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i));
    if (static_cast<uint32_t>(_mm256_movemask_epi8(
            _mm256_cmpeq_epi32(_mm256_and_si256(px, opaque), opaque))) != 0xFFFFFFFFu) {
      for (int k = i; k < i + 8; ++k) row[k] = HsbPixel(row[k], p);
      continue;
    }
    const __m256i r = _mm256_and_si256(_mm256_srli_epi32(px, 16), ff);
    const __m256i g = _mm256_and_si256(_mm256_srli_epi32(px, 8), ff);
    const __m256i b = _mm256_and_si256(px, ff);
    const __m256i mx = _mm256_max_epi32(r, _mm256_max_epi32(g, b));
    const __m256i mn = _mm256_min_epi32(r, _mm256_min_epi32(g, b));
    const __m256i chroma = _mm256_sub_epi32(mx, mn), sum = _mm256_add_epi32(mx, mn);
    const __m256i turn = HsbTimes(chroma, 360), third = HsbTimes(chroma, 120);
    const __m256i c60 = HsbTimes(chroma, 60), c240 = HsbTimes(chroma, 240);
    __m256i hn = _mm256_mullo_epi32(hue, chroma);
    if (!p.setHue) {
      const __m256i isR = _mm256_cmpeq_epi32(mx, r);
      const __m256i isG = _mm256_andnot_si256(isR, _mm256_cmpeq_epi32(mx, g));
      const __m256i difference = _mm256_blendv_epi8(
          _mm256_blendv_epi8(_mm256_sub_epi32(r, g), _mm256_sub_epi32(b, r), isG),
          _mm256_sub_epi32(g, b), isR);
      const __m256i sector =
          _mm256_blendv_epi8(_mm256_blendv_epi8(_mm256_set1_epi32(4), _mm256_set1_epi32(2), isG),
                             _mm256_and_si256(_mm256_cmpgt_epi32(b, g), _mm256_set1_epi32(6)), isR);
      hn = _mm256_add_epi32(
          hn, HsbTimes(_mm256_add_epi32(_mm256_mullo_epi32(sector, chroma), difference), 60));
      hn = _mm256_sub_epi32(hn, _mm256_andnot_si256(_mm256_cmpgt_epi32(turn, hn), turn));
    }
    const __m256i cap = _mm256_sub_epi32(c255, _mm256_abs_epi32(_mm256_sub_epi32(sum, c255)));
    const __m256i scaled = _mm256_mullo_epi32(a, chroma);
    const __m256i capped = _mm256_cmpgt_epi32(scaled, _mm256_mullo_epi32(cap, c255));
    // n = base + slope F over the denominator d; d2 = 2d.
    const __m256i base =
        _mm256_blendv_epi8(HsbTimes(_mm256_sub_epi32(_mm256_mullo_epi32(sum, c255), scaled), 30),
                           _mm256_mullo_epi32(_mm256_sub_epi32(sum, cap), c60), capped);
    const __m256i slope = _mm256_blendv_epi8(a, _mm256_add_epi32(cap, cap), capped);
    const __m256i d2 = _mm256_blendv_epi8(c30600, HsbTimes(chroma, 240), capped);
    const __m256 inverse = _mm256_div_ps(_mm256_set1_ps(1.0f), _mm256_cvtepi32_ps(d2));
    __m256i out = opaque;
    for (int k = 0; k < 3; ++k) {
      __m256i t = k == 0 ? _mm256_add_epi32(hn, third) : k == 1 ? hn : _mm256_sub_epi32(hn, third);
      if (k == 0) t = _mm256_sub_epi32(t, _mm256_andnot_si256(_mm256_cmpgt_epi32(turn, t), turn));
      if (k == 2) t = _mm256_add_epi32(t, _mm256_and_si256(_mm256_cmpgt_epi32(zero, t), turn));
      const __m256i f = _mm256_min_epi32(
          _mm256_max_epi32(_mm256_min_epi32(t, _mm256_sub_epi32(c240, t)), zero), c60);
      // 2n + d = 2 (base + slope F) + d2 / 2
      const __m256i num = _mm256_add_epi32(
          _mm256_slli_epi32(_mm256_add_epi32(base, _mm256_mullo_epi32(slope, f)), 1),
          _mm256_srli_epi32(d2, 1));
      __m256i q = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(num), inverse));
      const __m256i rem = _mm256_sub_epi32(num, _mm256_mullo_epi32(q, d2));
      q = _mm256_add_epi32(q,
                           _mm256_and_si256(_mm256_cmpgt_epi32(zero, rem), _mm256_set1_epi32(-1)));
      q = _mm256_add_epi32(
          q, _mm256_and_si256(_mm256_cmpgt_epi32(rem, _mm256_sub_epi32(d2, one)), one));
      if (p.bright > 0) {
        q = _mm256_add_epi32(q, HsbDiv255x8(_mm256_mullo_epi32(_mm256_sub_epi32(c255, q), bright)));
      } else if (p.bright < 0) {
        q = HsbDiv255x8(_mm256_mullo_epi32(q, brightScale));
      }
      out = _mm256_or_si256(out, _mm256_slli_epi32(q, 16 - 8 * k));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i), out);
  }
  return i;
}
#endif

}  // namespace

void HsbFilter(const Span2D& v, int mode, int hue, int saturation, int brightness) {
  HsbParams p;
  p.setHue = mode == 1;
  p.hue = static_cast<int>((int64_t{hue} % 360 + 360) % 360);
  p.a = 255 + std::clamp(saturation, -255, 255);
  p.bright = std::clamp(brightness, -255, 255);
  // Turning by whole turns with nothing else changed gives every pixel back.
  if (!p.setHue && p.hue == 0 && p.a == 255 && p.bright == 0) return;
  for (int y = 0; y < v.h; ++y) {
    uint32_t* row = v.Row(y);
    int x = 0;
#if defined(__x86_64__)
    if (HaveAvx2()) x = HsbSpanAvx2(row, v.w, p);
#endif
    for (; x < v.w; ++x) row[x] = HsbPixel(row[x], p);
  }
}

}  // namespace gfx
