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
// HsbStraight lane by lane on eight opaque pixels; a group holding any other alpha goes
// through HsbPixel. The lanes hold floats, but only integers below 2^24 ever (the largest,
// n + d / 2, is under 1.6e7), so every sum, difference and product is exact. The quotient
// is estimated and then corrected by its exact remainder, so it is exact as well.
__attribute__((target("avx2"))) int HsbSpanAvx2(uint32_t* row, int n, const HsbParams& p) {
  const __m256i ff = _mm256_set1_epi32(0xFF);
  const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  const __m256 zero = _mm256_setzero_ps();
  const __m256 one = _mm256_set1_ps(1.0f);
  const __m256 c255 = _mm256_set1_ps(255.0f);
  const __m256 hue = _mm256_set1_ps(static_cast<float>(p.hue));
  const __m256 a = _mm256_set1_ps(static_cast<float>(p.a));
  const __m256 bright = _mm256_set1_ps(static_cast<float>(std::abs(p.bright)));
  const __m256 brightScale = _mm256_set1_ps(static_cast<float>(255 + p.bright));
  const __m256 inverse255 = _mm256_set1_ps(1.0f / 255.0f);
  const __m256 signBit = _mm256_set1_ps(-0.0f);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i));
    if (static_cast<uint32_t>(_mm256_movemask_epi8(
            _mm256_cmpeq_epi32(_mm256_and_si256(px, opaque), opaque))) != 0xFFFFFFFFu) {
      for (int j = i; j < i + 8; ++j) row[j] = HsbPixel(row[j], p);
      continue;
    }
    const __m256 r = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(px, 16), ff));
    const __m256 g = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(px, 8), ff));
    const __m256 b = _mm256_cvtepi32_ps(_mm256_and_si256(px, ff));
    const __m256 mx = _mm256_max_ps(r, _mm256_max_ps(g, b));
    const __m256 mn = _mm256_min_ps(r, _mm256_min_ps(g, b));
    const __m256 chroma = _mm256_sub_ps(mx, mn), sum = _mm256_add_ps(mx, mn);
    const __m256 c60 = _mm256_mul_ps(chroma, _mm256_set1_ps(60.0f));
    const __m256 third = _mm256_add_ps(c60, c60);
    const __m256 c240 = _mm256_add_ps(third, third);
    const __m256 turn = _mm256_add_ps(c240, third);
    __m256 hn = _mm256_mul_ps(hue, chroma);
    if (!p.setHue) {
      const __m256 isR = _mm256_cmp_ps(mx, r, _CMP_EQ_OQ);
      const __m256 isG = _mm256_andnot_ps(isR, _mm256_cmp_ps(mx, g, _CMP_EQ_OQ));
      const __m256 difference =
          _mm256_blendv_ps(_mm256_blendv_ps(_mm256_sub_ps(r, g), _mm256_sub_ps(b, r), isG),
                           _mm256_sub_ps(g, b), isR);
      const __m256 sector = _mm256_blendv_ps(
          _mm256_blendv_ps(_mm256_set1_ps(4.0f), _mm256_set1_ps(2.0f), isG),
          _mm256_and_ps(_mm256_cmp_ps(g, b, _CMP_LT_OQ), _mm256_set1_ps(6.0f)), isR);
      hn = _mm256_add_ps(hn, _mm256_add_ps(_mm256_mul_ps(sector, c60),
                                           _mm256_mul_ps(difference, _mm256_set1_ps(60.0f))));
      hn = _mm256_sub_ps(hn, _mm256_and_ps(_mm256_cmp_ps(hn, turn, _CMP_GE_OQ), turn));
    }
    const __m256 cap = _mm256_sub_ps(c255, _mm256_andnot_ps(signBit, _mm256_sub_ps(sum, c255)));
    const __m256 scaled = _mm256_mul_ps(a, chroma);
    const __m256 capped = _mm256_cmp_ps(scaled, _mm256_mul_ps(cap, c255), _CMP_GT_OQ);
    // The channel is floor((n + d / 2) / d) with n = base + slope F.
    const __m256 base = _mm256_blendv_ps(
        _mm256_mul_ps(_mm256_sub_ps(_mm256_mul_ps(sum, c255), scaled), _mm256_set1_ps(30.0f)),
        _mm256_mul_ps(_mm256_sub_ps(sum, cap), c60), capped);
    const __m256 slope = _mm256_blendv_ps(a, _mm256_add_ps(cap, cap), capped);
    const __m256 d = _mm256_blendv_ps(_mm256_set1_ps(15300.0f), third, capped);
    const __m256 halfD = _mm256_blendv_ps(_mm256_set1_ps(7650.0f), c60, capped);
    const __m256 inverse = _mm256_div_ps(one, d);
    __m256i out = opaque;
    for (int c = 0; c < 3; ++c) {
      __m256 t = c == 0 ? _mm256_add_ps(hn, third) : c == 1 ? hn : _mm256_sub_ps(hn, third);
      if (c == 0) t = _mm256_sub_ps(t, _mm256_and_ps(_mm256_cmp_ps(t, turn, _CMP_GE_OQ), turn));
      if (c == 2) t = _mm256_add_ps(t, _mm256_and_ps(_mm256_cmp_ps(t, zero, _CMP_LT_OQ), turn));
      const __m256 f =
          _mm256_min_ps(_mm256_max_ps(_mm256_min_ps(t, _mm256_sub_ps(c240, t)), zero), c60);
      const __m256 num = _mm256_add_ps(_mm256_add_ps(base, _mm256_mul_ps(slope, f)), halfD);
      __m256 q =
          _mm256_round_ps(_mm256_mul_ps(num, inverse), _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
      const __m256 rem = _mm256_sub_ps(num, _mm256_mul_ps(q, d));
      q = _mm256_sub_ps(q, _mm256_and_ps(_mm256_cmp_ps(rem, zero, _CMP_LT_OQ), one));
      q = _mm256_add_ps(q, _mm256_and_ps(_mm256_cmp_ps(rem, d, _CMP_GE_OQ), one));
      // Brightness: n / 255 rounded is floor((n + 127.5) / 255), never near a whole number.
      const __m256 roundUp = _mm256_set1_ps(127.5f);
      if (p.bright > 0) {
        const __m256 lift = _mm256_mul_ps(_mm256_sub_ps(c255, q), bright);
        q = _mm256_add_ps(q,
                          _mm256_round_ps(_mm256_mul_ps(_mm256_add_ps(lift, roundUp), inverse255),
                                          _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
      } else if (p.bright < 0) {
        q = _mm256_round_ps(
            _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(q, brightScale), roundUp), inverse255),
            _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
      }
      out = _mm256_or_si256(out, _mm256_slli_epi32(_mm256_cvtps_epi32(q), 16 - 8 * c));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i), out);
  }
  return i;
}

