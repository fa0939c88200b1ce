// The wide loops of the blend spans (platform-internal, used by gfx_blend.cpp only): eight
// pixels at a time in AVX2, sixteen in AVX-512, each lane by lane the arithmetic of the
// four-pixel SSE2 loops and of the scalar equations there, so they give the same pixels.
// Each returns how many pixels it did (whole blocks); the caller does the rest.
#pragma once

#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/gfx_internal.h"

namespace gfx::blend_wide {

// One colour over a span, in one of four forms every mode reduces to once the colour is
// prepared: over (c + d * (255 - ca)), add, subtract (alpha kept), or a scale of each colour
// channel of d (alpha kept).
enum class SolidForm { Over, Add, Subtract, Scale };

#if defined(__x86_64__)
// Eight pixels at a time; the same arithmetic as the SSE2 loop below, lane by lane.
__attribute__((target("avx2"))) inline int OverSpanAvx2(uint32_t* dst, const uint32_t* src, int n) {
  const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  const __m256i zero = _mm256_setzero_si256();
  const __m256i half = _mm256_set1_epi16(0x80);
  const __m256i m257 = _mm256_set1_epi16(0x101);
  const __m256i all = _mm256_set1_epi16(0xFF);
  // Within each 128-bit half, byte 3 of a pixel (its alpha) to all four channel words.
  const __m256i spread = _mm256_setr_epi8(3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1, 3,
                                          -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1);
  const __m256i spreadHi =
      _mm256_setr_epi8(11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1, 11, -1, 11,
                       -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    __m256i sa = _mm256_and_si256(s, alphaMask);
    if (static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi32(sa, alphaMask))) ==
        0xFFFFFFFFu) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), s);
      continue;
    }
    if (static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi32(s, zero))) == 0xFFFFFFFFu)
      continue;
    __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
    __m256i ia0 = _mm256_sub_epi16(all, _mm256_shuffle_epi8(s, spread));
    __m256i ia1 = _mm256_sub_epi16(all, _mm256_shuffle_epi8(s, spreadHi));
    __m256i d0 = _mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), ia0);
    __m256i d1 = _mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), ia1);
    d0 = _mm256_mulhi_epu16(_mm256_add_epi16(d0, half), m257);
    d1 = _mm256_mulhi_epu16(_mm256_add_epi16(d1, half), m257);
    __m256i out = _mm256_adds_epu8(s, _mm256_packus_epi16(d0, d1));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), out);
  }
  return i;
}

// div255 rounded in every 16-bit lane: ((x + 128) * 257) >> 16.
__attribute__((target("avx2"))) inline __m256i Div255x16(__m256i x) {
  return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(0x80)), _mm256_set1_epi16(0x101));
}

// d's channels times the 16-bit factors, B G R A of each pixel.
__attribute__((target("avx2"))) inline __m256i ScaleChannels(__m256i d, __m256i factor) {
  const __m256i zero = _mm256_setzero_si256();
  return _mm256_packus_epi16(Div255x16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), factor)),
                             Div255x16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), factor)));
}

// d's channels times (255 - the 16-bit factors in a0 for its low pixels, a1 for its high
// ones): what an OVER leaves of the target under a source of those alphas.
__attribute__((target("avx2"))) inline __m256i ScaleByInverse(__m256i d, __m256i a0, __m256i a1) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i all = _mm256_set1_epi16(0xFF);
  return _mm256_packus_epi16(
      Div255x16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), _mm256_sub_epi16(all, a0))),
      Div255x16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), _mm256_sub_epi16(all, a1))));
}

// Modes 1 (alpha) and 2 (add) at parameter p, without brightness: the fade of a captured
// screen. Eight pixels at a time with the arithmetic of SimdSpan, lane by lane.
template <int Mode>
__attribute__((target("avx2"))) int ParamSpanAvx2(uint32_t* dst, const uint32_t* src, int n,
                                                  uint32_t p, uint32_t force) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i param = _mm256_set1_epi16(static_cast<int16_t>(p));
  const __m256i forceV = _mm256_set1_epi32(static_cast<int>(force));
  const __m256i spread = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6,
                                          7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i s =
        _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i)), forceV);
    if (static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi32(s, zero))) == 0xFFFFFFFFu)
      continue;
    __m256i s0 = Div255x16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), param));
    __m256i s1 = Div255x16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), param));
    __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
    __m256i out;
    if (Mode == 2) {
      out = _mm256_adds_epu8(d, _mm256_packus_epi16(s0, s1));
    } else {
      // The scaled alpha word of each pixel to its four lanes.
      __m256i a0 = _mm256_shuffle_epi8(s0, spread), a1 = _mm256_shuffle_epi8(s1, spread);
      out = _mm256_adds_epu8(_mm256_packus_epi16(s0, s1), ScaleByInverse(d, a0, a1));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), out);
  }
  return i;
}

