// The blend equations of gfx.h as span loops. Two colour channels are worked on at once in
// the 0x00FF00FF lanes of a 32-bit word; the rounding is div255 in every step.
#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/gfx_blend_wide.h"
#include "platform/gfx_internal.h"
#include "platform/mask_internal.h"

namespace gfx {

bool HaveAvx2() {
#if defined(__x86_64__)
  static const bool have = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return have;
#else
  return false;
#endif
}

bool HaveAvx512() {
#if defined(__x86_64__)
  static const bool have = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0;
  }();
  return have;
#else
  return false;
#endif
}

namespace {

constexpr uint32_t kRb = 0x00FF00FFu;

// Every channel of x times a / 255, rounded.
inline uint32_t Mul(uint32_t x, uint32_t a) {
  uint32_t rb = (x & kRb) * a + 0x00800080u;
  rb = ((rb + ((rb >> 8) & kRb)) >> 8) & kRb;
  uint32_t ag = ((x >> 8) & kRb) * a + 0x00800080u;
  ag = (ag + ((ag >> 8) & kRb)) & ~kRb;
  return rb | ag;
}

// Channel-wise min(255, x + y).
inline uint32_t AddSat(uint32_t x, uint32_t y) {
  uint32_t rb = (x & kRb) + (y & kRb);
  rb |= 0x10000100u - ((rb >> 8) & kRb);
  uint32_t ag = ((x >> 8) & kRb) + ((y >> 8) & kRb);
  ag |= 0x10000100u - ((ag >> 8) & kRb);
  return (rb & kRb) | ((ag & kRb) << 8);
}

inline uint32_t Over(uint32_t s, uint32_t d) {
  uint32_t sa = s >> 24;
  if (sa == 255) return s;
  if (s == 0) return d;
  return AddSat(s, Mul(d, 255 - sa));
}

template <int Mode, bool Bright>
inline uint32_t Prepare(uint32_t s, const Blend& b) {
  if (Mode == 10) {
    uint32_t a = s >> 24;
    uint32_t r = a - std::min(a, Ch(s, 16)), g = a - std::min(a, Ch(s, 8)),
             bl = a - std::min(a, Ch(s, 0));
    s = a << 24 | r << 16 | g << 8 | bl;
  }
  if (Bright) {
    s = (s & 0xFF000000u) | Div255(Ch(s, 16) * b.bright[0]) << 16 |
        Div255(Ch(s, 8) * b.bright[1]) << 8 | Div255(Ch(s, 0) * b.bright[2]);
  }
  return s;
}

// Dc := div255(Dc * Mc) for colour factors M (alpha kept).
inline uint32_t MulColour(uint32_t d, uint32_t mr, uint32_t mg, uint32_t mb) {
  return (d & 0xFF000000u) | Div255(Ch(d, 16) * mr) << 16 | Div255(Ch(d, 8) * mg) << 8 |
         Div255(Ch(d, 0) * mb);
}

template <int Mode>
inline uint32_t Combine(uint32_t s, uint32_t d, uint32_t p) {
  switch (Mode) {
    case 0:
      return Over(s, d);
    case 1:
    case 10:
      return Over(p == 255 ? s : Mul(s, p), d);
    case 2:
      return AddSat(d, p == 255 ? s : Mul(s, p));
    case 3: {
      uint32_t c = p == 255 ? s : Mul(s, p);
      uint32_t r = Ch(d, 16) - std::min(Ch(d, 16), Ch(c, 16));
      uint32_t g = Ch(d, 8) - std::min(Ch(d, 8), Ch(c, 8));
      uint32_t bl = Ch(d, 0) - std::min(Ch(d, 0), Ch(c, 0));
      return (d & 0xFF000000u) | r << 16 | g << 8 | bl;
    }
    case 4: {
      uint32_t a = s >> 24;
      if (a == 0) return d;
      auto m = [&](int shift) { return std::min<uint32_t>(255, Ch(s, shift) + 255 - a); };
      return MulColour(d, m(16), m(8), m(0));
    }
    default: {  // 11
      uint32_t a = s >> 24;
      auto m = [&](int shift) { return 255 - Div255(p * (a - std::min(a, Ch(s, shift)))); };
      return MulColour(d, m(16), m(8), m(0));
    }
  }
}

using namespace blend_wide;

#if defined(__x86_64__)
const bool kHaveAvx2 = HaveAvx2();
const bool kHaveAvx512 = HaveAvx512();
#endif

// The tile path: mode 0, no brightness, alpha used. Opaque runs copy, clear runs skip; eight
// or four pixels at a time where AVX2 or SSE2 is there, with the same rounding as Over().
void OverSpan(uint32_t* dst, const uint32_t* src, int n) {
  int i = 0;
#if defined(__x86_64__)
  // Short rows (tiles) run faster in the SSE2 loop; long rows in the AVX2 one.
  if (kHaveAvx2 && n >= 64) i = OverSpanAvx2(dst, src, n);
  const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i zero = _mm_setzero_si128();
  const __m128i half = _mm_set1_epi16(0x80);
  const __m128i m257 = _mm_set1_epi16(0x101);
  const __m128i all = _mm_set1_epi16(0xFF);
  for (; i + 4 <= n; i += 4) {
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    __m128i sa = _mm_and_si128(s, alphaMask);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(sa, alphaMask)) == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
      continue;
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, zero)) == 0xFFFF) continue;
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    // 255 - alpha in every 16-bit lane of each pixel.
    __m128i a32 = _mm_srli_epi32(s, 24);
    __m128i a16 = _mm_packs_epi32(a32, a32);                       // a0 a1 a2 a3 a0 a1 a2 a3
    __m128i lo = _mm_unpacklo_epi16(a16, a16);                     // a0 a0 a1 a1 a2 a2 a3 a3
    __m128i ia0 = _mm_sub_epi16(all, _mm_unpacklo_epi32(lo, lo));  // pixels 0, 1
    __m128i ia1 = _mm_sub_epi16(all, _mm_unpackhi_epi32(lo, lo));  // pixels 2, 3
    __m128i d0 = _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), ia0);
    __m128i d1 = _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), ia1);
    // div255 rounded: ((x + 128) * 257) >> 16.
    d0 = _mm_mulhi_epu16(_mm_add_epi16(d0, half), m257);
    d1 = _mm_mulhi_epu16(_mm_add_epi16(d1, half), m257);
    __m128i out = _mm_adds_epu8(s, _mm_packus_epi16(d0, d1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
  }
#endif
  for (; i < n; ++i) {
    uint32_t s = src[i];
    uint32_t sa = s >> 24;
    if (sa == 255) {
      dst[i] = s;
    } else if (s != 0) {
      dst[i] = AddSat(s, Mul(dst[i], 255 - sa));
    }
  }
}

