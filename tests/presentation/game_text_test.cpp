// Laid-out text: lines, tokens, typing and waits, with real glyph advances.
#include <gtest/gtest.h>

#include "platform/font.h"
#include "presentation/font_cache.h"
#include "presentation/game_text.h"
#include "text_fixture.h"

namespace texttest {
namespace {

// Sets up a text with no extra line spacing, no narrowing and data version 320. It has two
// colours: white at index 0 and red at index 1.
class LayoutTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    G().BasicData.settingBytes[11] = 0;  // no extra line spacing
    G().BasicData.settingBytes[10] = 0;  // no narrowing
    G().BasicData.settingWords[Game_BasicData::kWordVersion] = 320;
    text.Colors = {Gfx_MakeColor(255, 255, 255), Gfx_MakeColor(255, 0, 0)};
    text.ColorListDirty = false;
  }
  // Gives the expected advance of s at a size in a font slot, measured through the same font
  // cache. Expectations therefore follow the installed faces rather than fixed numbers.
  static int Width(const std::string& s, int size, int slot = 0) {
    const int32_t handle = G().FontCache.GetFontHandle(slot, size, 5, 0, -1);
    return Font_GetTextWidthWith(s, -1, handle);
  }
  Game_Text text;
};

// The default size 20 gives each line a height of 20, so the second line starts at 20 and two
// lines measure 40 high. The width reported is that of the longest line.
TEST_F(LayoutTest, LinesAndTheirMetrics) {
  text.SourceText = "AB\nC";
  int32_t w = 0, h = 0;
  text.Measure(w, h);
  ASSERT_EQ(text.LineWidths.size(), 2u);
  EXPECT_EQ(text.LineWidths[0], Width("AB", 20));
  EXPECT_EQ(text.LineWidths[1], Width("C", 20));
  EXPECT_EQ(text.LineTops[1], 20);
  EXPECT_EQ(text.LineHeights[0], 20);
  EXPECT_EQ(w, Width("AB", 20));
  EXPECT_EQ(h, 40);
  // A trailing line feed adds no width entry; a carriage return nothing at all.
  text.SourceText = "AB\r\n";
  text.Measure(w, h);
  EXPECT_EQ(text.LineWidths.size(), 1u);
  EXPECT_EQ(text.LineWidths[0], Width("AB", 20));
  // An empty text keeps the previous measuring.
  text.SourceText.clear();
  text.Measure(w, h);
  EXPECT_EQ(w, Width("AB", 20));
}

TEST_F(LayoutTest, SizePositionAndFontTokens) {
  // The size token changes only what follows it: A is measured at 20 and B at 30. The line takes
  // the height of its largest size.
  text.SourceText = "A" + Token(3, Digits(30, 2) + "\x01") + "B";
  text.Render(false, 0.0, 1.0, 1.0);
  EXPECT_EQ(text.LineWidths[0], Width("A", 20) + Width("B", 30));
  EXPECT_EQ(text.LineHeights[0], 30);

  text.SourceText = Token(29, Digits(5100, 2) + "\x01") + "A";
  text.Render(false, 0.0, 1.0, 1.0);
  // The token adds 100 pixels of advance before A.
  EXPECT_EQ(text.LineWidths[0], 100 + Width("A", 20));

  // Letter spacing 3 (written + 120) takes 3 pixels per character at scale 1.
  text.SourceText = Token(7, std::string(1, static_cast<char>(123))) + "AB";
  text.Render(false, 0.0, 1.0, 1.0);
  EXPECT_EQ(text.LineWidths[0], Width("AB", 20) - 6);

  // Font slot 9 is clamped to slot 3 (DejaVu here); slot 1 is the Japanese face.
  text.SourceText = Token(17, Digits(1, 1) + "\x01") + "漢";
  text.Render(false, 0.0, 1.0, 1.0);
  // The glyph measures 20 wide, a full square at size 20.
  EXPECT_EQ(text.LineWidths[0], 20);
}

TEST_F(LayoutTest, CutTokensAndCharactersEndTheText) {
  // The tails are a bare token start, tokens missing their end, and the first two bytes of a
  // three-byte UTF-8 character. Each must end the text without adding width, both in layout and
  // when typing with everything shown.
  for (const std::string& tail : {std::string("\x01"), std::string("\x01\x09\x02"),
                                 std::string("\x01\x05\x03\x10"), std::string("\xE6\xBC")}) {
    text.SourceText = "AB" + tail;
    text.Render(false, 0.0, 1.0, 1.0);
    text.ShownCount = 1000000.0;
    text.Render(true, 0.0, 1.0, 1.0);
    ASSERT_EQ(text.LineWidths.size(), 1u);
    EXPECT_EQ(text.LineWidths[0], Width("AB", 20));
  }
}

