// The hue-saturation-brightness filter and the Gaussian checked two ways: against the
// formulas of gfx.h worked out plainly here (textbook HSL in doubles; the Gaussian's integer
// sums tap by tap with clamped edges), and the eight-pixel loop against the one-pixel loop on
// the same pixels (a one-pixel-wide image never reaches the wide loop).
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "gfx_fixture.h"

namespace gfxtest {
namespace gfx_filter_exact_test {

using Px = std::vector<uint32_t>;

// Colours from a grid that holds the edge values, then pseudo-random ones; some pixels are
// half transparent or clear, so the wide loop's groups also meet colours it hands on.
Px Colours() {
  const int grid[] = {0, 1, 2, 17, 63, 64, 127, 128, 129, 191, 200, 254, 255};
  Px out;
  for (int r : grid)
    for (int g : grid)
      for (int b : grid) out.push_back(0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | b);
  uint32_t seed = 12345;
  for (int i = 0; i < 6000; ++i) {
    seed = seed * 1664525u + 1013904223u;
    out.push_back(0xFF000000u | seed >> 8);
  }
  for (size_t i = 0; i < out.size(); i += 29) {
    const uint32_t a = i % 3 == 0 ? 0 : 0x80;
    uint32_t p = a << 24;
    for (int shift = 0; shift < 24; shift += 8) p |= ((out[i] >> shift & 0xFF) * a / 255) << shift;
    out[i] = p;
  }
  return out;
}

// Textbook HSL in doubles on one straight colour. `tie` is set when a channel's value before
// rounding lies on a half, where the doubles may land on either side.
std::array<int, 3> HsbReference(const std::array<int, 3>& in, int mode, int hue, int saturation,
                                int brightness, bool& tie) {
  const double r = in[0] / 255.0, g = in[1] / 255.0, bl = in[2] / 255.0;
  const double mx = std::max({r, g, bl}), mn = std::min({r, g, bl});
  const double l = (mx + mn) / 2;
  double s = 0, h = 0;
  if (mx != mn) {
    const double d = mx - mn;
    s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
    h = mx == r ? (g - bl) / d + (g < bl ? 6 : 0) : mx == g ? (bl - r) / d + 2 : (r - g) / d + 4;
    h *= 60;
  }
  const double turn = static_cast<double>((int64_t{hue} % 360 + 360) % 360);
  h = std::fmod(mode == 1 ? turn : h + turn, 360);
  s = std::clamp(s * (255.0 + std::clamp(saturation, -255, 255)) / 255.0, 0.0, 1.0);
  const double q = l < 0.5 ? l * (1 + s) : l + s - l * s, p = 2 * l - q;
  const auto channel = [&](double t) {
    t = t < 0 ? t + 1 : t > 1 ? t - 1 : t;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
  };
  const int b = std::clamp(brightness, -255, 255);
  std::array<int, 3> out{};
  for (int i = 0; i < 3; ++i) {
    const double v = channel(h / 360 + (1 - i) / 3.0) * 255;
    if (std::abs(v - std::floor(v) - 0.5) < 1e-7) tie = true;
    int x = static_cast<int>(std::lround(v));
    if (b > 0) x += static_cast<int>(std::lround((255 - x) * b / 255.0));
    if (b < 0) x = static_cast<int>(std::lround(x * (255 + b) / 255.0));
    out[static_cast<size_t>(i)] = x;
  }
  return out;
}

uint32_t HsbReferencePixel(uint32_t px, int mode, int hue, int saturation, int brightness,
                           bool& tie) {
  const uint32_t a = px >> 24;
  if (a == 0) return px;
  std::array<int, 3> c{};
  for (int i = 0; i < 3; ++i) {
    const uint32_t pc = (px >> (16 - 8 * i)) & 0xFF;
    c[static_cast<size_t>(i)] = static_cast<int>(std::min<uint32_t>(255, (pc * 255 + a / 2) / a));
  }
  c = HsbReference(c, mode, hue, saturation, brightness, tie);
  uint32_t out = a << 24;
  for (int i = 0; i < 3; ++i) {
    const auto s = static_cast<uint32_t>(c[static_cast<size_t>(i)]);
    out |= (a == 255 ? s : (s * a + 128 + ((s * a + 128) >> 8)) >> 8) << (16 - 8 * i);
  }
  return out;
}

int WorstChannel(uint32_t x, uint32_t y) {
  int worst = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    worst = std::max(
        worst, std::abs(static_cast<int>(x >> shift & 0xFF) - static_cast<int>(y >> shift & 0xFF)));
  }
  return worst;
}

using GfxFilterExact = GfxTest;

TEST_F(GfxFilterExact, HsbIsTheRoundedFormulaInBothLoops) {
  struct Case {
    int mode, hue, saturation, brightness;
  };
  const Case cases[] = {
      {0, 120, 0, 0},  {0, 45, 0, 0},           {0, -73, 0, 0},       {1, 200, 0, 0},
      {1, -30, 60, 0}, {0, 30, 100, 0},         {0, 0, 255, 0},       {0, 10, -128, 0},
      {0, 0, -255, 0}, {0, 200, 40, 90},        {0, -100, -30, -120}, {0, 0, 0, 255},
      {7, 45, 0, 0},   {0, INT_MAX, 300, -300}, {0, 720, 0, 1},
  };
  const Px colours = Colours();
  const int wide = 61;  // not a multiple of eight: the wide loop and the tail both run
  const int rows = static_cast<int>(colours.size()) / wide;
  const Px in(colours.begin(), colours.begin() + wide * rows);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " hue " << c.hue << " sat "
                                      << c.saturation << " bright " << c.brightness);
    const int32_t block = Make(wide, rows, in);
    const int32_t column = Make(1, wide * rows, in);
    ASSERT_EQ(Gfx_ApplyFilter(block, kGfxFilterHsb, c.mode, c.hue, c.saturation, c.brightness), 0);
    ASSERT_EQ(Gfx_ApplyFilter(column, kGfxFilterHsb, c.mode, c.hue, c.saturation, c.brightness), 0);
    const Px got = Pixels(block);
    ASSERT_EQ(got, Pixels(column)) << "the wide loop and the one-pixel loop differ";
    int failures = 0;
    for (size_t i = 0; i < in.size() && failures < 5; ++i) {
      bool tie = false;
      const uint32_t want =
          HsbReferencePixel(in[i], c.mode, c.hue, c.saturation, c.brightness, tie);
      const int off = WorstChannel(got[i], want);
      if (off > (tie ? 1 : 0)) {
        ++failures;
        ADD_FAILURE() << Hex(in[i]) << " gave " << Hex(got[i]) << ", the formula " << Hex(want);
      }
    }
    Gfx_DeleteGraph(block);
    Gfx_DeleteGraph(column);
  }
}

