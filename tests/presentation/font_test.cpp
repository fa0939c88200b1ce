// The font family over FreeType and fontconfig.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/font.h"
#include "platform/gfx.h"
#include "presentation/font_cache.h"
#include "presentation/font_shell_text.h"
#include "text_fixture.h"

namespace texttest {
namespace {

using FontTest = TextTest;

TEST_F(FontTest, InstalledFacesAreFoundAndWindowsNamesFallBack) {
  EXPECT_TRUE(Font_Exists("DejaVu Sans"));
  EXPECT_TRUE(Font_Exists("dejavu sans"));
  EXPECT_TRUE(Font_Exists("IPAGothic"));
  EXPECT_FALSE(Font_Exists("MS Gothic"));
  EXPECT_FALSE(Font_Exists(""));
  EXPECT_NE(Font_ResolveFile("MS Gothic").find("ipag"), std::string::npos);
  EXPECT_NE(Font_ResolveFile("ＭＳ 明朝").find("ipam"), std::string::npos);
  EXPECT_NE(Font_ResolveFile("Arial").find("DejaVuSans"), std::string::npos);
}

TEST_F(FontTest, WidthIsTheSumOfTheAdvances) {
  const int32_t font = Font_Create(kLatin, 20, 5, 34, 7, 0);
  ASSERT_GT(font, 0);
  const int a = Font_GetTextWidthWith("A", -1, font);
  const int w = Font_GetTextWidthWith("W", -1, font);
  EXPECT_GT(a, 8);
  EXPECT_LT(a, 20);
  EXPECT_EQ(Font_GetTextWidthWith("AWA", -1, font), 2 * a + w);
  EXPECT_EQ(Font_GetTextWidthWith("AWA", 2, font), a + w);
  // A CJK ideograph of IPA Gothic is one em wide.
  const int32_t japanese = Font_Create(kJapanese, 20, 5, 34, 7, 0);
  EXPECT_EQ(Font_GetTextWidthWith("漢字", -1, japanese), 40);
  // A cut UTF-8 sequence ends without reading past the text.
  EXPECT_GE(Font_GetTextWidthWith(std::string_view("\xE6\xBC", 2), -1, japanese), 0);
  EXPECT_EQ(Font_GetTextWidthWith("A", -1, 12345), -1);
  EXPECT_EQ(Font_IsValid(font), 1);
  EXPECT_EQ(Font_Delete(font), 0);
  EXPECT_EQ(Font_IsValid(font), 0);
}

TEST_F(FontTest, GlyphsDrawInkWithinTheLineBoxAndEdgesWiden) {
  const int32_t plain = Font_Create(kLatin, 24, 5, 34, 7, 0);
  const int32_t edged = Font_Create(kLatin, 24, 5, 35, 7, 2);
  ASSERT_GT(plain, 0);
  ASSERT_GT(edged, 0);
  EXPECT_EQ(Font_DrawTextWith(10, 10, "Hello", Gfx_MakeColor(255, 255, 255), plain), 0);
  const int plainInk = InkCount();
  EXPECT_GT(plainInk, 100);
  EXPECT_EQ(InkCount(0, 0, 640, 10), 0);  // nothing above the line box
  const int width = Font_GetTextWidthWith("Hello", -1, plain);
  EXPECT_EQ(InkCount(10 + width + 2, 0, 640, 480), 0);
  Gfx_ClearScreen();
  // The outline in red around white glyphs covers more pixels; red pixels exist.
  Font_DrawTextWith(10, 10, "Hello", Gfx_MakeColor(255, 255, 255), edged, Gfx_MakeColor(255, 0, 0));
  EXPECT_GT(InkCount(), plainInk + 100);
  bool red = false;
  for (int y = 0; y < 60 && !red; ++y) {
    for (int x = 0; x < 120 && !red; ++x) red = Gfx_GetPixel(kGfxBackScreen, x, y) == 0xFFFF0000u;
  }
  EXPECT_TRUE(red);
}

TEST_F(FontTest, PlainTypeHasOnlyFullCoverageAndTheCacheKeepsGlyphs) {
  const int32_t mono = Font_Create(kLatin, 16, 5, 0, 7, 0);
  Font_DrawTextWith(0, 0, "Abc", Gfx_MakeColor(255, 255, 255), mono);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 40; ++x) {
      const uint32_t p = Gfx_GetPixel(kGfxBackScreen, x, y);
      EXPECT_TRUE(p == 0xFF000000u || p == 0xFFFFFFFFu) << x << "," << y;
    }
  }
  const size_t cached = Font_CachedGlyphCount();
  Font_DrawTextWith(0, 30, "cbA", Gfx_MakeColor(255, 255, 255), mono);
  EXPECT_EQ(Font_CachedGlyphCount(), cached);
}