// Every mode with brightness, parameter and the opaque flag, four pixels at a time in 16-bit
// lanes: each step is the same div255 as the scalar code, so results are identical.
template <int Mode>
void SimdSpan(uint32_t* dst, const uint32_t* src, int n, const Blend& b) {
  int i = 0;
  const uint32_t force = b.opaqueSource ? 0xFF000000u : 0u;
  const uint32_t p = static_cast<uint32_t>(b.param);
#if defined(__x86_64__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i half = _mm_set1_epi16(0x80);
  const __m128i m257 = _mm_set1_epi16(0x101);
  const __m128i all = _mm_set1_epi16(0xFF);
  const __m128i forceV = _mm_set1_epi32(static_cast<int>(force));
  const __m128i bright =
      _mm_setr_epi16(static_cast<int16_t>(b.bright[2]), static_cast<int16_t>(b.bright[1]),
                     static_cast<int16_t>(b.bright[0]), 255, static_cast<int16_t>(b.bright[2]),
                     static_cast<int16_t>(b.bright[1]), static_cast<int16_t>(b.bright[0]), 255);
  const __m128i param = _mm_set1_epi16(static_cast<int16_t>(p));
  const __m128i colour = _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0);  // 16-bit B G R lanes
  const __m128i colour8 = _mm_set1_epi32(0x00FFFFFF);
  auto div255 = [&](__m128i x) { return _mm_mulhi_epu16(_mm_add_epi16(x, half), m257); };
  if (kHaveAvx2) i = SimdSpanAvx2<Mode>(dst, src, n, b);
  for (; i + 4 <= n; i += 4) {
    __m128i s = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)), forceV);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, zero)) == 0xFFFF) continue;
    __m128i s0 = _mm_unpacklo_epi8(s, zero), s1 = _mm_unpackhi_epi8(s, zero);
    __m128i a0 = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s0, 0xFF), 0xFF);
    __m128i a1 = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s1, 0xFF), 0xFF);
    if (Mode == 10) {  // the inverted colour, alpha kept
      s0 =
          _mm_or_si128(_mm_and_si128(_mm_subs_epu16(a0, s0), colour), _mm_andnot_si128(colour, s0));
      s1 =
          _mm_or_si128(_mm_and_si128(_mm_subs_epu16(a1, s1), colour), _mm_andnot_si128(colour, s1));
    }
    if (b.brightOn) {
      s0 = div255(_mm_mullo_epi16(s0, bright));
      s1 = div255(_mm_mullo_epi16(s1, bright));
    }
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    __m128i out;
    if (Mode == 4 || Mode == 11) {
      // M = 255 - div255(p (Sa - Sc)); the alpha lane gives M = 255.
      __m128i m0 = _mm_subs_epu16(a0, s0), m1 = _mm_subs_epu16(a1, s1);
      if (Mode == 11 && p != 255) {
        m0 = div255(_mm_mullo_epi16(m0, param));
        m1 = div255(_mm_mullo_epi16(m1, param));
      }
      __m128i d0 = div255(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_sub_epi16(all, m0)));
      __m128i d1 = div255(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_sub_epi16(all, m1)));
      out = _mm_packus_epi16(d0, d1);
    } else {
      if (Mode != 0 && p != 255) {
        s0 = div255(_mm_mullo_epi16(s0, param));
        s1 = div255(_mm_mullo_epi16(s1, param));
      }
      if (Mode == 2) {
        out = _mm_adds_epu8(d, _mm_packus_epi16(s0, s1));
      } else if (Mode == 3) {  // alpha lane left as it is
        out = _mm_subs_epu8(d, _mm_and_si128(_mm_packus_epi16(s0, s1), colour8));
      } else {
        a0 = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s0, 0xFF), 0xFF);
        a1 = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s1, 0xFF), 0xFF);
        __m128i d0 = div255(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_sub_epi16(all, a0)));
        __m128i d1 = div255(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_sub_epi16(all, a1)));
        out = _mm_adds_epu8(_mm_packus_epi16(s0, s1), _mm_packus_epi16(d0, d1));
      }
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
  }
