// The colour filters against ImageMagick's own blur, modulate and level on the same opaque
// image: every channel of every pixel within 1.
#include <cstdlib>
#include <string>

#include "gfx_fixture.h"
#include "platform/gfx_image_io.h"

namespace gfxtest {
namespace gfx_filter_magick_test {

class GfxFilterMagick : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick missing";
    input_ = (Dir() / "in.png").string();
    // A vertical ramp from red to blue with a green block: smooth runs and sharp edges.
    ASSERT_TRUE(
        Shell("convert -size 24x16 gradient:red-blue -fill '#30C050' -draw "
              "'rectangle 8,4 15,11' -depth 8 PNG24:" +
              input_));
  }
  // Our filter on the input against ImageMagick's `operation` on it.
  void Compare(const std::string& operation, int type, int a, int b = 0, int c = 0, int d = 0,
               int e = 0) {
    const std::string output = (Dir() / "out.png").string();
    ASSERT_TRUE(Shell("convert " + input_ + " " + operation + " -depth 8 PNG24:" + output));
    const int32_t ours = Gfx_Load(input_, 0);
    const int32_t theirs = Gfx_Load(output, 0);
    ASSERT_GT(ours, 0);
    ASSERT_GT(theirs, 0);
    ASSERT_EQ(Gfx_ApplyFilter(ours, type, a, b, c, d, e), 0);
    const std::vector<uint32_t> got = Pixels(ours), want = Pixels(theirs);
    ASSERT_EQ(got.size(), want.size());
    int worst = 0;
    for (size_t i = 0; i < got.size(); ++i) {
      for (int shift : {0, 8, 16}) {
        const int diff = std::abs(static_cast<int>((got[i] >> shift) & 0xFF) -
                                  static_cast<int>((want[i] >> shift) & 0xFF));
        worst = std::max(worst, diff);
        EXPECT_LE(diff, 1) << "pixel " << i % 24 << "," << i / 24 << ": " << Hex(got[i])
                           << " against " << Hex(want[i]);
      }
    }
    RecordProperty("worst", worst);
  }

  std::string input_;
};

// Width 16 is 17 taps (radius 8); strength 250 is sigma 2.5; edges repeat.
TEST_F(GfxFilterMagick, GaussianMatchesBlur) {
  Compare("-virtual-pixel edge -blur 8x2.5", kGfxFilterGauss, 16, 250);
}

// Hue +90 degrees is modulate's 150; saturation -51 scales S by 204 / 255 = 80 %.
TEST_F(GfxFilterMagick, HueAndSaturationMatchModulate) {
  Compare("-modulate 100,80,150", kGfxFilterHsb, 0, 90, -51, 0);
}

// Input 64..192 with gamma 2, output 20..235, as percentages of the full range.
TEST_F(GfxFilterMagick, LevelsMatchLevelThenReverseLevel) {
  Compare("-level 25.0980392%,75.2941176%,2.0 +level 7.8431373%,92.1568627%", kGfxFilterLevels, 64,
          192, 200, 20, 235);
}

}  // namespace gfx_filter_magick_test
}  // namespace gfxtest