TEST_F(FontTest, ScaledAndRotatedDrawingCoverMoreOrMovedPixels) {
  const int32_t font = Font_Create(kLatin, 16, 5, 34, 7, 0);
  Font_DrawTextWith(100, 100, "Text", Gfx_MakeColor(255, 255, 255), font);
  const int plain = InkCount();
  Gfx_ClearScreen();
  EXPECT_EQ(Font_DrawScaledF(100.0, 100.0, 2.0, 2.0, "Text", Gfx_MakeColor(255, 255, 255), font),
            0);
  EXPECT_GT(InkCount(), plain * 3);
  Gfx_ClearScreen();
  // A quarter turn clockwise: the text runs downward from (300, 100), left of x = 300.
  EXPECT_EQ(Font_DrawRotated(300, 100, 1.0, 1.0, 0.0, 0.0, 1.5707963267948966,
                             Gfx_MakeColor(255, 255, 255), font, 0xFF000000u, 0, "Text"),
            0);
  EXPECT_GT(InkCount(270, 100, 301, 150), plain / 2);
  EXPECT_EQ(InkCount(302, 0, 640, 480), 0);
}

// Scaled and turned text is drawn through graphics the font family keeps: a draw served from
// them must give the pixels of the draw that made them, and a text in other colours or
// another font must never be served another's graphic.
TEST_F(FontTest, KeptTextGraphicsDrawLikeTheDrawThatMadeThem) {
  const int32_t edged = Font_Create(kLatin, 18, 5, 35, 7, 2);
  const int32_t plain = Font_Create(kLatin, 18, 5, 34, 7, 0);
  ASSERT_GT(edged, 0);
  ASSERT_GT(plain, 0);
  const uint32_t white = Gfx_MakeColor(255, 255, 255);
  const uint32_t red = Gfx_MakeColor(255, 0, 0);
  const uint32_t blue = Gfx_MakeColor(0, 0, 255);
  struct Case {
    int32_t font;
    const char* text;
    uint32_t colour, edge;
    double zoom, angle;
  };
  const Case cases[] = {
      {edged, "g", white, red, 1.5, 0.0},
      {edged, "g", red, white, 1.5, 0.0},
      {edged, "g", white, blue, 1.5, 0.0},
      {plain, "g", white, red, 1.5, 0.0},
      {edged, "g", white, red, 1.5, 0.3},
      {edged, "W", white, red, 0.75, 0.0},
      {edged, "漢", white, red, 2.0, -1.2},
      {plain, "Text and more", blue, red, 1.25, 0.0},
      {plain, "A long text of more than sixteen bytes", white, red, 1.5, 0.2},
  };
  auto draw = [](const Case& c) {
    Gfx_ClearScreen();
    if (c.angle == 0.0) {
      EXPECT_EQ(Font_DrawScaledF(100.5, 120.25, c.zoom, c.zoom, c.text, c.colour, c.font, c.edge),
                0);
    } else {
      EXPECT_EQ(Font_DrawRotated(320, 200, c.zoom, c.zoom, 3.0, 4.0, c.angle, c.colour, c.font,
                                 c.edge, 0, c.text),
                0);
    }
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    Gfx_ReadPixels(kGfxBackScreen, pixels, &w, &h);
    return pixels;
  };
  std::vector<std::vector<uint32_t>> first;
  for (const Case& c : cases) first.push_back(draw(c));
  for (size_t i = 1; i < 4; ++i) EXPECT_NE(first[i], first[0]) << i;
  for (int round = 0; round < 2; ++round) {
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(draw(cases[i]), first[i]) << i;
  }
  // The graphics go with the font: another font made in its place draws afresh.
  Font_Delete(plain);
  const int32_t bigger = Font_Create(kLatin, 30, 5, 34, 7, 0);
  Case grown = cases[3];
  grown.font = bigger;
  EXPECT_NE(draw(grown), first[3]);
}

