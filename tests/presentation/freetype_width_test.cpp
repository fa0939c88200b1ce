// Text widths against FreeType itself: the advances of the glyphs of the same face at the
// same pixel size, read straight from the library, summed and rounded per glyph.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <string>

#include "platform/font.h"
#include "text_fixture.h"

namespace texttest {
namespace {

// The width FreeType gives a UTF-8 text (no kerning, as text is laid out glyph by glyph).
int FreeTypeWidth(const std::string& file, int pixelSize, const std::u32string& text) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return -1;
  FT_Face face = nullptr;
  int width = -1;
  if (FT_New_Face(library, file.c_str(), 0, &face) == 0 &&
      FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) == 0) {
    width = 0;
    for (char32_t c : text) {
      if (FT_Load_Char(face, c, FT_LOAD_NO_BITMAP) != 0) return -1;
      width += static_cast<int>((face->glyph->advance.x + 32) >> 6);
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return width;
}

using FreeTypeWidthTest = TextTest;

TEST_F(FreeTypeWidthTest, WidthsMatchTheLibrarysAdvances) {
  struct Case {
    const char* family;
    int size;
    std::string utf8;
    std::u32string text;
  };
  const Case cases[] = {
      {kLatin, 20, "AWAy, Hello!", U"AWAy, Hello!"},
      {kLatin, 13, "The quick brown fox", U"The quick brown fox"},
      {kLatin, 31, "0123456789", U"0123456789"},
      {kJapanese, 22, "漢字かなカナＡ", U"漢字かなカナＡ"},
      {kJapanese, 15, "こんにちは。", U"こんにちは。"},
  };
  for (const Case& c : cases) {
    const std::string file = Font_ResolveFile(c.family);
    ASSERT_FALSE(file.empty()) << c.family;
    const int32_t font = Font_Create(c.family, c.size, 5, 34, 7, 0);
    ASSERT_GT(font, 0) << c.family;
    EXPECT_EQ(Font_GetTextWidthWith(c.utf8, -1, font), FreeTypeWidth(file, c.size, c.text))
        << c.family << " " << c.size << " " << c.utf8;
    Font_Delete(font);
  }
}

}  // namespace
}  // namespace texttest
