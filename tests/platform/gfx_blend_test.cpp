// Blend modes, parameter, brightness and the transparent flag against the equations of gfx.h.
#include <algorithm>
#include <cmath>

#include "gfx_fixture.h"

namespace gfxtest {
namespace {

using GfxBlend = GfxTest;

// Draws a 1x1 source onto a 1x1 target holding `dst` and returns the result.
uint32_t DrawOne(uint32_t src, uint32_t dst, int mode, int param, bool transparent = true) {
  int32_t target = Gfx_MakeScreen(1, 1, 1);
  Gfx_WritePixels(target, &dst, 1, 1, 1);
  int32_t s = Gfx_CreateFromPixels(&src, 1, 1, 1);
  Gfx_SetDrawScreen(target);
  EXPECT_EQ(Gfx_SetBlendMode(mode, param), 0);
  Gfx_Draw(0, 0, s, transparent ? 1 : 0);
  uint32_t out = Gfx_GetPixel(target, 0, 0);
  Gfx_SetDrawScreen(kGfxBackScreen);
  Gfx_DeleteGraph(target);
  Gfx_DeleteGraph(s);
  return out;
}

struct Case {
  int mode, param;
  uint32_t src, dst, want;
};

// Worked by hand from the equations.
const Case kCases[] = {
    {0, 17, 0xFFC86400u, 0xFF0000FFu, 0xFFC86400u},   // none: copy, parameter ignored
    {0, 255, 0x80400000u, 0xFF0000FFu, 0xFF40007Fu},  // none with alpha: over
    {1, 128, 0xFFC86400u, 0xFF0000FFu, 0xFF64327Fu},  // alpha 128
    {1, 0, 0xFFC86400u, 0xFF0000FFu, 0xFF0000FFu},
    {1, 128, 0xFFFFFFFFu, 0x00000000u, 0x80808080u},  // onto a clear target: alpha rises
    {2, 255, 0xFF808080u, 0xFF909090u, 0xFFFFFFFFu},  // add saturates
    {2, 128, 0xFF808080u, 0xFF101010u, 0xFF505050u},
    {3, 255, 0xFFFF0040u, 0xFF808080u, 0xFF008040u},  // subtract floors at 0
    {3, 128, 0xFF404040u, 0xFF808080u, 0xFF606060u},
    {4, 10, 0xFFFF8000u, 0xFF808080u, 0xFF804000u},   // multiply, parameter ignored
    {4, 255, 0x00000000u, 0xFF808080u, 0xFF808080u},  // clear source multiplies by white
    {11, 128, 0xFF000000u, 0xFFC8C8C8u, 0xFF646464u},
    {11, 255, 0xFFFF8000u, 0xFF808080u, 0xFF804000u},  // = mode 4 at 255
    {10, 255, 0xFFFF0000u, 0xFF123456u, 0xFF00FFFFu},  // inverted source
    {10, 128, 0x80800000u, 0xFF000000u, 0xFF004040u},
};

TEST_F(GfxBlend, WorkedCases) {
  for (const Case& c : kCases) {
    EXPECT_EQ(Hex(DrawOne(c.src, c.dst, c.mode, c.param)), Hex(c.want))
        << "mode " << c.mode << " param " << c.param << " src " << Hex(c.src) << " dst "
        << Hex(c.dst);
  }
}

// The equations written per channel in floating point, apart from the packed integer code.
uint32_t Reference(uint32_t src, uint32_t dst, int mode, int p, const int bright[3],
                   bool transparent) {
  auto div = [](double x) { return static_cast<int>(std::floor(x / 255.0 + 0.5)); };
  int sa = transparent ? int(src >> 24) : 255, da = int(dst >> 24);
  int sc[3], dc[3];
  for (int i = 0; i < 3; ++i) {
    sc[i] = (src >> (16 - 8 * i)) & 0xFF;
    dc[i] = (dst >> (16 - 8 * i)) & 0xFF;
    if (mode == 10) sc[i] = sa - sc[i];
    sc[i] = div(sc[i] * std::clamp(bright[i], 0, 255));
  }
  int oa = da, oc[3];
  for (int i = 0; i < 3; ++i) {
    switch (mode) {
      case 0:
      case 1:
      case 10: {
        int A = mode == 0 ? sa : div(sa * p), C = mode == 0 ? sc[i] : div(sc[i] * p);
        oc[i] = std::min(255, C + div(dc[i] * (255 - A)));
        oa = std::min(255, A + div(da * (255 - A)));
        break;
      }
      case 2:
        oc[i] = std::min(255, dc[i] + div(sc[i] * p));
        oa = std::min(255, da + div(sa * p));
        break;
      case 3:
        oc[i] = std::max(0, dc[i] - div(sc[i] * p));
        break;
      case 4:
        oc[i] = div(dc[i] * std::min(255, sc[i] + 255 - sa));
        break;
      default:
        oc[i] = div(dc[i] * (255 - div(p * (sa - sc[i]))));
        break;
    }
  }
  return uint32_t(oa) << 24 | uint32_t(oc[0]) << 16 | uint32_t(oc[1]) << 8 | uint32_t(oc[2]);
}

TEST_F(GfxBlend, EveryModeMatchesTheEquationsOverAGrid) {
  const uint32_t sources[] = {
      0xFFFFFFFFu, 0xFF000000u, 0xFF80C040u, 0x80402010u, 0x40404040u,
      0x01010000u, 0x00000000u, 0xC0C00060u, 0x7F7F7F7Fu};  // 45 pixels: the vector loops and their
                                                            // tails
  const uint32_t targets[] = {0xFF000000u, 0xFFFFFFFFu, 0xFF3377BBu, 0x80402000u, 0x00000000u};
  const int params[] = {0, 1, 64, 127, 200, 255};
  const int brights[][3] = {{255, 255, 255}, {128, 0, 255}, {-40, 300, 77}};
  const int modes[] = {0, 1, 2, 3, 4, 10, 11};
  // One row of pixels per (mode, param, bright, transparent); each pixel one (src, dst).
  const int n = 9 * 5;
  std::vector<uint32_t> srcRow, dstRow;
  for (uint32_t s : sources)
    for (uint32_t d : targets) {
      srcRow.push_back(s);
      dstRow.push_back(d);
    }
  int32_t src = Make(n, 1, srcRow);
  int32_t target = Gfx_MakeScreen(n, 1, 1);
  for (int mode : modes)
    for (int p : params)
      for (const auto& br : brights)
        for (int transparent : {1, 0}) {
          Gfx_WritePixels(target, dstRow.data(), n, 1, n);
          Gfx_SetDrawScreen(target);
          Gfx_SetBlendMode(mode, p);
          Gfx_SetBright(br[0], br[1], br[2]);
          Gfx_Draw(0, 0, src, transparent);
          for (int i = 0; i < n; ++i) {
            uint32_t want = Reference(srcRow[i], dstRow[i], mode, p, br, transparent);
            ASSERT_EQ(Hex(Gfx_GetPixel(target, i, 0)), Hex(want))
                << "mode " << mode << " p " << p << " bright " << br[0] << "," << br[1] << ","
                << br[2] << " transparent " << transparent << " src " << Hex(srcRow[i]) << " dst "
                << Hex(dstRow[i]);
          }
        }
}

// Rows long enough for the eight-pixel loops and their tails: a picture faded at every
// parameter in the modes a fade uses, boxes of one colour in every mode and glyph coverage,
// against the same equations.
TEST_F(GfxBlend, LongRowsBoxesAndCoverageMatchTheEquations) {
  const uint32_t targets[] = {0xFF000000u, 0xFFFFFFFFu, 0xFF3377BBu, 0x80402000u,
                              0x00000000u, 0xFF102030u, 0xC0A08060u};
  const int n = 83;
  std::vector<uint32_t> srcRow, dstRow;
  for (int i = 0; i < n; ++i) {
    dstRow.push_back(targets[i % 7]);
    // Mostly opaque, as a captured screen is, with clear and translucent pixels between.
    srcRow.push_back(i % 11 == 0  ? 0u
                     : i % 5 == 0 ? 0x80402010u
                                  : 0xFF000000u | static_cast<uint32_t>(i) * 0x030507u);
  }
  const int32_t src = Make(n, 1, srcRow);
  const int32_t target = Gfx_MakeScreen(n, 1, 1);
  const int white[3] = {255, 255, 255};
  // A box of `colour`, or the picture when `picture`.
  auto check = [&](bool picture, uint32_t colour, int mode, int p, const int br[3],
                   int transparent) {
    const char* what = picture ? "picture" : "box";
    for (int i = 0; i < n; ++i) {
      const uint32_t s = picture ? srcRow[static_cast<size_t>(i)] : colour;
      const uint32_t want = Reference(s, dstRow[static_cast<size_t>(i)], mode, p, br, transparent);
      ASSERT_EQ(Hex(Gfx_GetPixel(target, i, 0)), Hex(want))
          << what << " mode " << mode << " p " << p << " bright " << br[0] << " transparent "
          << transparent << " pixel " << i << " colour " << Hex(colour);
    }
  };
  for (int mode : {1, 2})
    for (int p : {0, 1, 128, 254, 255})
      for (int transparent : {1, 0}) {
        Gfx_WritePixels(target, dstRow.data(), n, 1, n);
        Gfx_SetDrawScreen(target);
        Gfx_SetBlendMode(mode, p);
        Gfx_SetBright(255, 255, 255);
        Gfx_Draw(0, 0, src, transparent);
        check(true, 0, mode, p, white, transparent);
      }
  const int brights[][3] = {{255, 255, 255}, {128, 0, 255}};
  for (uint32_t colour : {Gfx_MakeColor(200, 100, 50), 0x80402010u, 0u, 0xFFFFFFFFu})
    for (int mode : {0, 1, 2, 3, 4, 10, 11})
      for (int p : {0, 77, 255})
        for (const auto& br : brights) {
          Gfx_WritePixels(target, dstRow.data(), n, 1, n);
          Gfx_SetDrawScreen(target);
          Gfx_SetBlendMode(mode, p);
          Gfx_SetBright(br[0], br[1], br[2]);
          Gfx_DrawBox(0, 0, n, 1, colour, 1);
          check(false, colour, mode, p, br, 1);
        }
  // Glyph coverage along the row: the colour scaled by each coverage, then blended; a run of
  // full coverage (the inside of a glyph) among the mixed values.
  std::vector<uint8_t> cover;
  for (int i = 0; i < n; ++i) {
    cover.push_back(i >= 40 && i < 53 ? 255
                    : i % 6 == 0      ? 0
                    : i % 6 == 1      ? 255
                                      : static_cast<uint8_t>(i * 37));
  }
  auto scaled = [](uint32_t c, uint32_t k) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      out |= static_cast<uint32_t>(std::floor(((c >> shift) & 0xFF) * k / 255.0 + 0.5)) << shift;
    }
    return out;
  };
  for (uint32_t colour : {Gfx_MakeColor(200, 100, 50), 0x80402010u, 0xFF000000u})
    for (int mode : {0, 1}) {
      Gfx_WritePixels(target, dstRow.data(), n, 1, n);
      Gfx_SetDrawScreen(target);
      Gfx_SetBlendMode(mode, 200);
      Gfx_SetBright(255, 255, 255);
      Gfx_DrawCoverage(0, 0, cover.data(), n, 1, n, colour);
      for (int i = 0; i < n; ++i) {
        const size_t at = static_cast<size_t>(i);
        const uint32_t want = Reference(scaled(colour, cover[at]), dstRow[at], mode, 200, white, 1);
        ASSERT_EQ(Hex(Gfx_GetPixel(target, i, 0)), Hex(want))
            << "coverage mode " << mode << " pixel " << i << " colour " << Hex(colour);
      }
    }
}