#endif
  for (; i < n; ++i) {
    uint32_t px = src[i] | force;
    px = b.brightOn ? Prepare<Mode, true>(px, b) : Prepare<Mode, false>(px, b);
    dst[i] = Combine<Mode>(px, dst[i], p);
  }
}

}  // namespace

Blend Blend::FromState(bool transparent) {
  const DrawState& d = S().draw;
  Blend b;
  b.mode = d.mode;
  b.param = d.param;
  for (int i = 0; i < 3; ++i) b.bright[i] = d.bright[i];
  b.brightOn = d.bright[0] != 255 || d.bright[1] != 255 || d.bright[2] != 255;
  b.opaqueSource = !transparent;
  return b;
}

namespace {

void BlendSpanUnmasked(uint32_t* dst, const uint32_t* src, int n, const Blend& b) {
#if defined(__x86_64__)
  if (kHaveAvx2 && n >= 64 && !b.brightOn && (b.mode == 1 || b.mode == 2) && b.param != 255) {
    const uint32_t force = b.opaqueSource ? 0xFF000000u : 0u;
    int done = 0;
    if (kHaveAvx512) {
      done = b.mode == 1 ? ParamSpanAvx512<1>(dst, src, n, b.param, force)
                         : ParamSpanAvx512<2>(dst, src, n, b.param, force);
    }
    done += b.mode == 1 ? ParamSpanAvx2<1>(dst + done, src + done, n - done, b.param, force)
                        : ParamSpanAvx2<2>(dst + done, src + done, n - done, b.param, force);
    dst += done;
    src += done;
    n -= done;
  }
#endif
  if (b.mode == 0 && !b.brightOn && !b.opaqueSource) {
    OverSpan(dst, src, n);
  } else if (b.mode == 0 && !b.brightOn) {
    for (int i = 0; i < n; ++i) dst[i] = src[i] | 0xFF000000u;
  } else if (b.mode == 0) {
    SimdSpan<0>(dst, src, n, b);
  } else if (b.mode == 1) {
    SimdSpan<1>(dst, src, n, b);
  } else if (b.mode == 2) {
    SimdSpan<2>(dst, src, n, b);
  } else if (b.mode == 3) {
    SimdSpan<3>(dst, src, n, b);
  } else if (b.mode == 4) {
    SimdSpan<4>(dst, src, n, b);
  } else if (b.mode == 10) {
    SimdSpan<10>(dst, src, n, b);
  } else {
    SimdSpan<11>(dst, src, n, b);
  }
}

void BlendSpanCoverUnmasked(uint32_t* dst, const uint32_t* src, const uint8_t* cover, int n,
                            const Blend& b) {
  if (!cover) {
    BlendSpanUnmasked(dst, src, n, b);
    return;
  }
  // Scale the source by its coverage into a chunk, then blend the chunk as a plain span.
  constexpr int kChunk = 256;
  uint32_t row[kChunk];
  Blend scaled = b;
  scaled.opaqueSource = false;  // the forced alpha is already in the chunk
  const uint32_t force = b.opaqueSource ? 0xFF000000u : 0u;
  for (int i = 0; i < n; i += kChunk) {
    int m = std::min(kChunk, n - i);
    for (int j = 0; j < m; ++j) {
      uint32_t k = cover[i + j];
      uint32_t px = src[i + j] | force;
      row[j] = k == 255 ? px : k == 0 ? 0u : Mul(px, k);
    }
    BlendSpanUnmasked(dst + i, row, m, scaled);
  }
}

// The colour after the mode's preparation (transparent flag, inversion, brightness).
template <int Mode>
uint32_t PrepareSolid(uint32_t colour, const Blend& b) {
  const uint32_t px = colour | (b.opaqueSource ? 0xFF000000u : 0u);
  return b.brightOn ? Prepare<Mode, true>(px, b) : Prepare<Mode, false>(px, b);
}

// A span of one colour without coverage: the prepared colour and the mode's factors are the
// same for every pixel, so they are worked out once (by the scalar code, so the results stay
// those of BlendSpan) and each pixel takes one saturating add, subtract or scale.
void SolidSpan(uint32_t* dst, uint32_t colour, int n, const Blend& b) {
  const uint32_t p = static_cast<uint32_t>(b.param);
  SolidForm form = SolidForm::Over;
  uint32_t c = 0;  // the colour added or subtracted
  uint32_t k = 0;  // the factors of d's channels, packed A R G B
  auto scaled = [&](uint32_t s) { return p == 255 ? s : Mul(s, p); };
  auto scaleBy = [&](auto m) {
    form = SolidForm::Scale;
    k = 0xFF000000u | m(16) << 16 | m(8) << 8 | m(0);
  };
  switch (b.mode) {
    case 0:
      c = PrepareSolid<0>(colour, b);
      break;
    case 1:
      c = scaled(PrepareSolid<1>(colour, b));
      break;
    case 10:
      c = scaled(PrepareSolid<10>(colour, b));
      break;
    case 2:
      form = SolidForm::Add;
      c = scaled(PrepareSolid<2>(colour, b));
      break;
    case 3:
      form = SolidForm::Subtract;
      c = scaled(PrepareSolid<3>(colour, b)) & 0x00FFFFFFu;
      break;
    case 4: {
      const uint32_t s = PrepareSolid<4>(colour, b);
      const uint32_t a = s >> 24;
      scaleBy([&](int shift) { return 255 - (a - std::min(a, Ch(s, shift))); });
      break;
    }
    default: {  // 11
      const uint32_t s = PrepareSolid<11>(colour, b);
      const uint32_t a = s >> 24;
      scaleBy([&](int shift) { return 255 - Div255(p * (a - std::min(a, Ch(s, shift)))); });
      break;
    }
  }
  if (form == SolidForm::Over) {
    if (c == 0) return;
    if (c >> 24 == 255) {
      std::fill_n(dst, n, c);
      return;
    }
    k = 0x01010101u * (255 - (c >> 24));
  }
  int i = 0;
#if defined(__x86_64__)
  if (kHaveAvx2) {
    switch (form) {
      case SolidForm::Over:
        i = SolidSpanAvx2<SolidForm::Over>(dst, c, k, n);
        break;
      case SolidForm::Add:
        i = SolidSpanAvx2<SolidForm::Add>(dst, c, k, n);
        break;
      case SolidForm::Subtract:
        i = SolidSpanAvx2<SolidForm::Subtract>(dst, c, k, n);
        break;
      case SolidForm::Scale:
        i = SolidSpanAvx2<SolidForm::Scale>(dst, c, k, n);
        break;
    }
  }
#endif
  for (; i < n; ++i) {
    const uint32_t d = dst[i];
    switch (form) {
      case SolidForm::Over:
        dst[i] = AddSat(c, Mul(d, 255 - (c >> 24)));
        break;
      case SolidForm::Add:
        dst[i] = AddSat(d, c);
        break;
      case SolidForm::Subtract:
        dst[i] = (d & 0xFF000000u) | (Ch(d, 16) - std::min(Ch(d, 16), Ch(c, 16))) << 16 |
                 (Ch(d, 8) - std::min(Ch(d, 8), Ch(c, 8))) << 8 |
                 (Ch(d, 0) - std::min(Ch(d, 0), Ch(c, 0)));
        break;
      case SolidForm::Scale:
        dst[i] = MulColour(d, Ch(k, 16), Ch(k, 8), Ch(k, 0));
        break;
    }
  }
}

// Glyphs: one colour through a coverage row in mode 0 without brightness, in one pass (the
// colour scaled by each coverage, then laid over), four pixels at a time; the rounding is
// that of scaling into a row and blending it. Four pixels fully covered by an opaque colour
// take the colour itself (what the equations give).
#if defined(__x86_64__)
struct CoverOver4 {
  __m128i zero = _mm_setzero_si128();
  __m128i half = _mm_set1_epi16(0x80);
  __m128i m257 = _mm_set1_epi16(0x101);
  __m128i all = _mm_set1_epi16(0xFF);
  __m128i colour;
  __m128i solid;

