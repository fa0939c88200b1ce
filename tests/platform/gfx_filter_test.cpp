// Filters and drawing through a rule graphic, against the maths of gfx.h.
#include <climits>
#include <cmath>
#include <fstream>

#include "gfx_fixture.h"

namespace gfxtest {
namespace {

using GfxFilter = GfxTest;
using Px = std::vector<uint32_t>;

TEST_F(GfxFilter, InvertWorksOnStraightColour) {
  int32_t g = Make(3, 1, {0xFF102030u, 0x80402010u, 0x00000000u});
  EXPECT_EQ(Gfx_ApplyFilter(g, kGfxFilterInvert), 0);
  EXPECT_EQ(Pixels(g), (Px{0xFFEFDFCFu, 0x80406070u, 0x00000000u}));
  EXPECT_EQ(Gfx_ApplyFilter(g, 99), -1);
  EXPECT_EQ(Gfx_ApplyFilter(-1, kGfxFilterInvert), -1);
}

TEST_F(GfxFilter, LevelsWithGamma) {
  int32_t g = Make(4, 1, {0xFF404040u, 0xFF808080u, 0xFFC8C8C8u, 0xFF000000u});
  Gfx_ApplyFilter(g, kGfxFilterLevels, 64, 192, 100, 0, 255);
  EXPECT_EQ(Pixels(g), (Px{0xFF000000u, 0xFF808080u, 0xFFFFFFFFu, 0xFF000000u}));
  int32_t h = Make(2, 1, {0xFF808080u, 0xFF000000u});
  // t = 128 / 255, t^(1/2) * 255 = 180.7; the output range lifts black to 20.
  Gfx_ApplyFilter(h, kGfxFilterLevels, 0, 255, 200, 20, 255);
  uint32_t want = static_cast<uint32_t>(std::lround(20 + std::sqrt(128.0 / 255) * 235));
  EXPECT_EQ(Pixels(h), (Px{0xFF000000u | want * 0x010101u, 0xFF141414u}));
  // Levels at the ends of int: their differences do not fit an int. The input range spans
  // 2^32 - 1 around 0, so each channel moves by less than one level.
  int32_t wide = Make(2, 1, {0xFF000000u, 0xFFFFFFFFu});
  EXPECT_EQ(Gfx_ApplyFilter(wide, kGfxFilterLevels, INT_MIN, INT_MAX, 100, INT_MIN, INT_MAX), 0);
  EXPECT_EQ(Pixels(wide), (Px{0xFF000000u, 0xFFFFFFFFu}));
}

TEST_F(GfxFilter, HueSaturationBrightness) {
  int32_t g = Make(1, 1, {0xFFFF0000u});
  Gfx_ApplyFilter(g, kGfxFilterHsb, 0, 120, 0, 0);  // red turned by 120 degrees: green
  EXPECT_EQ(Pixels(g), (Px{0xFF00FF00u}));
  Gfx_ApplyFilter(g, kGfxFilterHsb, 1, 240, 0, 0);  // hue set to 240: blue
  EXPECT_EQ(Pixels(g), (Px{0xFF0000FFu}));
  Gfx_ApplyFilter(g, kGfxFilterHsb, 0, -180, -255, 0);  // no saturation: grey of L = 0.5
  EXPECT_EQ(Pixels(g), (Px{0xFF808080u}));
  Gfx_ApplyFilter(g, kGfxFilterHsb, 0, 0, 0, 255);
  EXPECT_EQ(Pixels(g), (Px{0xFFFFFFFFu}));
  Gfx_ApplyFilter(g, kGfxFilterHsb, 0, 0, 0, -128);  // 255 * 127 / 255
  EXPECT_EQ(Pixels(g), (Px{0xFF7F7F7Fu}));
}

TEST_F(GfxFilter, GaussianKernelFromWidthAndStrength) {
  std::vector<uint32_t> impulse(9, 0xFF000000u);
  impulse[4] = 0xFFFFFFFFu;
  int32_t g = Make(9, 1, impulse);
  Gfx_ApplyFilter(g, kGfxFilterGauss, 8, 100);  // sigma 1, taps -4..4
  double w[9], sum = 0;
  for (int i = -4; i <= 4; ++i) sum += w[i + 4] = std::exp(-i * i / 2.0);
  long k[9], total = 0;
  for (int i = 0; i < 9; ++i) total += k[i] = std::lround(w[i] / sum * 65536);
  k[4] += 65536 - total;
  std::vector<uint32_t> got = Pixels(g);
  for (int x = 0; x < 9; ++x) {
    uint32_t v = static_cast<uint32_t>((k[8 - x] * 255 + 32768) >> 16);
    EXPECT_EQ(Hex(got[x]), Hex(0xFF000000u | v * 0x010101u)) << x;
  }
  // A flat image stays flat; strength 0 changes nothing.
  int32_t flat = Fill(5, 5, 0x80402010u);
  Gfx_ApplyFilter(flat, kGfxFilterGauss, 32, 1600);
  EXPECT_EQ(Pixels(flat), Px(25, 0x80402010u));
  int32_t same = Make(2, 1, {0xFFFFFFFFu, 0xFF000000u});
  Gfx_ApplyFilter(same, kGfxFilterGauss, 16, 0);
  EXPECT_EQ(Pixels(same), (Px{0xFFFFFFFFu, 0xFF000000u}));
}

TEST_F(GfxFilter, FiltersWorkOnAViewOnly) {
  int32_t g = Fill(3, 1, 0xFF000000u);
  int32_t mid = Gfx_CreateSubGraph(1, 0, 1, 1, g);
  Gfx_ApplyFilter(mid, kGfxFilterInvert);
  EXPECT_EQ(Pixels(g), (Px{0xFF000000u, 0xFFFFFFFFu, 0xFF000000u}));
}

TEST_F(GfxFilter, DrawThroughRuleRamp) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick missing";
  std::string file = (Dir() / "rule.png").string();
  // A horizontal ramp 0, 85, 170, 255, coloured: the rule keeps its grey level.
  ASSERT_TRUE(Shell("convert -size 1x4 gradient:black-white -rotate -90 " + file));
  int32_t rule = Gfx_LoadRuleGraph(file);
  ASSERT_GT(rule, 0);
  EXPECT_EQ(Pixels(rule), (Px{0xFF000000u, 0xFF555555u, 0xFFAAAAAAu, 0xFFFFFFFFu}));
  int32_t white = Fill(4, 1, 0xFFFFFFFFu);
  Gfx_SetBlendMode(1, 255);
  Gfx_DrawThroughRule(0, 0, white, rule, 0, 64);  // border 0: all of it
  EXPECT_EQ(Pixels(), [] {
    Px p(64, 0xFF000000u);
    for (int i = 0; i < 4; ++i) p[i] = 0xFFFFFFFFu;
    return p;
  }());
  Gfx_ClearScreen();
  Gfx_DrawThroughRule(0, 0, white, rule, 255, 64);  // border 255: none of it
  EXPECT_EQ(Pixels(), Px(64, 0xFF000000u));
  // Range 255 at border 128: k = v - 1, clamped.
  Gfx_DrawThroughRule(0, 1, white, rule, 128, 255);
  std::vector<uint32_t> row = Pixels();
  EXPECT_EQ(Px(row.begin() + 8, row.begin() + 12),
            (Px{0xFF000000u, 0xFF545454u, 0xFFA9A9A9u, 0xFFFEFEFEu}));
  // A rule of another size is stretched over the graphic.
  int32_t wide = Fill(8, 1, 0xFFFFFFFFu);
  Gfx_DrawThroughRule(0, 2, wide, rule, 128, 255);
  row = Pixels();
  EXPECT_EQ(row[16 + 1], 0xFF000000u);
  EXPECT_EQ(row[16 + 2], 0xFF545454u);
  EXPECT_EQ(row[16 + 7], 0xFFFEFEFEu);
  EXPECT_EQ(Gfx_LoadRuleGraph((Dir() / "none.png").string()), -1);
}

}  // namespace
}  // namespace gfxtest
