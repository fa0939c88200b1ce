#include "platform/mask.h"

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "gfx_fixture.h"
#include "platform/gfx_image_io.h"
#include "platform/sys.h"

namespace mask_test {

using gfxtest::GfxTest;
using Px = std::vector<uint32_t>;

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

class MaskTest : public GfxTest {
 protected:
  void TearDown() override {
    Mask_DeleteScreen();
    Mask_DeleteAll();
    GfxTest::TearDown();
  }
  // Writes a PNG of w x h premultiplied pixels and loads it as a mask image.
  int32_t LoadMask(const std::string& name, int w, int h, const Px& argb) {
    const std::string path = (Dir() / name).string();
    EXPECT_TRUE(Gfx_WritePng(path, argb.data(), w, h, w));
    return Mask_Load(path);
  }
  static std::vector<uint8_t> Plane() {
    std::vector<uint8_t> bits;
    Mask_ReadPlane(bits, nullptr, nullptr);
    return bits;
  }
};

// Every way of drawing is held back by the plane, on the back screen and on a made screen
// alike: where the plane's left half holds 1 the target keeps its pixels, and the right half
// comes out exactly as it does without a mask.
TEST_F(MaskTest, EveryPrimitiveIsHeldBackWhereThePlaneHoldsOne) {
  const int32_t white = Fill(8, 8, kWhite);
  const int32_t small = Fill(4, 4, 0xFF4080C0u);
  const std::string rulePath = (Dir() / "rule.png").string();
  const Px grey(64, 0xFF808080u);
  ASSERT_TRUE(Gfx_WritePng(rulePath, grey.data(), 8, 8, 8));
  const int32_t rule = Gfx_LoadRuleGraph(rulePath);
  ASSERT_GT(rule, 0);
  const std::vector<uint8_t> coverage(64, 200);
  const struct {
    const char* name;
    std::function<void()> draw;
  } cases[] = {
      {"plain", [&] { Gfx_Draw(0, 0, white, 1); }},
      {"part", [&] { Gfx_DrawRect(0, 0, 0, 0, 8, 8, white, 0, 1, 0); }},
      {"stretched", [&] { Gfx_DrawStretched(0, 0, 8, 8, small, 1); }},
      {"rotated", [&] { Gfx_DrawRotatedF(4, 4, 3.0, 0.4, small, 1); }},
      {"quad", [&] { Gfx_DrawQuadF(0, 0, 8, 1, 7, 8, 0, 7, small, 1); }},
      {"tiled", [&] { Gfx_DrawTiled(0, 0, 8, 8, 1, 1, 1.0, 0.3, small, 1); }},
      {"box", [&] { Gfx_DrawBox(0, 0, 8, 8, 0xFFFF0000u, 1); }},
      {"line", [&] { Gfx_DrawLine(0, 3, 8, 5, 0xFF00FF00u, 3); }},
      {"oval", [&] { Gfx_DrawOval(4, 4, 4, 3, 0xFF0000FFu, 1); }},
      {"triangle", [&] { Gfx_DrawTriangle(0, 0, 8, 0, 4, 8, 0xFFFFFF00u, 1); }},
      {"rule", [&] { Gfx_DrawThroughRule(0, 0, white, rule, 64, 128); }},
      {"glyphs", [&] { Gfx_DrawCoverage(0, 0, coverage.data(), 8, 8, 8, 0xFFFFFFFFu); }},
      {"alpha blend",
       [&] {
         Gfx_SetBlendMode(1, 128);
         Gfx_Draw(0, 0, white, 1);
       }},
      {"add with brightness",
       [&] {
         Gfx_SetBlendMode(2, 255);
         Gfx_SetBright(200, 100, 50);
         Gfx_DrawBox(0, 0, 8, 8, 0xFF808080u, 1);
       }},
  };
  ASSERT_EQ(Mask_CreateScreen(), 0);
  const int32_t half = LoadMask("half.png", 4, 8, Px(32, kWhite));
  ASSERT_GT(half, 0);
  ASSERT_EQ(Mask_Draw(0, 0, half, 1), 0);
  const int32_t screen = Gfx_MakeScreen(8, 8, 0);
  for (const int32_t target : {kGfxBackScreen, screen}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (target == screen ? " on a made screen" : ""));
      auto run = [&](bool masked) {
        Gfx_SetDrawScreen(target);
        Gfx_ClearScreen();
        Gfx_SetBlendMode(0, 255);
        Gfx_SetBright(255, 255, 255);
        Mask_SetEnabled(masked ? 1 : 0);
        c.draw();
        Mask_SetEnabled(0);
        return Pixels(target);
      };
      const Px plain = run(false);
      const Px masked = run(true);
      bool leftDrawn = false;
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
          const size_t i = static_cast<size_t>(y * 8 + x);
          if (x < 4) {
            leftDrawn = leftDrawn || plain[i] != kBlack;
            EXPECT_EQ(masked[i], kBlack) << x << "," << y;
          } else {
            EXPECT_EQ(masked[i], plain[i]) << x << "," << y;
          }
        }
      }
      EXPECT_TRUE(leftDrawn);  // the case reaches the masked half at all
    }
  }
}

