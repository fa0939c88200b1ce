// Texts as the game shows them: control codes expanded first, then the tokens drawn by the
// renderer. Images named in the text (with escapes in their names, cut out, animated) and
// ruby texts over their base.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "interpreter/text_codes.h"
#include "presentation/game_text.h"
#include "text_fixture.h"

namespace texttest {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;

class ExpandedTextTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    folder_ = fs::path(::testing::TempDir()) /
              ("expanded_text_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "Data" / "CharaChip");
    G().ProgramFolder = folder_.string() + "/";
    G().DataPath = G().ProgramFolder + "Data/";
    G().BasicData.settingWords[Game_BasicData::kWordVersion] = 320;
    // An 8 x 4 image: its left half red, its right half blue.
    std::vector<uint32_t> pixels(8 * 4);
    for (int i = 0; i < 32; ++i) pixels[static_cast<size_t>(i)] = i % 8 < 4 ? kRed : kBlue;
    ASSERT_TRUE(
        Gfx_WritePng((folder_ / "Data/CharaChip/Enemy.png").string(), pixels.data(), 8, 4, 8));
    text.Colors = {Gfx_MakeColor(255, 255, 255)};
    text.ColorListDirty = false;
  }
  void TearDown() override {
    TextTest::TearDown();
    fs::remove_all(folder_);
  }
  // Expands `source` as a choice text is expanded, draws it whole on a cleared screen and
  // returns what the renderer reported on the standard error stream.
  std::string Show(const std::string& source) {
    text.SourceText = ExpandTextCodes(source, Game_TextExpansion{});
    text.ShowAtOnce = true;
    Gfx_ClearScreen();
    testing::internal::CaptureStderr();
    text.Render(false, 0.0, 1.0, 1.0);
    text.ShownCount = 1000000.0;
    text.Render(true, 0.0, 1.0, 1.0);
    return testing::internal::GetCapturedStderr();
  }
  static int Count(uint32_t colour) {
    int n = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 200; ++x) n += Gfx_GetPixel(kGfxBackScreen, x, y) == colour;
    return n;
  }

  fs::path folder_;
  Game_Text text;
};

TEST_F(ExpandedTextTest, ImagesNamedWithEscapesCutsAndAnimationFrames) {
  struct Case {
    const char* source;
    int red, blue;  // pixels of each colour drawn
  };
  const Case cases[] = {
      // "\E" inside the name became a token when the text was expanded.
      {"A\\img[CharaChip\\Enemy.png]B", 16, 16},
      {"\\imgS[CharaChip\\Enemy.png]", 16, 16},
      {"\\img[<CUT/X4-8/Y0-4>CharaChip\\Enemy.png]", 0, 16},
      {"\\img[<CUT/X0-2/Y0-4>CharaChip\\Enemy.png]", 8, 0},
      {"\\img[<ANIME/X2/Y1/1>CharaChip\\Enemy.png]", 16, 0},  // frame 0: the left cell
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Show(c.source), "") << c.source;
    EXPECT_EQ(Count(kRed), c.red) << c.source;
    EXPECT_EQ(Count(kBlue), c.blue) << c.source;
  }
  // The animation steps on with the frame counter: frame 1 is the right cell.
  G().GameSystem.frameCounter = 1;
  EXPECT_EQ(Show("\\img[<ANIME/X2/Y1/1>CharaChip\\Enemy.png]"), "");
  EXPECT_EQ(Count(kRed), 0);
  EXPECT_EQ(Count(kBlue), 16);
}

TEST_F(ExpandedTextTest, RubyStandsOverItsBaseText) {
  text.Colors.assign(14, Gfx_MakeColor(255, 255, 255));  // the ruby takes colour 13
  // The base on the third line, so that the ruby above it stays on the screen.
  const auto topInkRow = [] {
    for (int y = 0; y < 100; ++y) {
      if (InkCount(0, y, 200, y + 1) > 0) return y;
    }
    return -1;
  };
  Show("\n\nAB");
  const int plainWidth = text.LineWidths.at(2);
  const int plainInk = InkCount();
  const int plainTop = topInkRow();
  ASSERT_GT(plainTop, 0);
  Show("\n\n\\r[AB,xyz]");
  EXPECT_EQ(text.LineWidths.at(2), plainWidth);  // the ruby takes no width of its own
  EXPECT_GT(InkCount(), plainInk);               // but it is drawn
  EXPECT_LT(topInkRow(), plainTop);              // above the base
}

}  // namespace
}  // namespace texttest