  explicit CoverOver4(uint32_t px)
      : colour(_mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(px)), _mm_setzero_si128())),
        solid(_mm_set1_epi32(static_cast<int>(px))) {}

  __m128i Div255(__m128i x) const { return _mm_mulhi_epu16(_mm_add_epi16(x, half), m257); }

  // The four pixels at `dst` under coverages c4 (one byte each, not all 0).
  void Step(uint32_t* dst, uint32_t c4) const {
    __m128i k = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(c4)), zero);
    k = _mm_unpacklo_epi16(k, k);  // c0 c0 c1 c1 c2 c2 c3 c3
    __m128i s0 = Div255(_mm_mullo_epi16(colour, _mm_unpacklo_epi32(k, k)));  // pixels 0, 1
    __m128i s1 = Div255(_mm_mullo_epi16(colour, _mm_unpackhi_epi32(k, k)));  // pixels 2, 3
    __m128i a0 = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s0, 0xFF), 0xFF);
    __m128i a1 = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s1, 0xFF), 0xFF);
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
    __m128i d0 = Div255(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_sub_epi16(all, a0)));
    __m128i d1 = Div255(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_sub_epi16(all, a1)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst),
                     _mm_adds_epu8(_mm_packus_epi16(s0, s1), _mm_packus_epi16(d0, d1)));
  }
};
#endif