TEST_F(MaskTest, ImagesStampByGreyLevelWithAndOrClipped) {
  EXPECT_EQ(Mask_FillScreen(1), -1);  // no plane yet
  ASSERT_EQ(Mask_CreateScreen(), 0);
  EXPECT_EQ(Plane(), std::vector<uint8_t>(64, 0));
  // Grey 127 and 128 of the threshold, a half-transparent white (its straight colour is
  // white), black, and a transparent pixel.
  const int32_t m =
      LoadMask("m.png", 5, 1, {0xFF7F7F7Fu, 0xFF808080u, 0x80808080u, kBlack, 0x00000000u});
  ASSERT_GT(m, 0);
  int w = 0, h = 0;
  EXPECT_EQ(Mask_GetSize(&w, &h, m), 0);
  EXPECT_EQ(w, 5);
  EXPECT_EQ(h, 1);
  ASSERT_EQ(Mask_Draw(-1, 0, m, 1), 0);  // clipped on the left: pixels 1..4 at x 0..3
  const std::vector<uint8_t> stamped = Plane();
  EXPECT_EQ(std::vector<uint8_t>(stamped.begin(), stamped.begin() + 8),
            (std::vector<uint8_t>{1, 1, 0, 0, 0, 0, 0, 0}));
  ASSERT_EQ(Mask_FillScreen(7), 0);     // any value but 0 fills with 1
  ASSERT_EQ(Mask_Draw(5, 7, m, 0), 0);  // AND, clipped on the right
  std::vector<uint8_t> expect(64, 1);
  expect[7 * 8 + 5] = 0;
  expect[7 * 8 + 6] = 1;
  expect[7 * 8 + 7] = 1;
  EXPECT_EQ(Plane(), expect);
  // Far outside, bad modes and handles: nothing changes, nothing is touched.
  for (int x : {INT_MIN, INT_MAX, -5, 8}) EXPECT_EQ(Mask_Draw(x, INT_MIN, m, 1), 0);
  EXPECT_EQ(Mask_Draw(0, 0, m, 2), -1);
  EXPECT_EQ(Mask_Draw(0, 0, -1, 0), -1);
  EXPECT_EQ(Plane(), expect);
}

