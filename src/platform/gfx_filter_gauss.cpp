// The Gaussian blur: rows, then columns, each pass (sum of weight x channel + 32768) >> 16 on
// all four premultiplied channels, edges repeated.
//
// The weights are never negative and sum to exactly 65536, so no sum passes 2^24. They are
// also symmetric and the centre one is even (65536 less twice the others), which the wide
// loop uses: it adds the two pixels of each symmetric pair first, takes the centre pixel
// twice at half its weight, and multiplies two such terms at once in 16 bits (_mm256_madd_epi16),
// which the weights fit unless the kernel is the identity.
//
// The passes share one loop over "taps": tap j of output pixel x is src[j][x]. A row's taps
// are its own pixels shifted along an edge-padded copy; a column's are the rows above and
// below, kept in a ring of row-blurred rows so the image is filtered in place.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/gfx_filter_internal.h"

namespace gfx {
namespace {

// Wider kernels than this blur as this one: they would only make the image flat, and a
// width from a save must not size an allocation.
constexpr int kGaussMaxRadius = 128;

struct GaussKernel {
  int radius = 1;
  std::vector<uint32_t> weights;  // 2 radius + 1
};

GaussKernel MakeGaussKernel(int width, int strength) {
  GaussKernel kernel;
  const int r = std::clamp(width / 2, 1, kGaussMaxRadius);
  kernel.radius = r;
  const double sigma = strength / 100.0;
  std::vector<double> wd(static_cast<size_t>(2 * r + 1));
  double sum = 0;
  for (int i = -r; i <= r; ++i) sum += wd[i + r] = std::exp(-double(i) * i / (2 * sigma * sigma));
  kernel.weights.resize(wd.size());
  int64_t total = 0;
  for (size_t i = 0; i < wd.size(); ++i) {
    const int64_t weight = std::llround(wd[i] / sum * 65536);
    kernel.weights[i] = static_cast<uint32_t>(weight);
    total += weight;
  }
  kernel.weights[r] = static_cast<uint32_t>(int64_t{kernel.weights[r]} + 65536 - total);
  return kernel;
}

// Output pixel x of the taps src[0..2r].
inline uint32_t GaussTapsPixel(const uint32_t* const* src, int x, const GaussKernel& kernel) {
  uint32_t acc[4] = {32768, 32768, 32768, 32768};
  for (size_t j = 0; j < kernel.weights.size(); ++j) {
    const uint32_t p = src[j][x], k = kernel.weights[j];
    for (int c = 0; c < 4; ++c) acc[c] += k * Ch(p, 8 * c);
  }
  uint32_t out = 0;
  for (int c = 0; c < 4; ++c) out |= std::min<uint32_t>(255, acc[c] >> 16) << (8 * c);
  return out;
}

// The kernel as the wide loop wants it: term i is the pair (i, 2r - i) at weight k[i] for
// i < r, and the centre pixel doubled at k[r] / 2; terms go two to a madd, a lone last one
// beside a zero weight. Empty when a weight does not fit 16 signed bits.
struct GaussTerms {
  std::vector<int32_t> packed;  // per madd: weight of the first term | second << 16
};

GaussTerms MakeGaussTerms(const GaussKernel& kernel) {
  GaussTerms terms;
  const int r = kernel.radius;
  std::vector<uint32_t> w(static_cast<size_t>(r) + 1);
  for (int i = 0; i < r; ++i) w[static_cast<size_t>(i)] = kernel.weights[static_cast<size_t>(i)];
  const uint32_t centre = kernel.weights[static_cast<size_t>(r)];
  if (centre % 2 != 0) return terms;
  w[static_cast<size_t>(r)] = centre / 2;
  for (uint32_t k : w) {
    if (k > 32767) return terms;
  }
  w.push_back(0);
  for (size_t i = 0; i + 1 < w.size(); i += 2) {
    terms.packed.push_back(static_cast<int32_t>(w[i] | w[i + 1] << 16));
  }
  return terms;
}

#if defined(__x86_64__)
// Term i's sums over eight pixels, in 16 bits: the channels that unpacking the pixels' low and
// high eight bytes of each 128-bit half gives.
struct GaussTermSums {
  __m256i lo, hi;
};

// Taps that are pixels: the row pass's shifted copies of a row.
struct GaussPixelTaps {
  const uint32_t* const* src;
  __attribute__((target("avx2"))) GaussTermSums operator()(int r, int i, int x) const {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src[i] + x));
    const __m256i q = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src[2 * r - i] + x));
    return {_mm256_add_epi16(_mm256_unpacklo_epi8(p, zero), _mm256_unpacklo_epi8(q, zero)),
            _mm256_add_epi16(_mm256_unpackhi_epi8(p, zero), _mm256_unpackhi_epi8(q, zero))};
  }
};