#if defined(__x86_64__)
inline void CoverOverRow(const CoverOver4& step, bool opaque, uint32_t* dst, uint32_t px,
                         const uint8_t* cover, int n) {
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    uint32_t c4;
    std::memcpy(&c4, cover + i, 4);
    if (c4 == 0) continue;
    if (c4 == 0xFFFFFFFFu && opaque) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), step.solid);
      continue;
    }
    step.Step(dst + i, c4);
  }
  for (; i < n; ++i) {
    const uint32_t k = cover[i];
    if (k != 0) dst[i] = Over(k == 255 ? px : Mul(px, k), dst[i]);
  }
}
#endif

// CoverOverSpan over h rows (dst stride in pixels, coverage pitch in bytes).
void CoverOverRows(uint32_t* dst, int dstStride, uint32_t px, const uint8_t* cover, int pitch,
                   int n, int h) {
#if defined(__x86_64__)
  const CoverOver4 step(px);
  const bool opaque = px >> 24 == 255;
  for (int y = 0; y < h; ++y, dst += dstStride, cover += pitch) {
    CoverOverRow(step, opaque, dst, px, cover, n);
  }
#else
  for (int y = 0; y < h; ++y, dst += dstStride, cover += pitch) {
    for (int i = 0; i < n; ++i) {
      const uint32_t k = cover[i];
      if (k != 0) dst[i] = Over(k == 255 ? px : Mul(px, k), dst[i]);
    }
  }
#endif
}