TEST_F(LayoutTest, TypingStopsAtTheCounterAndAtWaits) {
  text.SourceText = "ABCD";
  // The first Render lays the text out; the second types and draws it, stopping where ShownCount
  // runs out and leaving ReadPos there.
  text.Render(false, 0.0, 1.0, 1.0);
  text.ShownCount = 2.0;
  text.Render(true, 0.0, 1.0, 1.0);
  EXPECT_EQ(text.ReadPos, 3);  // stopped at C
  // Japanese characters cost two units each.
  text.SourceText = "漢字";
  text.Render(false, 0.0, 1.0, 1.0);
  text.ShownCount = 2.0;
  text.Render(true, 0.0, 1.0, 1.0);
  EXPECT_EQ(text.ReadPos, 6);  // the first character shown, stopped at the second

  const std::string wait = Token(15);
  text.SourceText = "AB" + wait + "CD";
  text.Render(false, 0.0, 1.0, 1.0);
  text.ShownCount = 100.0;
  text.Render(true, 0.0, 1.0, 1.0);
  // The key-wait token sets KeyWait and records its position. After KeyWait is cleared, the next
  // pass types past the token, since a wait token acts only once.
  EXPECT_TRUE(text.KeyWait);
  EXPECT_EQ(text.KeyWaitPos, 5);
  text.KeyWait = false;
  text.Render(true, 0.0, 1.0, 1.0);
  EXPECT_FALSE(text.KeyWait);  // the same token acts once
  EXPECT_EQ(text.ReadPos, 7);

  text.SourceText = "A" + Token(14) + "B";
  text.Render(false, 0.0, 1.0, 1.0);
  text.ShownCount = 100.0;
  text.Render(true, 0.0, 1.0, 1.0);
  // Token 14 sets a 16-frame wait and stops. Once the counter is zeroed, the next pass moves on
  // without setting the wait again.
  EXPECT_EQ(text.WaitCounter, 16);
  EXPECT_EQ(text.ReadPos, 4);
  text.WaitCounter = 0;
  text.Render(true, 0.0, 1.0, 1.0);
  EXPECT_EQ(text.WaitCounter, 0);
  EXPECT_EQ(text.ReadPos, 5);
}

TEST_F(LayoutTest, SpeedTokenAtTheStartLimitsTheSpeed) {
  text.TypingSpeed = 240.0;
  // A speed token at the start of the text caps TypingSpeed at Restart: 240 drops to 30, and with
  // FrameMultiplier 2 to 15.
  text.SourceText = Token(12, Digits(60, 3) + "\x01") + "A";
  text.Restart();
  EXPECT_EQ(text.TypingSpeed, 30.0);
  G().FrameMultiplier = 2;
  text.TypingSpeed = 240.0;
  text.Restart();
  EXPECT_EQ(text.TypingSpeed, 15.0);
  text.ShowAtOnce = true;
  text.Restart();
  // With ShowAtOnce, Restart sets the counter to a value larger than any text.
  EXPECT_EQ(text.ShownCount, 1000000.0);
}

TEST_F(LayoutTest, ColourTokenDrawsInItsColourAndOutOfRangeIsClampedOrBlack) {
  // With two colours, -1 and 2 fall outside the list and give black.
  EXPECT_EQ(text.GetTextColor(-1), Gfx_MakeColor(0, 0, 0));
  EXPECT_EQ(text.GetTextColor(2), Gfx_MakeColor(0, 0, 0));
  text.SourceText = Token(2, Digits(7, 3) + "\x01") + "M";  // 7 lowered to the last row, red
  text.ShowAtOnce = true;
  text.OriginX = 10;
  text.OriginY = 10;
  text.Render(false, 0.0, 1.0, 1.0);
  text.Render(true, 0.0, 1.0, 1.0);
  // Scans the 40 × 40 corner around the origin: some pixel must be red, and none white.
  bool red = false, white = false;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) {
      const uint32_t p = Gfx_GetPixel(kGfxBackScreen, x, y);
      red = red || p == 0xFFFF0000u;
      white = white || p == 0xFFFFFFFFu;
    }
  }
  EXPECT_TRUE(red);
  EXPECT_FALSE(white);
}