// Taps that are row-blurred rows kept as those 16-bit channels already: 32 values per block
// of eight pixels (lo, then hi), so the column pass adds them without unpacking.
struct GaussChannelTaps {
  const uint16_t* const* src;
  __attribute__((target("avx2"))) GaussTermSums operator()(int r, int i, int x) const {
    const auto* p = reinterpret_cast<const __m256i*>(src[i] + 4 * static_cast<ptrdiff_t>(x));
    const auto* q =
        reinterpret_cast<const __m256i*>(src[2 * r - i] + 4 * static_cast<ptrdiff_t>(x));
    return {_mm256_add_epi16(_mm256_loadu_si256(p), _mm256_loadu_si256(q)),
            _mm256_add_epi16(_mm256_loadu_si256(p + 1), _mm256_loadu_si256(q + 1))};
  }
};

// The eight output pixels at x, as 16-bit channels in the same order (each at most 255).
template <class Taps>
__attribute__((target("avx2"))) inline GaussTermSums GaussBlock(const Taps& taps, int r, int x,
                                                                const GaussTerms& terms) {
  const __m256i half = _mm256_set1_epi32(32768);
  const int termCount = r + 1;
  __m256i acc0 = half, acc1 = half, acc2 = half, acc3 = half;
  for (int i = 0; i < termCount; i += 2) {
    const GaussTermSums a = taps(r, i, x);
    const GaussTermSums b = i + 1 < termCount ? taps(r, i + 1, x) : a;
    const __m256i w = _mm256_set1_epi32(terms.packed[static_cast<size_t>(i / 2)]);
    acc0 = _mm256_add_epi32(acc0, _mm256_madd_epi16(_mm256_unpacklo_epi16(a.lo, b.lo), w));
    acc1 = _mm256_add_epi32(acc1, _mm256_madd_epi16(_mm256_unpackhi_epi16(a.lo, b.lo), w));
    acc2 = _mm256_add_epi32(acc2, _mm256_madd_epi16(_mm256_unpacklo_epi16(a.hi, b.hi), w));
    acc3 = _mm256_add_epi32(acc3, _mm256_madd_epi16(_mm256_unpackhi_epi16(a.hi, b.hi), w));
  }
  return {_mm256_packus_epi32(_mm256_srli_epi32(acc0, 16), _mm256_srli_epi32(acc1, 16)),
          _mm256_packus_epi32(_mm256_srli_epi32(acc2, 16), _mm256_srli_epi32(acc3, 16))};
}

// The row pass over pixels [from, n), n - from a multiple of eight, into 16-bit channel blocks.
__attribute__((target("avx2"))) void GaussRowAvx2(uint16_t* out, const uint32_t* const* src,
                                                  int from, int n, int r, const GaussTerms& terms) {
  const GaussPixelTaps taps{src};
  for (int x = from; x < n; x += 8) {
    const GaussTermSums block = GaussBlock(taps, r, x, terms);
    auto* to = reinterpret_cast<__m256i*>(out + 4 * static_cast<ptrdiff_t>(x));
    _mm256_storeu_si256(to, block.lo);
    _mm256_storeu_si256(to + 1, block.hi);
  }
}

// The column pass over pixels [from, n) from channel blocks. Packing within 128-bit halves
// undoes the unpacking, so the bytes come out in order.
__attribute__((target("avx2"))) void GaussColumnAvx2(uint32_t* out, const uint16_t* const* src,
                                                     int from, int n, int r,
                                                     const GaussTerms& terms) {
  const GaussChannelTaps taps{src};
  for (int x = from; x < n; x += 8) {
    const GaussTermSums block = GaussBlock(taps, r, x, terms);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                        _mm256_packus_epi16(block.lo, block.hi));
  }
}

__attribute__((target("avx2"))) inline GaussTermSums GaussRowSums2(const uint16_t* row) {
  const auto* p = reinterpret_cast<const __m256i*>(row);
  return GaussTermSums{_mm256_loadu_si256(p), _mm256_loadu_si256(p + 1)};
}

