/*
 * Tests the text helpers: searching and stripping coded text, replacing substrings, measuring
 * display width and creating folders for a relative path. Token builds coded tokens whose length
 * byte L counts itself, the code and the arguments, so a whole token spans L + 1 bytes.
 */
#include "data/text_utils.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "data_test_support.h"

namespace {

// A token: 0x01, L, code, L - 2 further bytes.
std::string Token(uint8_t code, const std::string& args) {
  return std::string{'\x01', static_cast<char>(args.size() + 2), static_cast<char>(code)} + args;
}

TEST(FindInCodedText, SkipsTokensForShortNeedles) {
  const std::string text = "x" + Token(5, "a\x8A") + "ba";
  // The text is x, a 5-byte token and "ba": the 'a' inside the token is skipped, so the match is
  // at 7, while the token's own lead byte is found at 1.
  EXPECT_EQ(FindInCodedText(text, "a", 0), static_cast<int32_t>(text.size() - 1));
  EXPECT_EQ(FindInCodedText(text, "\x01", 0), 1);
  EXPECT_EQ(FindInCodedText(text, "", 0), -1);
  EXPECT_EQ(FindInCodedText(text, "zz", 0), -1);
  // Starting at 7 passes the "ba" at 6.
  EXPECT_EQ(FindInCodedText(text, "ba", 7), -1);
  // Four bytes or more: plain search, inside tokens too.
  const std::string inside = "q" + Token(5, "abcd") + "e";
  // q at 0, the token's three leading bytes at 1 to 3, and its arguments from 4.
  EXPECT_EQ(FindInCodedText(inside, "abcd", 0), 4);
  // Broken length bytes neither loop nor run past the end.
  EXPECT_EQ(FindInCodedText(std::string("\x01\xFF"
                                        "a",
                                        3),
                            "a", 0),
            -1);
  EXPECT_EQ(FindInCodedText(std::string("\x01\x00"
                                        "a",
                                        3),
                            "a", 0),
            2);
}

TEST(StripTextCodes, DropsTokensByCode) {
  EXPECT_EQ(StripTextCodes(Token(9, "\x10") + "ba,r]c"), "bac");
  EXPECT_EQ(StripTextCodes(Token(9, "\x10") + "bar"), "bar");
  EXPECT_EQ(StripTextCodes("a" + Token(1, "") + "b"), "a\\b");
  EXPECT_EQ(StripTextCodes("a" + Token(23, "\x11") + "xyz]b"), "ab");
  EXPECT_EQ(StripTextCodes("a" + Token(34, "") + "xyz"), "a");
  EXPECT_EQ(StripTextCodes("a" + Token(7, "\x20\x30") + "b"), "ab");
  // A length byte that reaches past the end removes everything after "a".
  EXPECT_EQ(StripTextCodes(std::string("a\x01\xF0", 3)), "a");
}

TEST(ReplaceAll, NeverSearchesTheReplacementAgain) {
  EXPECT_EQ(ReplaceAll("aaa", "a", "aa"), "aaaaaa");
  EXPECT_EQ(ReplaceAll("a-b-c", "-", ""), "abc");
  // An empty search string leaves the text unchanged rather than inserting the replacement.
  EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
}

TEST(TextDisplayWidth, CountsHalfAndFullWidth) {
  struct Case {
    std::string text;
    int32_t width;
  };
  const Case cases[] = {
      {"ab", 2},
      {"漢", 2},
      {"\xEF\xBD\xB1", 1},  // half-width katakana
      {"\xEF\xBD\xA1", 2},  // half-width full stop lies outside U+FF66..U+FFDF
      {"\xEF\xBF\x9F", 1},
      {"a\n", 1},
      {"\na", 1},
      {"\xE6\xBC", 2},  // cut short: counted, and the walk ends at the text's end
      {std::string("a\0b", 3), 1},
  };
  for (const Case& k : cases) EXPECT_EQ(TextDisplayWidth(k.text), k.width) << k.text;
}

TEST(NormalizePath, CreatesTheFoldersAndReturnsTheFileName) {
  TempFolder dir;
  const std::string base = dir.Path().string() + "/";
  EXPECT_EQ(NormalizePath("one\\two/file.txt", base), "file.txt");
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "one" / "two"));
  EXPECT_EQ(NormalizePath("../up/f.sav", base), "f.sav");
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "up"));
  // The ".." part resolves inside base, so nothing is created in the parent folder.
  EXPECT_FALSE(std::filesystem::exists(dir.Path().parent_path() / "up"));
  EXPECT_EQ(NormalizePath("plain.txt", base), "plain.txt");
}

}  // namespace
