// Rendered text compared pixel for pixel with committed golden images (tests/presentation/golden/).
//
// Each case writes its text through ExpandTextCodes, as an event's message does, lays it out
// and draws it with Game_Text::Render onto the headless back screen, then compares a fixed
// region with its golden PNG; nothing may be drawn outside that region. The fonts are named
// by file (DejaVu Sans, IPA Gothic) and registered for the process, so the goldens do not
// depend on which faces fontconfig would otherwise prefer; without the files the tests skip.
//
// Goldens are rewritten with PLAYER_UPDATE_GOLDEN=1 (support/golden_image.h).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "harness/running_game.h"
#include "interpreter/text_codes.h"
#include "platform/font.h"
#include "platform/gfx.h"
#include "presentation/font_cache.h"
#include "presentation/game_picture_list.h"
#include "presentation/game_text.h"
#include "support/golden_image.h"
#include "text_fixture.h"

namespace texttest {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLatinFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kJapaneseFile = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

bool SameFile(const std::string& a, const char* b) {
  std::error_code ec;
  return !a.empty() && fs::equivalent(a, b, ec);
}

class GoldenTextTest : public TextTest {
 protected:
  void SetUp() override {
    if (!fs::exists(kLatinFile) || !fs::exists(kJapaneseFile)) {
      GTEST_SKIP() << "needs " << kLatinFile << " and " << kJapaneseFile;
    }
    TextTest::SetUp();
    ASSERT_TRUE(Font_AddPrivateFile(kLatinFile));
    ASSERT_TRUE(Font_AddPrivateFile(kJapaneseFile));
    // The names must reach exactly these files, or the goldens would measure another face.
    ASSERT_TRUE(SameFile(Font_ResolveFile(kLatin), kLatinFile)) << Font_ResolveFile(kLatin);
    ASSERT_TRUE(SameFile(Font_ResolveFile(kJapanese), kJapaneseFile))
        << Font_ResolveFile(kJapanese);
    G().BasicData.settingBytes[11] = 0;  // no extra line spacing
    G().BasicData.settingBytes[10] = 0;  // no narrowing
    G().BasicData.settingWords[Game_BasicData::kWordVersion] = 320;
    text.Colors = {Gfx_MakeColor(255, 255, 255), Gfx_MakeColor(255, 64, 64),
                   Gfx_MakeColor(64, 224, 64), Gfx_MakeColor(64, 96, 255)};
    text.ColorListDirty = false;
  }

  // Expands `source`'s control codes and draws all of it with its top-left at (8, 8).
  void Draw(const std::string& source) {
    text.SourceText = ExpandTextCodes(source, Game_TextExpansion{});
    text.OriginX = 8;
    text.OriginY = 8;
    text.ShowAtOnce = true;
    text.Render(false, 0.0, 1.0, 1.0);
    text.Render(true, 0.0, 1.0, 1.0);
  }

  // Compares [0, width) x [0, height) of the back screen with the golden `name`, or writes
  // the golden when updating.
  void ExpectGolden(const std::string& name, int width, int height) {
    EXPECT_EQ(InkCount(width, 0, 640, 480) + InkCount(0, height, width, 480), 0)
        << name << ": ink outside the compared region";
    EXPECT_TRUE(MatchesGolden("presentation", name, width, height));
  }

  Game_Text text;
};

TEST_F(GoldenTextTest, PlainLatin) {
  Draw("The quick brown fox\njumps over 13 lazy dogs!");
  ExpectGolden("latin", 280, 56);
}

TEST_F(GoldenTextTest, Japanese) {
  Draw("\\font[1]日本語のテキスト、漢字。\nカタカナとＡＢＣ１２３");
  ExpectGolden("japanese", 240, 56);
}

TEST_F(GoldenTextTest, EdgeAndShadow) {
  G().GameSystem.shadowOffset = 2;
  // Shadow off for the first line, which has a red outline from its second word on.
  Draw("\\sh-Plain \\E\\cE[1]Edged\\N\n\\sh+\\cS[3]Shadow \\E\\cE[1]Both");
  ExpectGolden("edge_shadow", 200, 60);
}

TEST_F(GoldenTextTest, ColourAndSizeTokens) {
  Draw("\\c[1]Red \\f[30]Big\\c[2] green \\f[12]small \\c[0]white");
  ExpectGolden("colour_size", 280, 48);
}

// A string picture: its text through the picture's layout, coloured and turned a little,
// at half opacity over a grey band.
TEST_F(GoldenTextTest, StringPicture) {
  Gfx_DrawBox(0, 20, 200, 40, Gfx_MakeColor(90, 90, 90), 1);
  Game_PictureShowArgs a;
  a.x = 10;
  a.y = 10;
  a.opacity = 192;
  a.angle = 50;  // 5 degrees
  // The text as the show command hands it over: its codes expanded.
  G().PictureList.ShowString(1, 1, ExpandTextCodes("Picture \\c[2]text", Game_TextExpansion{}), a,
                             false);
  Game_Text& shown = G().PictureList.Find(1)->text;
  shown.Colors = text.Colors;  // the game's text colours, as for the texts above
  shown.ColorListDirty = false;
  for (int frame = 0; frame < 120; ++frame) G().PictureList.Update();  // typed out
  G().PictureList.DrawLayer(0);
  G().PictureList.Clear(true);
  ExpectGolden("string_picture", 200, 60);
}

TEST_F(GoldenTextTest, Icon) {
  // A 16x16 icon of four quadrants: red, green, blue and see-through.
  std::vector<uint32_t> icon(16 * 16);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const uint32_t quadrant[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0u};
      icon[static_cast<size_t>(y * 16 + x)] = quadrant[(y / 8) * 2 + x / 8];
    }
  }
  Harness_TempFolder folder("golden_text");
  fs::create_directories(fs::path(folder.path()) / "BasicData");
  ASSERT_TRUE(Gfx_WritePng(folder.path() + "/BasicData/icon001.png", icon.data(), 16, 16, 16));
  G().DataPath = folder.path() + "/";
  LoadTextIcons();
  ASSERT_GT(G().FontCache.IconHandles.size(), 1u);
  ASSERT_EQ(G().FontCache.IconWidths[1], 16);
  Draw("Icon \\i[1] here");
  ExpectGolden("icon", 140, 40);
}

}  // namespace
}  // namespace texttest