// HsbSpanAvx2 sixteen pixels at a time where AVX-512 is there: the same float steps on the
// same exact integers, the lane selections made by mask registers.
// GCC 12 falsely takes the undefined placeholder inside its AVX-512 intrinsics as uninitialised.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
__attribute__((target("avx512f"))) int HsbSpanAvx512(uint32_t* row, int n, const HsbParams& p) {
  const __m512i ff = _mm512_set1_epi32(0xFF);
  const __m512i opaque = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
  const __m512 zero = _mm512_setzero_ps();
  const __m512 one = _mm512_set1_ps(1.0f);
  const __m512 c255 = _mm512_set1_ps(255.0f);
  const __m512 sixty = _mm512_set1_ps(60.0f);
  const __m512 hue = _mm512_set1_ps(static_cast<float>(p.hue));
  const __m512 a = _mm512_set1_ps(static_cast<float>(p.a));
  const __m512 bright = _mm512_set1_ps(static_cast<float>(std::abs(p.bright)));
  const __m512 brightScale = _mm512_set1_ps(static_cast<float>(255 + p.bright));
  const __m512 inverse255 = _mm512_set1_ps(1.0f / 255.0f);
  const __m512 roundUp = _mm512_set1_ps(127.5f);
  constexpr int kFloor = _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC;
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m512i px = _mm512_loadu_si512(row + i);
    if (_mm512_cmpeq_epi32_mask(_mm512_and_si512(px, opaque), opaque) != 0xFFFF) {
      for (int j = i; j < i + 16; ++j) row[j] = HsbPixel(row[j], p);
      continue;
    }
    const __m512 r = _mm512_cvtepi32_ps(_mm512_and_si512(_mm512_srli_epi32(px, 16), ff));
    const __m512 g = _mm512_cvtepi32_ps(_mm512_and_si512(_mm512_srli_epi32(px, 8), ff));
    const __m512 b = _mm512_cvtepi32_ps(_mm512_and_si512(px, ff));
    const __m512 mx = _mm512_max_ps(r, _mm512_max_ps(g, b));
    const __m512 mn = _mm512_min_ps(r, _mm512_min_ps(g, b));
    const __m512 chroma = _mm512_sub_ps(mx, mn), sum = _mm512_add_ps(mx, mn);
    const __m512 c60 = _mm512_mul_ps(chroma, sixty);
    const __m512 third = _mm512_add_ps(c60, c60);
    const __m512 c240 = _mm512_add_ps(third, third);
    const __m512 turn = _mm512_add_ps(c240, third);
    __m512 hn = _mm512_mul_ps(hue, chroma);
    if (!p.setHue) {
      const __mmask16 isR = _mm512_cmp_ps_mask(mx, r, _CMP_EQ_OQ);
      const __mmask16 isG = static_cast<__mmask16>(~isR & _mm512_cmp_ps_mask(mx, g, _CMP_EQ_OQ));
      const __m512 difference = _mm512_mask_blend_ps(
          isR, _mm512_mask_blend_ps(isG, _mm512_sub_ps(r, g), _mm512_sub_ps(b, r)),
          _mm512_sub_ps(g, b));
      const __m512 sector = _mm512_mask_blend_ps(
          isR, _mm512_mask_blend_ps(isG, _mm512_set1_ps(4.0f), _mm512_set1_ps(2.0f)),
          _mm512_maskz_mov_ps(_mm512_cmp_ps_mask(g, b, _CMP_LT_OQ), _mm512_set1_ps(6.0f)));
      hn = _mm512_add_ps(
          hn, _mm512_add_ps(_mm512_mul_ps(sector, c60), _mm512_mul_ps(difference, sixty)));
      hn = _mm512_mask_sub_ps(hn, _mm512_cmp_ps_mask(hn, turn, _CMP_GE_OQ), hn, turn);
    }
    const __m512 cap = _mm512_sub_ps(c255, _mm512_abs_ps(_mm512_sub_ps(sum, c255)));
    const __m512 scaled = _mm512_mul_ps(a, chroma);
    const __mmask16 capped = _mm512_cmp_ps_mask(scaled, _mm512_mul_ps(cap, c255), _CMP_GT_OQ);
    const __m512 base = _mm512_mask_blend_ps(
        capped,
        _mm512_mul_ps(_mm512_sub_ps(_mm512_mul_ps(sum, c255), scaled), _mm512_set1_ps(30.0f)),
        _mm512_mul_ps(_mm512_sub_ps(sum, cap), c60));
    const __m512 slope = _mm512_mask_blend_ps(capped, a, _mm512_add_ps(cap, cap));
    const __m512 d = _mm512_mask_blend_ps(capped, _mm512_set1_ps(15300.0f), third);
    const __m512 halfD = _mm512_mask_blend_ps(capped, _mm512_set1_ps(7650.0f), c60);
    const __m512 inverse = _mm512_div_ps(one, d);
    __m512i out = opaque;
    for (int c = 0; c < 3; ++c) {
      __m512 t = c == 0 ? _mm512_add_ps(hn, third) : c == 1 ? hn : _mm512_sub_ps(hn, third);
      if (c == 0) t = _mm512_mask_sub_ps(t, _mm512_cmp_ps_mask(t, turn, _CMP_GE_OQ), t, turn);
      if (c == 2) t = _mm512_mask_add_ps(t, _mm512_cmp_ps_mask(t, zero, _CMP_LT_OQ), t, turn);
      const __m512 f =
          _mm512_min_ps(_mm512_max_ps(_mm512_min_ps(t, _mm512_sub_ps(c240, t)), zero), c60);
      const __m512 num = _mm512_add_ps(_mm512_add_ps(base, _mm512_mul_ps(slope, f)), halfD);
      __m512 q = _mm512_roundscale_ps(_mm512_mul_ps(num, inverse), kFloor);
      const __m512 rem = _mm512_sub_ps(num, _mm512_mul_ps(q, d));
      q = _mm512_mask_sub_ps(q, _mm512_cmp_ps_mask(rem, zero, _CMP_LT_OQ), q, one);
      q = _mm512_mask_add_ps(q, _mm512_cmp_ps_mask(rem, d, _CMP_GE_OQ), q, one);
      if (p.bright > 0) {
        const __m512 lift = _mm512_mul_ps(_mm512_sub_ps(c255, q), bright);
        q = _mm512_add_ps(q, _mm512_roundscale_ps(
                                 _mm512_mul_ps(_mm512_add_ps(lift, roundUp), inverse255), kFloor));
      } else if (p.bright < 0) {
        q = _mm512_roundscale_ps(
            _mm512_mul_ps(_mm512_add_ps(_mm512_mul_ps(q, brightScale), roundUp), inverse255),
            kFloor);
      }
      out = _mm512_or_si512(out, _mm512_slli_epi32(_mm512_cvtps_epi32(q), 16 - 8 * c));
    }
    _mm512_storeu_si512(row + i, out);
  }
  return i;
}
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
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
    if (HaveAvx512()) x = HsbSpanAvx512(row, v.w, p);
    if (HaveAvx2()) x += HsbSpanAvx2(row + x, v.w - x, p);
#endif
    for (; x < v.w; ++x) row[x] = HsbPixel(row[x], p);
  }
}

}  // namespace gfx
