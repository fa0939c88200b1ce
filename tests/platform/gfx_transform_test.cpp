// Stretch, rotation, quadrilaterals and tiles: coverage by pixel centres, nearest and bilinear
// sampling as gfx.h writes them.
#include <cmath>
#include <random>

#include "gfx_fixture.h"
#include "platform/gfx_sampling.h"

namespace gfxtest {
namespace {

constexpr uint32_t kA = 0xFF0000A0u, kB = 0xFF0000B0u, kC = 0xFF0000C0u, kD = 0xFF0000D0u;
constexpr uint32_t kK = 0xFF000000u;  // untouched back screen

class GfxTransform : public GfxTest {
 protected:
  int32_t Quad() { return Make(2, 2, {kA, kB, kC, kD}); }
  static std::vector<uint32_t> Row(int y, int n = 8) {
    std::vector<uint32_t> p = Pixels();
    return std::vector<uint32_t>(p.begin() + y * 8, p.begin() + y * 8 + n);
  }
  using Px = std::vector<uint32_t>;
};

TEST_F(GfxTransform, NearestStretchAndMirror) {
  int32_t g = Quad();
  Gfx_DrawStretched(0, 0, 4, 4, g, 1);
  EXPECT_EQ(Row(0, 5), (Px{kA, kA, kB, kB, kK}));
  EXPECT_EQ(Row(3, 5), (Px{kC, kC, kD, kD, kK}));
  EXPECT_EQ(Row(4, 1), (Px{kK}));
  Gfx_DrawStretched(8, 4, 4, 5, g, 1);  // x2 < x1: mirrored left to right
  EXPECT_EQ(Row(4), (Px{kK, kK, kK, kK, kB, kB, kA, kA}));
  // Fractional corners: centres 0.5 and 1.5 lie in [0.5, 2.5), 2.5 does not; the centre at
  // x = 1 maps exactly onto the source boundary u = 1 and takes the pixel before it.
  int32_t ab = Make(2, 1, {kA, kB});
  Gfx_DrawStretchedF(0.5, 6, 2.5, 7, ab, 1);
  EXPECT_EQ(Row(6, 4), (Px{kA, kA, kK, kK}));
  // Shrinking picks by centres: 4 pixels onto 2.
  int32_t four = Make(4, 1, {kA, kB, kC, kD});
  Gfx_DrawStretched(0, 7, 2, 8, four, 1);
  EXPECT_EQ(Row(7, 3), (Px{kA, kC, kK}));
}

TEST_F(GfxTransform, BilinearStretchWeightsInSteps) {
  int32_t g = Make(2, 1, {0xFF000000u, 0xFFFFFFFFu});
  Gfx_SetDrawFilter(1);
  Gfx_DrawStretched(0, 0, 4, 1, g, 1);
  EXPECT_EQ(Row(0, 4), (Px{0xFF000000u, 0xFF3F3F3Fu, 0xFFBFBFBFu, 0xFFFFFFFFu}));
  // The same through the own sampler of quadrilaterals.
  Gfx_DrawQuadF(0, 1, 4, 1, 4, 2, 0, 2, g, 1);
  EXPECT_EQ(Row(1, 4), (Px{0xFF000000u, 0xFF3F3F3Fu, 0xFFBFBFBFu, 0xFFFFFFFFu}));
}

TEST_F(GfxTransform, RotationTurnsClockwiseAboutTheGivenPoint) {
  int32_t ab = Make(2, 1, {kA, kB});
  // A quarter turn about the graphic's centre (1, 0.5), placed at (2, 2): A on top of B.
  Gfx_DrawRotatedXY(2, 2, 1, 0.5, 1, 1, M_PI / 2, ab, 1);
  EXPECT_EQ(Row(1, 4), (Px{kK, kA, kK, kK}));
  EXPECT_EQ(Row(2, 4), (Px{kK, kB, kK, kK}));
  EXPECT_EQ(Row(3, 4), (Px{kK, kK, kK, kK}));
  // Half a turn about the centre with Gfx_DrawRotatedF: B A.
  Gfx_DrawRotatedF(5, 5.5, 1, M_PI, ab, 1);
  EXPECT_EQ(Row(5), (Px{kK, kK, kK, kK, kB, kA, kK, kK}));
  // Mirror flag without a turn, and a scale of 2 about the point (0, 0).
  Gfx_DrawRotatedXYFast(0, 6, 0, 0, 2, 1, 0, ab, 1, 1, 0);
  EXPECT_EQ(Row(6, 5), (Px{kB, kB, kA, kA, kK}));
  EXPECT_EQ(Gfx_DrawRotatedF(0, 0, 1, 0, -1, 1), -1);
  EXPECT_EQ(Gfx_DrawRotatedXY(0, 0, 0, 0, 0, 1, 0, ab, 1), 0);  // zero scale: nothing
}

TEST_F(GfxTransform, QuadrilateralsMapCornersInOrder) {
  int32_t g = Quad();
  Gfx_DrawQuadF(0, 0, 2, 0, 2, 2, 0, 2, g, 1);  // its own size: a copy
  EXPECT_EQ(Row(0, 3), (Px{kA, kB, kK}));
  EXPECT_EQ(Row(1, 3), (Px{kC, kD, kK}));
  Gfx_DrawQuadF(8, 0, 4, 0, 4, 2, 8, 2, g, 1);  // corners swapped left and right: mirrored
  EXPECT_EQ(Row(0), (Px{kA, kB, kK, kK, kB, kB, kA, kA}));
  // A trapezoid: the narrow top row only covers centres inside it.
  Gfx_DrawQuadF(2, 4, 6, 4, 8, 8, 0, 8, g, 1);
  std::vector<uint32_t> top = Row(4);
  EXPECT_EQ(top[1], kK);
  EXPECT_EQ(top[2], kA);
  EXPECT_EQ(top[5], kB);
  EXPECT_EQ(top[6], kK);
  EXPECT_EQ(Row(7)[0], kC);
  EXPECT_EQ(Row(7)[7], kD);
  EXPECT_EQ(Gfx_DrawQuadF(0, 0, 1, 1, 2, 2, 3, 3, g, 1), 0);  // degenerate: nothing, no crash
}

TEST_F(GfxTransform, TilesRepeatWithOffsetAndScale) {
  int32_t ab = Make(2, 1, {kA, kB});
  Gfx_DrawTiled(0, 0, 5, 1, 0, 0, 1, 0, ab, 1);
  EXPECT_EQ(Row(0, 6), (Px{kA, kB, kA, kB, kA, kK}));
  Gfx_DrawTiled(0, 1, 5, 2, 1, 0, 1, 0, ab, 1);  // grid moved right by one pixel
  EXPECT_EQ(Row(1, 5), (Px{kB, kA, kB, kA, kB}));
  Gfx_DrawTiled(0, 2, 6, 3, 0, 0, 2, 0, ab, 1);
  EXPECT_EQ(Row(2, 6), (Px{kA, kA, kB, kB, kA, kA}));
  // A half turn about the rectangle's centre reverses the pattern of a 4-wide strip.
  int32_t four = Make(4, 1, {kA, kB, kC, kD});
  Gfx_DrawTiled(0, 3, 4, 4, 0, 0, 1, M_PI, four, 1);
  EXPECT_EQ(Row(3, 4), (Px{kD, kC, kB, kA}));
}

TEST_F(GfxTransform, StateAndTransparencyApplyToTransformedDrawing) {
  int32_t clear = Make(1, 1, {0x00000000u});
  Gfx_DrawBox(0, 0, 8, 8, 0xFFFF0000u, 1);
  Gfx_DrawStretched(0, 0, 2, 2, clear, 1);  // nothing shows
  EXPECT_EQ(Gfx_GetPixel(kGfxBackScreen, 1, 1), 0xFFFF0000u);
  Gfx_DrawStretched(0, 0, 2, 2, clear, 0);  // drawn as opaque black
  EXPECT_EQ(Gfx_GetPixel(kGfxBackScreen, 1, 1), 0xFF000000u);
  EXPECT_EQ(Gfx_GetPixel(kGfxBackScreen, 2, 2), 0xFFFF0000u);
  Gfx_SetBlendMode(2, 255);
  Gfx_SetBright(0, 0, 255);
  int32_t white = Make(1, 1, {0xFFFFFFFFu});
  Gfx_DrawRotatedF(4, 4, 2, 0.3, white, 1);
  EXPECT_EQ(Gfx_GetPixel(kGfxBackScreen, 4, 4), 0xFFFF00FFu);
}

TEST_F(GfxTransform, ExtremeGeometryDrawsNothingOrClips) {
  int32_t g = Quad();
  const double inf = INFINITY, nan = NAN, tiny = 1e-320, huge = 1e300;
  Gfx_SetDrawFilter(1);
  Gfx_DrawStretchedF(nan, 0, 4, 4, g, 1);
  Gfx_DrawStretchedF(0, 0, inf, 4, g, 1);
  Gfx_DrawStretchedF(0, 0, tiny, 4, g, 1);
  Gfx_DrawStretchedF(-huge, -huge, huge, huge, g, 1);
  Gfx_DrawStretched(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, g, 0);
  Gfx_DrawRotatedXY(0, 0, 0, 0, tiny, tiny, 1, g, 1);
  Gfx_DrawRotatedXY(4, 4, 1, 1, huge, huge, nan, g, 1);
  Gfx_DrawRotatedF(4, 4, huge, 0.5, g, 1);
  Gfx_DrawQuadF(0, 0, huge, 0, huge, huge, nan, huge, g, 1);
  Gfx_DrawQuadF(0, 0, 8, 0, 8, 8, 0, 8, g, 1);
  Gfx_DrawTiled(-huge, 0, huge, 8, huge, -huge, tiny, 1, g, 1);
  Gfx_DrawTiled(0, 0, 8, 8, 0, 0, 0, 0, g, 1);
  // The one sane quad covers the screen with the four cells.
  EXPECT_EQ(Row(0)[0], kA);
  EXPECT_EQ(Row(7)[7], kD);
}

// The own nearest sampler, and bilinear bands of rows through pixman, against pixman's
// composite of the same matrix run by run: turned, scaled, mirrored, stretched to fractional
// corners and tiled draws of a graphic with clear and translucent pixels, clipped at every
// edge, both transparent flags, in two blend states; and geometry too large for 16.16, which
// stays with pixman.
TEST_F(GfxTransform, SamplingDrawsWhatPixmanDrawsRunByRun) {
  constexpr int kW = 61, kH = 47;
  std::vector<uint32_t> pixels;
  for (int i = 0; i < 13 * 9; ++i) {
    const auto k = static_cast<uint32_t>(i);
    pixels.push_back(i % 7 == 0 ? 0u : i % 5 == 0 ? 0x80402010u + k : 0xFF000000u | k * 0x020305u);
  }
  const int32_t g = Make(13, 9, pixels);
  const int32_t screens[2] = {Gfx_MakeScreen(kW, kH, 1), Gfx_MakeScreen(kW, kH, 1)};
  std::mt19937 random(21);
  auto real = [&](double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(random);
  };
  for (int round = 0; round < 400; ++round) {
    const int kind = round % 4;
    const int transparent = round / 4 % 2;
    const bool blended = round / 8 % 2 == 1;
    const int filter = round / 16 % 2;
    const double x = real(-20, kW + 20), y = real(-20, kH + 20), angle = real(-7, 7);
    const double xs = real(-4, 4), ys = kind == 0 ? xs : real(-4, 4);
    const bool huge = round % 50 == 49;  // past 16.16 in the graphic's coordinates
    const double cx = real(0, 13), cy = real(0, 9);
    const double tile[6] = {real(-5, 20),     real(-5, 20),  real(30, kW + 5),
                            real(20, kH + 5), real(-30, 30), real(-30, 30)};
    for (int side = 0; side < 2; ++side) {
      gfx::SampleThroughPixman() = side == 0;
      Gfx_SetDrawScreen(screens[side]);
      Gfx_SetBlendMode(0, 255);
      Gfx_SetBright(255, 255, 255);
      Gfx_SetDrawFilter(filter);
      Gfx_DrawBox(0, 0, kW, kH, 0xFF203040u, 1);
      Gfx_SetBlendMode(blended ? 1 : 0, blended ? 150 : 255);
      if (blended) Gfx_SetBright(200, 255, 90);
      if (kind == 0) {
        Gfx_DrawRotatedXY(x, y, 6.5, 4, huge ? 1e-6 : xs, huge ? 1e-6 : ys, angle, g, transparent,
                          round % 3 == 0, round % 5 == 0);
      } else if (kind == 1) {
        Gfx_DrawRotatedXY(x, y, cx, cy, xs, ys, angle, g, transparent, 0, 0);
      } else if (kind == 2 && round % 16 < 8) {
        // Whole multiples of the size from half a pixel: samples fall on pixel edges.
        const double left = std::floor(x) + 0.5, top = std::floor(y) + 0.5;
        const int kx = round % 3 - 1 == 0 ? 2 : round % 3 - 1, ky = round % 5 < 2 ? -1 : 3;
        Gfx_DrawStretchedF(left, top, left + 13 * kx, top + 9 * ky, g, transparent);
      } else if (kind == 2) {
        Gfx_DrawStretchedF(x, y, x + xs * 15, y + ys * 11, g, transparent);
      } else {
        Gfx_DrawTiled(tile[0], tile[1], tile[2], tile[3], tile[4], tile[5],
                      huge ? 1e-7 : std::fabs(xs) + 0.1, round % 8 < 4 ? 0.0 : angle, g,
                      transparent);
      }
    }
    gfx::SampleThroughPixman() = false;
    const std::vector<uint32_t> want = Pixels(screens[0]), got = Pixels(screens[1]);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(Hex(got[i]), Hex(want[i])) << "round " << round << " kind " << kind << " filter "
                                           << filter << " pixel " << i % kW << "," << i / kW;
    }
  }
  Gfx_SetDrawScreen(kGfxBackScreen);
  Gfx_SetDrawFilter(0);
}

}  // namespace
}  // namespace gfxtest