TEST_F(MaskTest, HandlesAndThePlaneLifecycle) {
  const int32_t a = LoadMask("a.png", 1, 1, {kWhite});
  const int32_t b = LoadMask("b.png", 1, 1, {kWhite});
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  EXPECT_EQ(Mask_Load((Dir() / "missing.png").string()), -1);
  EXPECT_EQ(Sys_CloseHandle(a), 0);
  EXPECT_EQ(Mask_GetSize(nullptr, nullptr, a), -1);
  EXPECT_EQ(Mask_GetSize(nullptr, nullptr, b), 0);
  Mask_DeleteAll();
  EXPECT_EQ(Mask_GetSize(nullptr, nullptr, b), -1);
  EXPECT_EQ(Sys_CloseHandle(b), -1);

  // A new screen mode drops the plane and switches masking off.
  ASSERT_EQ(Mask_CreateScreen(), 0);
  Mask_SetEnabled(1);
  EXPECT_TRUE(Mask_GetEnabled());
  ASSERT_EQ(Gfx_SetGraphMode(4, 2, 32, 60), 0);
  std::vector<uint8_t> bits;
  EXPECT_FALSE(Mask_ReadPlane(bits, nullptr, nullptr));
  EXPECT_FALSE(Mask_GetEnabled());
  ASSERT_EQ(Mask_CreateScreen(), 0);
  int w = 0, h = 0;
  ASSERT_TRUE(Mask_ReadPlane(bits, &w, &h));
  EXPECT_EQ(w * h, 8);
  // A full plane while enabled keeps out everything; deleting it lets drawing through.
  Mask_FillScreen(1);
  Mask_SetEnabled(1);
  Gfx_DrawBox(0, 0, 4, 2, kWhite, 1);
  EXPECT_EQ(Pixels(), Px(8, kBlack));
  Mask_DeleteScreen();
  Gfx_DrawBox(0, 0, 4, 2, kWhite, 1);
  EXPECT_EQ(Pixels(), Px(8, kWhite));
}

// On a screen wide enough that the plane's rows are summed up by blocks of several pixels,
// spans of every length and alignment keep out exactly the plane's 1s: single 1s on block
// edges and in the last column, a row cleared by AND stamps after a fill, and clear rows.
TEST_F(MaskTest, SpansAtEveryAlignmentKeepOutExactlyThePlanesOnes) {
  constexpr int kW = 300, kH = 4;
  ASSERT_EQ(Gfx_SetGraphMode(kW, kH, 32, 60), 0);
  ASSERT_EQ(Mask_CreateScreen(), 0);
  const int32_t dot = LoadMask("dot.png", 1, 1, {kWhite});
  const int32_t hole = LoadMask("hole.png", 3, 1, {kBlack, kBlack, kBlack});
  ASSERT_GT(dot, 0);
  ASSERT_GT(hole, 0);
  for (int x : {0, 7, 8, 15, 16, 150, 298, 299}) ASSERT_EQ(Mask_Draw(x, 1, dot, 1), 0);
  const int32_t full = LoadMask("full.png", kW, 1, Px(kW, kWhite));
  ASSERT_EQ(Mask_Draw(0, 2, full, 1), 0);
  for (int x : {0, 100, 297}) ASSERT_EQ(Mask_Draw(x, 2, hole, 0), 0);
  const std::vector<uint8_t> plane = Plane();
  const int32_t wide = Fill(kW, kH, 0xFF204060u);
  const int32_t small = Fill(3, kH, 0xFF6080A0u);
  const struct {
    const char* name;
    std::function<void()> draw;
  } cases[] = {
      {"box", [&] { Gfx_DrawBox(0, 0, kW, kH, 0xFFC08040u, 1); }},
      {"whole rows", [&] { Gfx_Draw(0, 0, wide, 1); }},
      {"short spans",
       [&] {
         for (int x = -2; x < kW; x += 4) Gfx_Draw(x, 0, small, 1);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Gfx_ClearScreen();
    Mask_SetEnabled(0);
    c.draw();
    const Px plain = Pixels();
    Gfx_ClearScreen();
    Mask_SetEnabled(1);
    c.draw();
    Mask_SetEnabled(0);
    const Px masked = Pixels();
    for (size_t i = 0; i < plane.size(); ++i) {
      EXPECT_EQ(masked[i], plane[i] != 0 ? kBlack : plain[i]) << i % kW << "," << i / kW;
    }
  }
}

}  // namespace mask_test