// ParamSpanAvx2 sixteen pixels at a time where AVX-512 is there: a full-screen fade layer is
// the largest single blend of a busy frame.
__attribute__((target("avx512f,avx512bw"))) inline __m512i Div255x32(__m512i x) {
  return _mm512_mulhi_epu16(_mm512_add_epi16(x, _mm512_set1_epi16(0x80)), _mm512_set1_epi16(0x101));
}

template <int Mode>
__attribute__((target("avx512f,avx512bw"))) int ParamSpanAvx512(uint32_t* dst, const uint32_t* src,
                                                                int n, uint32_t p, uint32_t force) {
  const __m512i zero = _mm512_setzero_si512();
  const __m512i all = _mm512_set1_epi16(0xFF);
  const __m512i param = _mm512_set1_epi16(static_cast<int16_t>(p));
  const __m512i forceV = _mm512_set1_epi32(static_cast<int>(force));
  // Within each 128-bit quarter, the alpha word of each pixel to its four lanes.
  const __m512i spread = _mm512_set4_epi32(0x0F0E0F0E, 0x0F0E0F0E, 0x07060706, 0x07060706);
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m512i s = _mm512_or_si512(_mm512_loadu_si512(src + i), forceV);
    if (_mm512_test_epi32_mask(s, s) == 0) continue;
    const __m512i s0 = Div255x32(_mm512_mullo_epi16(_mm512_unpacklo_epi8(s, zero), param));
    const __m512i s1 = Div255x32(_mm512_mullo_epi16(_mm512_unpackhi_epi8(s, zero), param));
    const __m512i d = _mm512_loadu_si512(dst + i);
    __m512i out;
    if (Mode == 2) {
      out = _mm512_adds_epu8(d, _mm512_packus_epi16(s0, s1));
    } else {
      const __m512i a0 = _mm512_shuffle_epi8(s0, spread), a1 = _mm512_shuffle_epi8(s1, spread);
      const __m512i d0 =
          Div255x32(_mm512_mullo_epi16(_mm512_unpacklo_epi8(d, zero), _mm512_sub_epi16(all, a0)));
      const __m512i d1 =
          Div255x32(_mm512_mullo_epi16(_mm512_unpackhi_epi8(d, zero), _mm512_sub_epi16(all, a1)));
      out = _mm512_adds_epu8(_mm512_packus_epi16(s0, s1), _mm512_packus_epi16(d0, d1));
    }
    _mm512_storeu_si512(dst + i, out);
  }
  return i;
}

// The same four forms, eight pixels at a time.
template <SolidForm Form>
__attribute__((target("avx2"))) int SolidSpanAvx2(uint32_t* dst, uint32_t c, uint32_t k, int n) {
  const __m256i colour = _mm256_set1_epi32(static_cast<int>(c));
  // The factors of d's lanes, B G R A: 255 - ca for over, the channel scales for a scale.
  const __m256i factor = _mm256_set1_epi64x(
      static_cast<int64_t>(uint64_t{k & 0xFF} | uint64_t{(k >> 8) & 0xFF} << 16 |
                           uint64_t{(k >> 16) & 0xFF} << 32 | uint64_t{k >> 24} << 48));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
    __m256i out;
    if (Form == SolidForm::Over) {
      out = _mm256_adds_epu8(colour, ScaleChannels(d, factor));
    } else if (Form == SolidForm::Add) {
      out = _mm256_adds_epu8(d, colour);
    } else if (Form == SolidForm::Subtract) {
      out = _mm256_subs_epu8(d, colour);
    } else {
      out = ScaleChannels(d, factor);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), out);
  }
  return i;
}

// The alpha word of each pixel of 16-bit lanes to its four lanes.
__attribute__((target("avx2"))) inline __m256i SpreadAlpha16(__m256i x) {
  return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(x, 0xFF), 0xFF);
}