__attribute__((target("avx2"))) inline GaussTermSums GaussAdd2(const GaussTermSums& a,
                                                               const GaussTermSums& b) {
  return GaussTermSums{_mm256_add_epi16(a.lo, b.lo), _mm256_add_epi16(a.hi, b.hi)};
}

// acc += the madd of terms a and b at weights w (four accumulators of 32-bit sums).
__attribute__((target("avx2"))) inline void GaussMadd2(__m256i* acc, const GaussTermSums& a,
                                                       const GaussTermSums& b, __m256i w) {
  acc[0] = _mm256_add_epi32(acc[0], _mm256_madd_epi16(_mm256_unpacklo_epi16(a.lo, b.lo), w));
  acc[1] = _mm256_add_epi32(acc[1], _mm256_madd_epi16(_mm256_unpackhi_epi16(a.lo, b.lo), w));
  acc[2] = _mm256_add_epi32(acc[2], _mm256_madd_epi16(_mm256_unpacklo_epi16(a.hi, b.hi), w));
  acc[3] = _mm256_add_epi32(acc[3], _mm256_madd_epi16(_mm256_unpackhi_epi16(a.hi, b.hi), w));
}

// The eight pixels of the four accumulators.
__attribute__((target("avx2"))) inline __m256i GaussPixels2(const __m256i* acc) {
  return _mm256_packus_epi16(
      _mm256_packus_epi32(_mm256_srli_epi32(acc[0], 16), _mm256_srli_epi32(acc[1], 16)),
      _mm256_packus_epi32(_mm256_srli_epi32(acc[2], 16), _mm256_srli_epi32(acc[3], 16)));
}

// The column pass of two output rows at once over pixels [from, n) (see
// GaussColumnPairAvx512 below for the walk): src holds the 2r + 2 rows from r above the
// first row to r below the second.
__attribute__((target("avx2"))) void GaussColumnPairAvx2(uint32_t* first, uint32_t* second,
                                                         const uint16_t* const* src, int from,
                                                         int n, int r, const GaussTerms& terms) {
  const __m256i half = _mm256_set1_epi32(32768);
  const int termCount = r + 1;
  for (int x = from; x < n; x += 8) {
    const ptrdiff_t at = 4 * static_cast<ptrdiff_t>(x);
    __m256i one[4] = {half, half, half, half}, two[4] = {half, half, half, half};
    GaussTermSums low = GaussRowSums2(src[0] + at);           // row i
    GaussTermSums high = GaussRowSums2(src[2 * r + 1] + at);  // row 2r + 1 - i
    for (int i = 0; i < termCount; i += 2) {
      GaussTermSums a[2], b[2];
      for (int k = 0; k < 2; ++k) {
        if (i + k >= termCount) {  // a lone last term beside a zero weight
          a[k] = a[0];
          b[k] = b[0];
          continue;
        }
        const GaussTermSums next = GaussRowSums2(src[i + k + 1] + at);
        const GaussTermSums down = GaussRowSums2(src[2 * r - i - k] + at);
        a[k] = GaussAdd2(low, down);
        b[k] = GaussAdd2(next, high);
        low = next;
        high = down;
      }
      const __m256i w = _mm256_set1_epi32(terms.packed[static_cast<size_t>(i / 2)]);
      GaussMadd2(one, a[0], a[1], w);
      GaussMadd2(two, b[0], b[1], w);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(first + x), GaussPixels2(one));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(second + x), GaussPixels2(two));
  }
}

// The same three steps sixteen pixels at a time where AVX-512 is there. Unpacking and packing
// work within 128-bit quarters as they do within halves above, so a block of sixteen holds
// its channels as two blocks of eight side by side would, quarter by quarter; the row and
// column passes use the same block size at each x, so the ring's layout stays consistent.
// GCC 12 falsely takes the undefined placeholder inside its AVX-512 intrinsics as uninitialised.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#define PLAYER_AVX512 __attribute__((target("avx512f,avx512bw")))

struct GaussTermSums512 {
  __m512i lo, hi;
};

struct GaussPixelTaps512 {
  const uint32_t* const* src;
  PLAYER_AVX512 GaussTermSums512 operator()(int r, int i, int x) const {
    const __m512i zero = _mm512_setzero_si512();
    const __m512i p = _mm512_loadu_si512(src[i] + x);
    const __m512i q = _mm512_loadu_si512(src[2 * r - i] + x);
    return {_mm512_add_epi16(_mm512_unpacklo_epi8(p, zero), _mm512_unpacklo_epi8(q, zero)),
            _mm512_add_epi16(_mm512_unpackhi_epi8(p, zero), _mm512_unpackhi_epi8(q, zero))};
  }
};