TEST_F(GfxFilterExact, HsbIdentityLeavesEveryPixel) {
  const Px colours = Colours();
  const int32_t g = Make(static_cast<int>(colours.size()), 1, colours);
  for (int hue : {0, 360, -720}) Gfx_ApplyFilter(g, kGfxFilterHsb, 0, hue, 0, 0);
  EXPECT_EQ(Pixels(g), colours);
}

// Rows then columns, each tap clamped to the edge, sums (k x channel + 32768) >> 16.
Px GaussReference(const Px& in, int w, int h, int width, int strength) {
  const int r = std::max(1, width / 2);
  const double sigma = strength / 100.0;
  std::vector<double> wd(static_cast<size_t>(2 * r + 1));
  double sum = 0;
  for (int i = -r; i <= r; ++i)
    sum += wd[static_cast<size_t>(i + r)] = std::exp(-double(i) * i / (2 * sigma * sigma));
  std::vector<int64_t> k(wd.size());
  int64_t total = 0;
  for (size_t i = 0; i < wd.size(); ++i) total += k[i] = std::llround(wd[i] / sum * 65536);
  k[static_cast<size_t>(r)] += 65536 - total;
  const auto pass = [&](const Px& src, bool alongRows) {
    Px out(src.size());
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        uint32_t p = 0;
        for (int shift = 0; shift < 32; shift += 8) {
          int64_t acc = 32768;
          for (int j = -r; j <= r; ++j) {
            const int sx = alongRows ? std::clamp(x + j, 0, w - 1) : x;
            const int sy = alongRows ? y : std::clamp(y + j, 0, h - 1);
            acc += k[static_cast<size_t>(j + r)] *
                   (src[static_cast<size_t>(sy) * w + sx] >> shift & 0xFF);
          }
          p |= static_cast<uint32_t>(std::min<int64_t>(255, acc >> 16)) << shift;
        }
        out[static_cast<size_t>(y) * w + x] = p;
      }
    }
    return out;
  };
  return pass(pass(in, true), false);
}

TEST_F(GfxFilterExact, GaussianIsTheIntegerFormulaAtEverySizeAndWidth) {
  const Px colours = Colours();
  struct Size {
    int w, h;
  };
  // Wide and narrow (blocks of sixteen and eight pixels, and a tail), fewer rows than taps,
  // one row, one column.
  for (const Size s : {Size{37, 23}, Size{59, 21}, Size{8, 3}, Size{70, 1}, Size{1, 40}}) {
    const Px in(colours.begin() + 100, colours.begin() + 100 + s.w * s.h);
    for (const auto& [width, strength] :
         std::vector<std::pair<int, int>>{{8, 100}, {8, 600}, {16, 250}, {16, 1200}, {32, 3360}}) {
      const int32_t g = Make(s.w, s.h, in);
      ASSERT_EQ(Gfx_ApplyFilter(g, kGfxFilterGauss, width, strength), 0);
      EXPECT_EQ(Pixels(g), GaussReference(in, s.w, s.h, width, strength))
          << s.w << "x" << s.h << " width " << width << " strength " << strength;
      Gfx_DeleteGraph(g);
    }
  }
}

TEST_F(GfxFilterExact, GaussianWithoutEffectOrOfAbsurdWidth) {
  const Px colours = Colours();
  const Px in(colours.begin(), colours.begin() + 40 * 10);
  // Sigma 0.1: the whole weight sits on the centre.
  const int32_t g = Make(40, 10, in);
  Gfx_ApplyFilter(g, kGfxFilterGauss, 16, 10);
  EXPECT_EQ(Pixels(g), in);
  // A width from a damaged save is bounded; a flat image stays flat.
  const int32_t flat = Fill(20, 12, 0xC0604020u);
  EXPECT_EQ(Gfx_ApplyFilter(flat, kGfxFilterGauss, INT_MAX, INT_MAX), 0);
  EXPECT_EQ(Pixels(flat), Px(20 * 12, 0xC0604020u));
}

}  // namespace gfx_filter_exact_test
}  // namespace gfxtest