void CoverOverSpan(uint32_t* dst, uint32_t px, const uint8_t* cover, int n) {
  CoverOverRows(dst, 0, px, cover, 0, n, 1);
}

void BlendSolidUnmasked(uint32_t* dst, uint32_t colour, const uint8_t* cover, int n,
                        const Blend& b) {
  if (!cover) {
    SolidSpan(dst, colour, n, b);
    return;
  }
  if (b.mode == 0 && !b.brightOn) {
    CoverOverSpan(dst, colour | (b.opaqueSource ? 0xFF000000u : 0u), cover, n);
    return;
  }
  constexpr int kChunk = 256;
  uint32_t row[kChunk];
  std::fill_n(row, std::min(n, kChunk), colour);
  for (int i = 0; i < n; i += kChunk) {
    int m = std::min(kChunk, n - i);
    BlendSpanCoverUnmasked(dst + i, row, cover ? cover + i : nullptr, m, b);
  }
}

// Where `dst` lies in the draw target; false when it lies outside the target's view.
bool TargetPosition(const uint32_t* dst, int& x, int& y) {
  const Span2D v = Target().View();
  const auto at = reinterpret_cast<uintptr_t>(dst);
  const auto base = reinterpret_cast<uintptr_t>(v.base);
  if (v.w == 0 || at < base) return false;
  const uint64_t offset = (at - base) / sizeof(uint32_t);
  const auto stride = static_cast<uint64_t>(v.stride);
  if (offset / stride >= static_cast<uint64_t>(v.h) ||
      offset % stride >= static_cast<uint64_t>(v.w))
    return false;
  y = static_cast<int>(offset / stride);
  x = static_cast<int>(offset % stride);
  return true;
}

// Whether any of a span's plane bytes keeps drawing out, and whether all do.
struct KeptBytes {
  bool any = false;
  bool all = true;
};

// From byte i on, eight at a time, then one by one. The plane holds only 0 and 1: the OR of
// the bytes tells whether any is 1, the AND whether all are.
inline KeptBytes ScanKeptTail(const uint8_t* keep, int i, int n, KeptBytes kept) {
  uint64_t any = 0;
  uint64_t all = 0x0101010101010101u;
  for (; i + 8 <= n; i += 8) {
    uint64_t word = 0;
    std::memcpy(&word, keep + i, sizeof word);
    any |= word;
    all &= word;
  }
  kept.any = kept.any || any != 0;
  kept.all = kept.all && all == 0x0101010101010101u;
  for (; i < n; ++i) {
    kept.any = kept.any || keep[i] != 0;
    kept.all = kept.all && keep[i] != 0;
  }
  return kept;
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) KeptBytes ScanKeptAvx2(const uint8_t* keep, int n) {
  __m256i any = _mm256_setzero_si256();
  const __m256i ones = _mm256_set1_epi8(1);
  __m256i all = ones;
  int i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(keep + i));
    any = _mm256_or_si256(any, v);
    all = _mm256_and_si256(all, v);
  }
  KeptBytes kept;
  kept.any = _mm256_testz_si256(any, any) == 0;
  kept.all = _mm256_movemask_epi8(_mm256_cmpeq_epi8(all, ones)) == -1;
  return ScanKeptTail(keep, i, n, kept);
}
#endif

inline KeptBytes ScanKept(const uint8_t* keep, int n) {
#if defined(__x86_64__)
  if (kHaveAvx2) return ScanKeptAvx2(keep, n);
#endif
  return ScanKeptTail(keep, 0, n, KeptBytes{});
}

// Runs `draw` over the n pixels at dst, then puts back those that `keep` (the plane's bytes
// under the first `covered` of them) keeps out.
template <class Draw>
void MaskedRun(uint32_t* dst, int n, const uint8_t* keep, int covered, Draw&& draw) {
  const KeptBytes kept = ScanKept(keep, covered);
  if (!kept.any) {  // nothing kept out on this span
    draw();
    return;
  }
  if (covered == n && kept.all) return;  // everything kept out
  thread_local std::vector<uint32_t> saved;
  saved.assign(dst, dst + covered);
  draw();
  for (int k = 0; k < covered; ++k) {
    if (keep[k] != 0) dst[k] = saved[static_cast<size_t>(k)];
  }
}