struct GaussChannelTaps512 {
  const uint16_t* const* src;
  PLAYER_AVX512 GaussTermSums512 operator()(int r, int i, int x) const {
    const uint16_t* p = src[i] + 4 * static_cast<ptrdiff_t>(x);
    const uint16_t* q = src[2 * r - i] + 4 * static_cast<ptrdiff_t>(x);
    return {_mm512_add_epi16(_mm512_loadu_si512(p), _mm512_loadu_si512(q)),
            _mm512_add_epi16(_mm512_loadu_si512(p + 32), _mm512_loadu_si512(q + 32))};
  }
};

template <class Taps>
PLAYER_AVX512 inline GaussTermSums512 GaussBlock512(const Taps& taps, int r, int x,
                                                    const GaussTerms& terms) {
  const __m512i half = _mm512_set1_epi32(32768);
  const int termCount = r + 1;
  __m512i acc0 = half, acc1 = half, acc2 = half, acc3 = half;
  for (int i = 0; i < termCount; i += 2) {
    const GaussTermSums512 a = taps(r, i, x);
    const GaussTermSums512 b = i + 1 < termCount ? taps(r, i + 1, x) : a;
    const __m512i w = _mm512_set1_epi32(terms.packed[static_cast<size_t>(i / 2)]);
    acc0 = _mm512_add_epi32(acc0, _mm512_madd_epi16(_mm512_unpacklo_epi16(a.lo, b.lo), w));
    acc1 = _mm512_add_epi32(acc1, _mm512_madd_epi16(_mm512_unpackhi_epi16(a.lo, b.lo), w));
    acc2 = _mm512_add_epi32(acc2, _mm512_madd_epi16(_mm512_unpacklo_epi16(a.hi, b.hi), w));
    acc3 = _mm512_add_epi32(acc3, _mm512_madd_epi16(_mm512_unpackhi_epi16(a.hi, b.hi), w));
  }
  return {_mm512_packus_epi32(_mm512_srli_epi32(acc0, 16), _mm512_srli_epi32(acc1, 16)),
          _mm512_packus_epi32(_mm512_srli_epi32(acc2, 16), _mm512_srli_epi32(acc3, 16))};
}

// The row pass over pixels [0, n), n a multiple of sixteen.
PLAYER_AVX512 void GaussRowAvx512(uint16_t* out, const uint32_t* const* src, int n, int r,
                                  const GaussTerms& terms) {
  const GaussPixelTaps512 taps{src};
  for (int x = 0; x < n; x += 16) {
    const GaussTermSums512 block = GaussBlock512(taps, r, x, terms);
    uint16_t* to = out + 4 * static_cast<ptrdiff_t>(x);
    _mm512_storeu_si512(to, block.lo);
    _mm512_storeu_si512(to + 32, block.hi);
  }
}

// The column pass over pixels [0, n), n a multiple of sixteen.
PLAYER_AVX512 void GaussColumnAvx512(uint32_t* out, const uint16_t* const* src, int n, int r,
                                     const GaussTerms& terms) {
  const GaussChannelTaps512 taps{src};
  for (int x = 0; x < n; x += 16) {
    const GaussTermSums512 block = GaussBlock512(taps, r, x, terms);
    _mm512_storeu_si512(out + x, _mm512_packus_epi16(block.lo, block.hi));
  }
}
// The column pass of two output rows at once over pixels [0, n), n a multiple of sixteen:
// src holds the 2r + 2 rows from r above the first to r below the second. Term i of the
// first row is the pair of rows (i, 2r - i), of the second (i + 1, 2r + 1 - i), so walking i
// up, each row loaded serves both: half the loads from the ring, which lies beyond the first
// cache level on wide screens. The sums are those of GaussBlock512 for each row.
PLAYER_AVX512 inline GaussTermSums512 GaussRowSums512(const uint16_t* row) {
  return {_mm512_loadu_si512(row), _mm512_loadu_si512(row + 32)};
}

PLAYER_AVX512 inline GaussTermSums512 GaussAdd512(const GaussTermSums512& a,
                                                  const GaussTermSums512& b) {
  return {_mm512_add_epi16(a.lo, b.lo), _mm512_add_epi16(a.hi, b.hi)};
}