// Every row length from 1 pixel up past the eight-pixel blocks, clipped on both sides, in
// every mode with and without brightness: the vector loops, their tails and the blocks they
// skip (all clear) or take whole (all opaque) against the equations.
TEST_F(GfxBlend, EveryRowLengthAndClipMatchesTheEquations) {
  const uint32_t mixed[] = {0xFFFFFFFFu, 0x00000000u, 0x80402010u, 0xFF80C040u,
                            0x01010000u, 0xFF000000u, 0xC0C00060u, 0x7F7F7F7Fu};
  const uint32_t targets[] = {0xFF3377BBu, 0x00000000u, 0xFFFFFFFFu, 0x80402000u, 0xFF102030u};
  const int brights[][3] = {{255, 255, 255}, {200, 90, 255}};
  constexpr int kClip = 3;  // pixels cut off on each side
  for (int len : {1, 2, 3, 5, 7, 8, 9, 12, 15, 16, 17, 23, 31, 33, 45, 61}) {
    // A clear run and an opaque run of twenty inside longer rows, each holding whole blocks
    // of eight; mixed pixels around them.
    std::vector<uint32_t> srcRow;
    for (int i = 0; i < len + 2 * kClip; ++i) {
      srcRow.push_back(i >= 12 && i < 32   ? 0u
                       : i >= 34 && i < 54 ? 0xFF000000u | static_cast<uint32_t>(i) * 0x050301u
                                           : mixed[(i * 5) % 8]);
    }
    std::vector<uint32_t> dstRow;
    for (int i = 0; i < len; ++i) dstRow.push_back(targets[i % 5]);
    const int32_t src = Make(len + 2 * kClip, 1, srcRow);
    const int32_t target = Gfx_MakeScreen(len, 1, 1);
    for (int mode : {0, 1, 2, 3, 4, 10, 11})
      for (int p : {0, 99, 255})
        for (const auto& br : brights)
          for (int transparent : {1, 0}) {
            Gfx_WritePixels(target, dstRow.data(), len, 1, len);
            Gfx_SetDrawScreen(target);
            Gfx_SetBlendMode(mode, p);
            Gfx_SetBright(br[0], br[1], br[2]);
            Gfx_Draw(-kClip, 0, src, transparent);
            for (int i = 0; i < len; ++i) {
              const size_t at = static_cast<size_t>(i);
              const uint32_t want =
                  Reference(srcRow[at + kClip], dstRow[at], mode, p, br, transparent);
              ASSERT_EQ(Hex(Gfx_GetPixel(target, i, 0)), Hex(want))
                  << "length " << len << " mode " << mode << " p " << p << " bright " << br[0]
                  << " transparent " << transparent << " pixel " << i;
            }
          }
    Gfx_SetDrawScreen(kGfxBackScreen);
    Gfx_DeleteGraph(target);
    Gfx_DeleteGraph(src);
  }
}