TEST_F(LayoutTest, AdjustFontSizeTable) {
  struct Case {
    int version, scale, platform, size, expected;
  };
  // At version 220 and scale 1, platform 1 takes one off, and sizes are capped at 128 and raised
  // to at least 4. At version 219, 3 is raised to 7. At scale 2 the cap is 64, and platform 1
  // still takes one off.
  for (const Case c : {Case{220, 1, 2, 10, 10}, Case{220, 1, 1, 10, 9}, Case{220, 1, 2, 200, 128},
                       Case{220, 1, 2, 3, 4}, Case{219, 1, 2, 3, 7}, Case{220, 2, 1, 9, 8},
                       Case{220, 2, 2, 9, 9}, Case{220, 2, 2, 100, 64}}) {
    G().BasicData.settingWords[Game_BasicData::kWordVersion] = static_cast<int16_t>(c.version);
    G().ScreenScale = c.scale;
    G().GameScreen.osPlatformId = c.platform;
    EXPECT_EQ(AdjustFontSize(c.size), c.expected) << c.version << " " << c.scale << " " << c.size;
  }
}

TEST_F(LayoutTest, LanguageFontNames) {
  // The predicate says whether a face is installed, and the last argument is the fallback. A
  // negative language gets its face even with nothing installed, and 1 gets the face the predicate
  // accepts. 5 and 7 get the same face, and 8 gets the fallback.
  auto none = [](const std::string&) { return false; };
  auto meiryo = [](const std::string& name) { return name == "Meiryo"; };
  EXPECT_EQ(LanguageFontName(-3, none, "x"), "MS Gothic");
  EXPECT_EQ(LanguageFontName(1, meiryo, "x"), "Meiryo");
  EXPECT_EQ(LanguageFontName(105 % 100, none, "x"), "Arial");
  EXPECT_EQ(LanguageFontName(7, none, "x"), "Arial");
  EXPECT_EQ(LanguageFontName(8, none, "x"), "x");
}

TEST_F(LayoutTest, FontCacheReusesHandlesAndClearsAfterAHundredCreations) {
  Game_FontCache& cache = G().FontCache;
  const int32_t first = cache.GetFontHandle(0, 16, 5, 0, -1);
  // Equal arguments give back the same handle without creating a new one.
  EXPECT_EQ(cache.GetFontHandle(0, 16, 5, 0, -1), first);
  // Creates handles at sizes from 20 up until more than a hundred have been made. After that the
  // first handle is gone: the size-16 lookup creates a new one, and the count starts again at 1.
  for (int size = 20; cache.CreatedCount <= 100; ++size) cache.GetFontHandle(0, size, 5, 0, 1);
  const int32_t again = cache.GetFontHandle(0, 16, 5, 0, -1);
  EXPECT_NE(again, first);
  EXPECT_EQ(cache.CreatedCount, 1);
}

TEST_F(LayoutTest, IconTokenDrawsTheIconAndAdvancesByItsWidth) {
  Game_FontCache& cache = G().FontCache;
  const std::vector<uint32_t> red(64, 0xFFFF0000u);
  // Slot 0 holds no icon. Slot 1 is an 8 × 8 red square with its width and height recorded, and
  // icon 9 lies past the list.
  cache.IconHandles = {0, Gfx_CreateFromPixels(red.data(), 8, 8, 8)};
  cache.IconWidths.assign(kIconCount, 0);
  cache.IconHeights.assign(kIconCount, 0);
  cache.IconWidths[1] = cache.IconHeights[1] = 8;
  text.SourceText = "A" + Token(22, Digits(1, 3)) + "B" + Token(22, Digits(9, 3)) + "C";
  text.ShowAtOnce = true;
  text.Render(false, 0.0, 1.0, 1.0);
  EXPECT_EQ(text.LineWidths[0], Width("ABC", 20) + 8);  // icon 9 does not exist: no advance
  text.Render(true, 0.0, 1.0, 1.0);
  const int x = Width("A", 20);
  // The icon's bottom sits on the line's 20-pixel base, so its middle is at 20 - 8 + 4. Four
  // pixels in is red, while nine pixels in is past its 8-pixel width.
  EXPECT_EQ(Gfx_GetPixel(kGfxBackScreen, x + 4, 20 - 8 + 4), 0xFFFF0000u);
  EXPECT_NE(Gfx_GetPixel(kGfxBackScreen, x + 9, 20 - 8 + 4), 0xFFFF0000u);
}

}  // namespace
}  // namespace texttest