struct GaussAcc512 {
  __m512i acc[4];
};

PLAYER_AVX512 inline void GaussMadd512(GaussAcc512& s, const GaussTermSums512& a,
                                       const GaussTermSums512& b, __m512i w) {
  s.acc[0] = _mm512_add_epi32(s.acc[0], _mm512_madd_epi16(_mm512_unpacklo_epi16(a.lo, b.lo), w));
  s.acc[1] = _mm512_add_epi32(s.acc[1], _mm512_madd_epi16(_mm512_unpackhi_epi16(a.lo, b.lo), w));
  s.acc[2] = _mm512_add_epi32(s.acc[2], _mm512_madd_epi16(_mm512_unpacklo_epi16(a.hi, b.hi), w));
  s.acc[3] = _mm512_add_epi32(s.acc[3], _mm512_madd_epi16(_mm512_unpackhi_epi16(a.hi, b.hi), w));
}

PLAYER_AVX512 inline __m512i GaussPixels512(const GaussAcc512& s) {
  return _mm512_packus_epi16(
      _mm512_packus_epi32(_mm512_srli_epi32(s.acc[0], 16), _mm512_srli_epi32(s.acc[1], 16)),
      _mm512_packus_epi32(_mm512_srli_epi32(s.acc[2], 16), _mm512_srli_epi32(s.acc[3], 16)));
}

PLAYER_AVX512 void GaussColumnPairAvx512(uint32_t* first, uint32_t* second,
                                         const uint16_t* const* src, int n, int r,
                                         const GaussTerms& terms) {
  const __m512i half = _mm512_set1_epi32(32768);
  const int termCount = r + 1;
  for (int x = 0; x < n; x += 16) {
    const ptrdiff_t at = 4 * static_cast<ptrdiff_t>(x);
    GaussAcc512 one{{half, half, half, half}}, two{{half, half, half, half}};
    GaussTermSums512 low = GaussRowSums512(src[0] + at);           // row i
    GaussTermSums512 high = GaussRowSums512(src[2 * r + 1] + at);  // row 2r + 1 - i
    // Term i of both rows from the carried rows; moves i on by one.
    const auto step = [&](int i, GaussTermSums512& a, GaussTermSums512& b)
        __attribute__((target("avx512f,avx512bw"))) {
      const GaussTermSums512 next = GaussRowSums512(src[i + 1] + at);
      const GaussTermSums512 down = GaussRowSums512(src[2 * r - i] + at);
      a = GaussAdd512(low, down);
      b = GaussAdd512(next, high);
      low = next;
      high = down;
    };
    for (int i = 0; i < termCount; i += 2) {
      GaussTermSums512 a1, b1, a2, b2;
      step(i, a1, b1);
      if (i + 1 < termCount) {
        step(i + 1, a2, b2);
      } else {
        a2 = a1;
        b2 = b1;
      }
      const __m512i w = _mm512_set1_epi32(terms.packed[static_cast<size_t>(i / 2)]);
      GaussMadd512(one, a1, a2, w);
      GaussMadd512(two, b1, b2, w);
    }
    _mm512_storeu_si512(first + x, GaussPixels512(one));
    _mm512_storeu_si512(second + x, GaussPixels512(two));
  }
}
#undef PLAYER_AVX512
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// The passes over [0, wide), wide a multiple of eight: blocks of sixteen, then one of eight.
int GaussSixteens(int wide) {
  return HaveAvx512() ? wide / 16 * 16 : 0;
}

void GaussRowWide(uint16_t* out, const uint32_t* const* src, int wide, int r,
                  const GaussTerms& terms) {
  const int sixteens = GaussSixteens(wide);
  if (sixteens > 0) GaussRowAvx512(out, src, sixteens, r, terms);
  GaussRowAvx2(out, src, sixteens, wide, r, terms);
}

void GaussColumnWide(uint32_t* out, const uint16_t* const* src, int wide, int r,
                     const GaussTerms& terms) {
  const int sixteens = GaussSixteens(wide);
  if (sixteens > 0) GaussColumnAvx512(out, src, sixteens, r, terms);
  GaussColumnAvx2(out, src, sixteens, wide, r, terms);
}
#endif

}  // namespace