TEST_F(GfxBlend, StateIsCheckedAndClamped) {
  EXPECT_EQ(Gfx_SetBlendMode(5, 100), -1);
  int mode, param;
  Gfx_GetBlendMode(&mode, &param);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(param, 255);
  EXPECT_EQ(Gfx_SetBlendMode(1, 400), 0);
  Gfx_GetBlendMode(&mode, &param);
  EXPECT_EQ(param, 255);
  Gfx_SetBlendMode(0, 255);
  Gfx_SetBright(128, 255, 0);
  int32_t white = Fill(1, 1, 0xFFFFFFFFu);
  Gfx_Draw(0, 0, white, 1);
  EXPECT_EQ(Gfx_GetPixel(kGfxBackScreen, 0, 0), 0xFF80FF00u);
}

TEST_F(GfxBlend, ShapesUseTheBlendState) {
  Gfx_SetBlendMode(1, 128);
  Gfx_DrawBox(0, 0, 1, 1, Gfx_MakeColor(200, 100, 0), 1);
  EXPECT_EQ(Gfx_GetPixel(kGfxBackScreen, 0, 0), 0xFF643200u);
  Gfx_SetBlendMode(2, 255);
  Gfx_SetBright(0, 255, 0);
  Gfx_DrawBox(0, 0, 1, 1, Gfx_MakeColor(200, 100, 50), 1);
  EXPECT_EQ(Gfx_GetPixel(kGfxBackScreen, 0, 0), 0xFF649600u);
}