// The plane's bytes under the span of n pixels at (x, y) of the target: false when the span
// lies off the plane or over clear blocks only (nothing there keeps drawing out).
bool MaskRowAt(const mask::Plane& plane, int x, int y, int n, const uint8_t*& keep, int& covered) {
  if (n <= 0 || y >= plane.height || x >= plane.width) return false;
  const int64_t end = std::min<int64_t>(int64_t{x} + n, plane.width);
  if ((plane.rowBlocks[static_cast<size_t>(y)] & plane.BlocksOf(x, end)) == 0) return false;
  keep = plane.bits.data() + static_cast<size_t>(y) * plane.width + x;
  covered = std::min(n, plane.width - x);
  return true;
}

// `draw` over the n pixels at dst, masked when masking is on. The plane is tested once per
// span, so drawing with masking off costs one load.
template <class Draw>
void Masked(uint32_t* dst, int n, Draw&& draw) {
  const mask::Plane* plane = mask::ActivePlane();
  int x = 0;
  int y = 0;
  const uint8_t* keep = nullptr;
  int covered = 0;
  if (plane == nullptr || !TargetPosition(dst, x, y) ||
      !MaskRowAt(*plane, x, y, n, keep, covered)) {
    draw();
    return;
  }
  MaskedRun(dst, n, keep, covered, draw);
}

}  // namespace

void BlendSpan(uint32_t* dst, const uint32_t* src, int n, const Blend& b) {
  Masked(dst, n, [&] { BlendSpanUnmasked(dst, src, n, b); });
}

void BlendRows(uint32_t* dst, int dstStride, const uint32_t* src, int srcStride, int w, int h,
               const Blend& b) {
  const bool over = b.mode == 0 && !b.brightOn && !b.opaqueSource;
  const auto row = [&](uint32_t* d, const uint32_t* s) {
    if (over) {
      OverSpan(d, s, w);
    } else {
      BlendSpanUnmasked(d, s, w, b);
    }
  };
  const mask::Plane* plane = mask::ActivePlane();
  int x = 0;
  int y = 0;
  if (plane != nullptr && (dstStride != Target().View().stride || !TargetPosition(dst, x, y))) {
    // Rows that are not the target's own: each finds its place.
    for (int i = 0; i < h; ++i, dst += dstStride, src += srcStride) BlendSpan(dst, src, w, b);
    return;
  }
  if (plane == nullptr || w <= 0 || x >= plane->width || y >= plane->height) {
    for (int i = 0; i < h; ++i, dst += dstStride, src += srcStride) row(dst, src);
    return;
  }
  // The rows' place is found once; every row covers the same blocks of its plane row, so
  // a row whose blocks are clear costs one test.
  const int covered = std::min(w, plane->width - x);
  const uint64_t blocks = plane->BlocksOf(x, int64_t{x} + covered);
  const int planeRows = std::min(h, plane->height - y);
  for (int i = 0; i < h; ++i, dst += dstStride, src += srcStride) {
    if (i < planeRows && (plane->rowBlocks[static_cast<size_t>(y + i)] & blocks) != 0) {
      const uint8_t* keep = plane->bits.data() + static_cast<size_t>(y + i) * plane->width + x;
      MaskedRun(dst, w, keep, covered, [&] { row(dst, src); });
    } else {
      row(dst, src);
    }
  }
}

void BlendSpanCover(uint32_t* dst, const uint32_t* src, const uint8_t* cover, int n,
                    const Blend& b) {
  Masked(dst, n, [&] { BlendSpanCoverUnmasked(dst, src, cover, n, b); });
}

void BlendSolid(uint32_t* dst, uint32_t colour, const uint8_t* cover, int n, const Blend& b) {
  Masked(dst, n, [&] { BlendSolidUnmasked(dst, colour, cover, n, b); });
}

void BlendSolidRows(uint32_t* dst, int dstStride, uint32_t colour, const uint8_t* cover,
                    int coverPitch, int w, int h, const Blend& b) {
  if (cover != nullptr && b.mode == 0 && !b.brightOn && mask::ActivePlane() == nullptr) {
    CoverOverRows(dst, dstStride, colour | (b.opaqueSource ? 0xFF000000u : 0u), cover, coverPitch,
                  w, h);
    return;
  }
  for (int y = 0; y < h; ++y, dst += dstStride) {
    BlendSolid(dst, colour,
               cover != nullptr ? cover + static_cast<ptrdiff_t>(y) * coverPitch : nullptr, w, b);
  }
}

}  // namespace gfx