// A message that ends in a line break (a file-not-found report of the catalogue) draws and
// measures as the text without it: a control character is no glyph, never the face's box.
TEST_F(FontTest, LineBreaksAreNoGlyphs) {
  const uint32_t white = Gfx_MakeColor(255, 255, 255);
  for (const char* face : {kJapanese, kLatin}) {
    const int32_t font = Font_Create(face, 16, 5, 34, 7, 0);
    ASSERT_GT(font, 0);
    const std::string text = "*Error: \"demo_panel.png\" not found";
    std::vector<uint32_t> plain, broken;
    int w = 0, h = 0;
    Gfx_ClearScreen();
    Font_DrawTextWith(10, 10, text, white, font);
    Gfx_ReadPixels(kGfxBackScreen, plain, &w, &h);
    for (const char* end : {"\n", "\r\n", "\t"}) {
      EXPECT_EQ(Font_GetTextWidthWith(text + end, -1, font), Font_GetTextWidthWith(text, -1, font))
          << face;
      Gfx_ClearScreen();
      Font_DrawTextWith(10, 10, text + end, white, font);
      Gfx_ReadPixels(kGfxBackScreen, broken, &w, &h);
      EXPECT_EQ(broken, plain) << face;
    }
    Font_Delete(font);
  }
}

// The first and last rows of a drawn screen that hold ink; -1, -1 for none.
std::pair<int, int> InkRows(int32_t screen) {
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  Gfx_ReadPixels(screen, pixels, &w, &h);
  int first = -1, last = -1;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if ((pixels[static_cast<size_t>(y) * w + x] & 0xFFFFFFu) == 0) continue;
      if (first < 0) first = y;
      last = y;
      break;
    }
  }
  return {first, last};
}

// The descenders and the underscore at every size the game's texts use, from 6 pixels (below
// that a face's descender is less than half a pixel) to the most the text renderer asks
// for (128), with the faces the game's font names resolve
// to (IPA Gothic for the gothic names, IPA P Gothic for Meiryo and Yu Gothic UI, DejaVu for
// the Western names), smooth, one-bit and edged. Each one has ink, below the baseline (below
// the last row of "x"), and drawn twice as large (through the graphic of scaled text) it
// keeps all of it.
TEST_F(FontTest, NoGlyphBelowTheBaselineIsLostOrCutAtAnySize) {
  std::vector<int> sizes;
  for (int size = 6; size <= 40; ++size) sizes.push_back(size);
  for (int size : {48, 64, 80, 96, 128}) sizes.push_back(size);
  struct Kind {
    int type, edge;
  };
  const uint32_t white = Gfx_MakeColor(255, 255, 255);
  constexpr int kAt = 8;
  for (const char* face : {kJapanese, "Meiryo", kLatin}) {
    for (const Kind kind : {Kind{34, 0}, Kind{0, 0}, Kind{35, 2}}) {
      for (const int size : sizes) {
        const int32_t font = Font_Create(face, size, 5, kind.type, 7, kind.edge);
        ASSERT_GT(font, 0);
        const int32_t screen = Gfx_MakeScreen(4 * size + 40, 4 * size + 40, 0);
        ASSERT_EQ(Gfx_SetDrawScreen(screen), 0);
        Font_DrawTextWith(kAt, kAt, "x", white, font);
        const int baseline = InkRows(screen).second;
        for (const char c : std::string_view("_gjpqy")) {
          const std::string glyph(1, c);
          const std::string where = std::string(face) + " type " + std::to_string(kind.type) +
                                    " size " + std::to_string(size) + " '" + glyph + "'";
          Gfx_ClearScreen();
          Font_DrawTextWith(kAt, kAt, glyph, white, font);
          const auto [top, bottom] = InkRows(screen);
          ASSERT_GE(top, 0) << where << ": no ink";
          EXPECT_GT(bottom, baseline) << where;
          Gfx_ClearScreen();
          Font_DrawScaledF(kAt, kAt, 2.0, 2.0, glyph, white, font);
          EXPECT_GE(InkRows(screen).second, kAt + 2 * (bottom - kAt)) << where << " scaled";
        }
        Gfx_SetDrawScreen(kGfxBackScreen);
        Gfx_DeleteGraph(screen);
        Font_Delete(font);
      }
    }
  }
}

}  // namespace
}  // namespace texttest

namespace texttest {
namespace {

TEST_F(FontTest, ShellTextDrawsWithTheDefaultFont) {
  InstallFontShellText();
  ShellText().SetDefaultFont("Meiryo", 16, 2, 5);
  const int32_t reference = Font_Create("Meiryo", 16, 5, 2, 7, 0);
  EXPECT_EQ(ShellText().TextWidth("Error 漢字"),
            Font_GetTextWidthWith("Error 漢字", -1, reference));
  ShellText().DrawText(5, 5, "Error", Gfx_MakeColor(255, 255, 255));
  EXPECT_GT(InkCount(), 20);
  G().FontCache.Clear();  // deletes every font: the service makes its own again
  Gfx_ClearScreen();
  ShellText().DrawText(5, 5, "Error", Gfx_MakeColor(255, 255, 255));
  EXPECT_GT(InkCount(), 20);
  SetShellText(nullptr);
}

}  // namespace
}  // namespace texttest