// Every mode with brightness, parameter and the opaque flag, eight pixels at a time: the
// four-pixel SSE2 loop of SimdSpan in 256-bit registers, lane by lane the same steps.
template <int Mode>
__attribute__((target("avx2"))) int SimdSpanAvx2(uint32_t* dst, const uint32_t* src, int n,
                                                 const Blend& b) {
  const uint32_t p = static_cast<uint32_t>(b.param);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i forceV = _mm256_set1_epi32(b.opaqueSource ? static_cast<int>(0xFF000000u) : 0);
  const __m256i bright = _mm256_set1_epi64x(static_cast<int64_t>(
      uint64_t{static_cast<uint16_t>(b.bright[2])} |
      uint64_t{static_cast<uint16_t>(b.bright[1])} << 16 |
      uint64_t{static_cast<uint16_t>(b.bright[0])} << 32 | uint64_t{255} << 48));
  const __m256i param = _mm256_set1_epi16(static_cast<int16_t>(p));
  const __m256i colour = _mm256_set1_epi64x(0x0000FFFFFFFFFFFFll);  // 16-bit B G R lanes
  const __m256i colour8 = _mm256_set1_epi32(0x00FFFFFF);
  const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  const bool brightOn = b.brightOn;
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i s =
        _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i)), forceV);
    if (static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi32(s, zero))) == 0xFFFFFFFFu)
      continue;
    __m256i s0 = _mm256_unpacklo_epi8(s, zero), s1 = _mm256_unpackhi_epi8(s, zero);
    if (Mode == 0 && static_cast<uint32_t>(_mm256_movemask_epi8(
                         _mm256_cmpeq_epi32(_mm256_and_si256(s, opaque), opaque))) == 0xFFFFFFFFu) {
      // Opaque over anything is the (brightened) source: an opaque tile under a tone.
      if (brightOn) {
        s0 = Div255x16(_mm256_mullo_epi16(s0, bright));
        s1 = Div255x16(_mm256_mullo_epi16(s1, bright));
        s = _mm256_packus_epi16(s0, s1);
      }
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), s);
      continue;
    }
    __m256i a0 = SpreadAlpha16(s0), a1 = SpreadAlpha16(s1);
    if (Mode == 10) {  // the inverted colour, alpha kept
      s0 = _mm256_or_si256(_mm256_and_si256(_mm256_subs_epu16(a0, s0), colour),
                           _mm256_andnot_si256(colour, s0));
      s1 = _mm256_or_si256(_mm256_and_si256(_mm256_subs_epu16(a1, s1), colour),
                           _mm256_andnot_si256(colour, s1));
    }
    if (brightOn) {
      s0 = Div255x16(_mm256_mullo_epi16(s0, bright));
      s1 = Div255x16(_mm256_mullo_epi16(s1, bright));
    }
    __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
    __m256i out;
    if (Mode == 4 || Mode == 11) {
      // M = 255 - div255(p (Sa - Sc)); the alpha lane gives M = 255.
      __m256i m0 = _mm256_subs_epu16(a0, s0), m1 = _mm256_subs_epu16(a1, s1);
      if (Mode == 11 && p != 255) {
        m0 = Div255x16(_mm256_mullo_epi16(m0, param));
        m1 = Div255x16(_mm256_mullo_epi16(m1, param));
      }
      out = ScaleByInverse(d, m0, m1);
    } else {
      if (Mode != 0 && p != 255) {
        s0 = Div255x16(_mm256_mullo_epi16(s0, param));
        s1 = Div255x16(_mm256_mullo_epi16(s1, param));
      }
      if (Mode == 2) {
        out = _mm256_adds_epu8(d, _mm256_packus_epi16(s0, s1));
      } else if (Mode == 3) {  // alpha lane left as it is
        out = _mm256_subs_epu8(d, _mm256_and_si256(_mm256_packus_epi16(s0, s1), colour8));
      } else {
        a0 = SpreadAlpha16(s0);
        a1 = SpreadAlpha16(s1);
        out = _mm256_adds_epu8(_mm256_packus_epi16(s0, s1), ScaleByInverse(d, a0, a1));
      }
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), out);
  }
  return i;
}
#endif

}  // namespace gfx::blend_wide
