/*
 * Helpers for the text tests: Token and Digits build the byte sequences the tests feed in, SetUp
 * gives each test a 640x480 32-bit back screen and a reset font cache, and InkCount measures what
 * was drawn.
 */
#include "text_fixture.h"

#include "platform/font.h"
#include "presentation/font_cache.h"

namespace texttest {

std::string Token(int code, const std::string& args) {
  std::string out;
  out.push_back('\x01');
  // The length byte counts itself, the code byte and the arguments: args "ab" gives 4.
  out.push_back(static_cast<char>(args.size() + 2));
  out.push_back(static_cast<char>(code));
  return out + args;
}

std::string Digits(int value, int digits) {
  std::string out(static_cast<size_t>(digits), '\0');
  // The first digit takes what is left whole, so it may exceed 63.
  for (int i = digits - 1; i >= 0; --i) {
    // Digits(100, 2): 100 % 64 = 36 gives byte 50, then the leftover 1 gives byte 15, so
    // "\x0F\x32".
    out[static_cast<size_t>(i)] = static_cast<char>((i == 0 ? value : value % 64) + 14);
    value /= 64;
  }
  return out;
}

void TextTest::SetUp() {
  ASSERT_EQ(Gfx_SetGraphMode(640, 480, 32, 60), 0);
  Gfx_SetDrawScreen(kGfxBackScreen);
  Gfx_ClearScreen();
  Gfx_SetBlendMode(0, 255);
  Game_FontCache& cache = G().FontCache;
  cache.DefaultFontName = kLatin;
  cache.FontNames = {kLatin, kJapanese, kLatin, kLatin};
  cache.CharSets = {7, 7, 7, 7};
  cache.FontTypes = {34, 35};
  cache.DefaultVariant = 1;
  cache.Clear();
  G().GameSystem.messageFontSize = 20;
}

void TextTest::TearDown() {
  G().FontCache.Clear();
}

int TextTest::InkCount(int x1, int y1, int x2, int y2) {
  int count = 0;
  for (int y = y1; y < y2; ++y) {
    for (int x = x1; x < x2; ++x) {
      // The mask drops the top byte, so only colour, not alpha, counts as ink.
      if ((Gfx_GetPixel(kGfxBackScreen, x, y) & 0xFFFFFFu) != 0) ++count;
    }
  }
  return count;
}

}  // namespace texttest