TEST_F(GfxBlend, CoverageDrawingScalesTheColourFirst) {
  // Glyph-style coverage: 0 leaves the pixel, 255 draws fully, 128 half, clipped at edges.
  const uint8_t cover[] = {0, 128, 255, 255, 64, 9};
  Gfx_DrawCoverage(-1, 0, cover, 3, 2, 3, Gfx_MakeColor(200, 100, 0));
  EXPECT_EQ(Gfx_GetPixel(kGfxBackScreen, 0, 0), 0xFF643200u);  // 128: div255(200*128) = 100
  EXPECT_EQ(Gfx_GetPixel(kGfxBackScreen, 1, 0), 0xFFC86400u);
  EXPECT_EQ(Gfx_GetPixel(kGfxBackScreen, 0, 1), 0xFF321900u);  // 64: 50, 25
  EXPECT_EQ(Gfx_GetPixel(kGfxBackScreen, 2, 0), 0xFF000000u);
  // The blend state applies after the coverage: alpha 128 of coverage 255.
  Gfx_SetBlendMode(1, 128);
  const uint8_t full = 255;
  Gfx_DrawCoverage(7, 7, &full, 1, 1, 1, Gfx_MakeColor(200, 100, 0));
  EXPECT_EQ(Gfx_GetPixel(kGfxBackScreen, 7, 7), 0xFF643200u);
}

}  // namespace
}  // namespace gfxtest