void GaussFilter(const Span2D& v, int width, int strength) {
  if (strength <= 0 || v.w == 0 || v.h == 0) return;
  const GaussKernel kernel = MakeGaussKernel(width, strength);
  const int r = kernel.radius;
  if (kernel.weights[static_cast<size_t>(r)] == 65536) return;  // every pixel stays
  const GaussTerms terms = HaveAvx2() ? MakeGaussTerms(kernel) : GaussTerms{};
  // The first `wide` pixels of a row go through the eight-pixel loops, the rest one by one.
  const int wide = terms.packed.empty() ? 0 : v.w / 8 * 8;
  const auto w = static_cast<size_t>(v.w), blocks = static_cast<size_t>(wide) * 4,
             rest = w - static_cast<size_t>(wide);
  const int taps = 2 * r + 1;
  // Output rows go two at a time through the wide column passes, which read one row more
  // than a single output row does.
#if defined(__x86_64__)
  const int sixteens = wide > 0 ? GaussSixteens(wide) : 0;
#else
  const int sixteens = 0;
#endif
  const int ringRows = taps + 1;
  // Kept between calls: a screen is filtered every frame. The ring holds the last 2r + 2
  // row-blurred rows: as channel blocks for the wide part, as pixels for the rest.
  thread_local std::vector<uint32_t> line, ringRest;
  thread_local std::vector<uint16_t> ringBlocks;
  thread_local std::vector<const uint32_t*> src;
  thread_local std::vector<const uint16_t*> srcBlocks;
  line.resize(w + 2 * static_cast<size_t>(r));
  ringBlocks.resize(blocks * static_cast<size_t>(ringRows));
  ringRest.resize(rest * static_cast<size_t>(ringRows));
  src.resize(static_cast<size_t>(ringRows));
  srcBlocks.resize(static_cast<size_t>(ringRows));
  const auto slot = [&](int y) { return static_cast<size_t>(y % ringRows); };
  // Row y blurred along itself into its ring slot. Rows are blurred ahead of the column pass
  // by r, so a row is read before the column pass writes over it.
  const auto blurRow = [&](int y) {
    const uint32_t* row = v.Row(y);
    std::fill_n(line.data(), r, row[0]);
    std::copy_n(row, w, line.data() + r);
    std::fill_n(line.data() + r + w, r, row[w - 1]);
    for (int j = 0; j < taps; ++j) src[static_cast<size_t>(j)] = line.data() + j;
#if defined(__x86_64__)
    if (wide > 0) GaussRowWide(ringBlocks.data() + blocks * slot(y), src.data(), wide, r, terms);
#endif
    uint32_t* out = ringRest.data() + rest * slot(y);
    for (int x = wide; x < v.w; ++x) out[x - wide] = GaussTapsPixel(src.data(), x, kernel);
  };
  // Output row y + k from taps k.. of the rows gathered below, from pixel `from` on.
  const auto columnRest = [&](int y, int k, int from) {
    uint32_t* row = v.Row(y + k);
#if defined(__x86_64__)
    if (wide > from) GaussColumnAvx2(row, srcBlocks.data() + k, from, wide, r, terms);
#endif
    for (int x = wide; x < v.w; ++x) row[x] = GaussTapsPixel(src.data() + k, x - wide, kernel);
  };
  int blurred = 0;  // rows [0, blurred) have been blurred along
  for (int y = 0; y < v.h;) {
    const int rows = wide > 0 && y + 1 < v.h ? 2 : 1;
    for (; blurred < v.h && blurred <= y + rows - 1 + r; ++blurred) blurRow(blurred);
    for (int j = 0; j < taps + rows - 1; ++j) {
      const size_t from = slot(std::clamp(y + j - r, 0, v.h - 1));
      srcBlocks[static_cast<size_t>(j)] = ringBlocks.data() + blocks * from;
      src[static_cast<size_t>(j)] = ringRest.data() + rest * from;
    }
#if defined(__x86_64__)
    if (rows == 2) {
      if (sixteens > 0) {
        GaussColumnPairAvx512(v.Row(y), v.Row(y + 1), srcBlocks.data(), sixteens, r, terms);
      }
      GaussColumnPairAvx2(v.Row(y), v.Row(y + 1), srcBlocks.data(), sixteens, wide, r, terms);
      columnRest(y, 0, wide);
      columnRest(y, 1, wide);
    } else if (wide > 0) {
      GaussColumnWide(v.Row(y), srcBlocks.data(), wide, r, terms);
      columnRest(y, 0, wide);
    } else {
      columnRest(y, 0, 0);
    }
#else
    columnRest(y, 0, 0);
#endif
    y += rows;
  }
}

}  // namespace gfx
