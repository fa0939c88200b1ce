#include "data/text_convert.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "game_globals.h"

namespace {

// The bytes the iconv command makes of `text`; the reference our conversions must match.
std::string IconvCommand(const std::string& text, const std::string& from, const std::string& to) {
  char inPath[] = "/tmp/data1_iconv_XXXXXX";
  int fd = mkstemp(inPath);
  EXPECT_GE(fd, 0);
  FILE* in = fdopen(fd, "wb");
  fwrite(text.data(), 1, text.size(), in);
  fclose(in);
  const std::string command = "iconv -f " + from + " -t " + to + " " + inPath;
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char buffer[256];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  EXPECT_EQ(pclose(pipe), 0) << command;
  std::remove(inPath);
  return out;
}

TEST(CodePages, AgreeWithTheIconvCommandForEveryTableEntry) {
  struct Case {
    size_t index;
    const char* iconvName;
    std::string sample;
  };
  const Case cases[] = {
      {0, "CP932", "日本語のテキスト、ｶﾀｶﾅ"}, {1, "CP932", "表示①～ソ"},
      {2, "CP949", "한국어 텍스트"},          {3, "CP950", "繁體中文測試"},
      {4, "CP936", "简体中文测试"},           {5, "CP1252", "Café déjà vu €5"},
      {6, "CP1252", "Grüße, Straße"},
  };
  for (const Case& k : cases) {
    const char* locale = Game_CodePageTable[k.index];
    const std::string encoded = IconvCommand(k.sample, "UTF-8", k.iconvName);
    ASSERT_FALSE(encoded.empty()) << k.index;
    EXPECT_NE(encoded, k.sample) << k.index;
    EXPECT_EQ(Utf8ToCodePage(k.sample, locale), encoded) << locale;
    EXPECT_EQ(CodePageToUtf8(encoded, locale), IconvCommand(encoded, k.iconvName, "UTF-8"))
        << locale;
    EXPECT_EQ(CodePageToUtf8(encoded, locale), k.sample) << locale;
  }
}

TEST(CodePages, LocaleNamesGiveTheirCodePage) {
  EXPECT_EQ(CodePageOfLocale("ENU_USA.1252"), 1252);
  EXPECT_EQ(CodePageOfLocale("jpn_jpn.932"), 932);
  EXPECT_EQ(CodePageOfLocale(""), 0);
  EXPECT_EQ(CodePageOfLocale("Japanese"), 0);
  // The empty entries use the default code page, 932.
  const std::string sjis = "\x93\xFA\x96\x7B\x8C\xEA";
  EXPECT_EQ(CodePageToUtf8(sjis, ""), "日本語");
  int32_t length = -1;
  EXPECT_EQ(CodePageToUtf8("", "jpn_jpn.932", &length), "");
  EXPECT_EQ(length, 0);
}

TEST(CodePages, GameCodePageFollowsTheIndex) {
  ScopedGlobals globals;
  globals->CodePageIndex = 5;
  EXPECT_STREQ(GameCodePageName(), "ENU_USA.1252");
  globals->CodePageIndex = 12;
  EXPECT_STREQ(GameCodePageName(), "");
}

TEST(CodePages, UndefinedWesternBytesBecomeControlCharacters) {
  EXPECT_EQ(CodePageToUtf8("a\x81z", "ENU_USA.1252"), "a\xC2\x81z");
  EXPECT_EQ(CodePageToUtf8("\x9D", "ENU_USA.1252"), "\xC2\x9D");
  EXPECT_EQ(Utf8ToCodePage("a\xC2\x81z", "ENU_USA.1252"), "a\x81z");
  // A character code page 1252 cannot hold.
  EXPECT_EQ(Utf8ToCodePage("a日b", "ENU_USA.1252"), "a?b");
}

// The bytes code page 932 leaves undefined become characters of their own and back, as in
// Windows' table for it: 0x80 U+0080, 0xA0 and 0xFD to 0xFF U+F8F0 to U+F8F3. So no two byte
// strings share a text, as all five shared U+FFFD.
TEST(CodePages, UndefinedJapaneseBytesKeepCharactersOfTheirOwn) {
  const std::pair<std::string, std::string> bytes[] = {{"\x80", "\u0080"},
                                                       {"\xA0", "\uF8F0"},
                                                       {"\xFD", "\uF8F1"},
                                                       {"\xFE", "\uF8F2"},
                                                       {"\xFF", "\uF8F3"}};
  for (const auto& [byte, utf8] : bytes) {
    SCOPED_TRACE(utf8);
    const std::string coded = "\x95\x5C" + byte + "z";  // after 表
    EXPECT_EQ(CodePageToUtf8(coded, "jpn_jpn.932"), "表" + utf8 + "z");
    EXPECT_EQ(CodePageToUtf8(coded, ""), "表" + utf8 + "z");
    EXPECT_EQ(Utf8ToCodePage("表" + utf8 + "z", "jpn_jpn.932"), coded);
    EXPECT_EQ(WideToCodePage(Utf8ToWide("表" + utf8 + "z"), "jpn_jpn.932"), coded);
  }
  // A byte that ends a character cut short is one replacement still.
  EXPECT_EQ(CodePageToUtf8("a\x81", "jpn_jpn.932"), "a\uFFFD");
  // A byte of broken UTF-8 is one replacement in wide text too, the rest in its place.
  EXPECT_EQ(Utf8ToWide(std::string("a\xFF") + "b"), u"a\uFFFDb");
}

TEST(CodePages, WideTextDropsALeadingByteOrderMarkOnlyWhenMoreFollows) {
  EXPECT_EQ(WideToCodePage(u"\uFEFFab", "ENU_USA.1252"), "ab");
  // A lone mark is kept (and, having no form in code page 1252, becomes "?").
  EXPECT_EQ(WideToCodePage(u"\uFEFF", "ENU_USA.1252"), "?");
  EXPECT_EQ(Utf8ToWide("日本"), u"日本");
  EXPECT_EQ(WideToUtf8(u"日本"), "日本");
}

TEST(CodedText, TokensPassUnchangedBetweenConvertedRuns) {
  const std::string sjis = "\x93\xFA";  // 日
  // A token of length 4: 0x01, 4, code 9, two argument bytes (one >= 0x80).
  const std::string token = std::string("\x01\x04\x09\x8A\x41", 5);
  EXPECT_EQ(CodedTextToUtf8(sjis + token + sjis, "jpn_jpn.932"), "日" + token + "日");
  // A length byte of 16 or more: the whole text is plain code-page text.
  const std::string notAToken = std::string("\x01\x10", 2) + "ab";
  EXPECT_EQ(CodedTextToUtf8(sjis + notAToken, "jpn_jpn.932"),
            CodePageToUtf8(sjis + notAToken, "jpn_jpn.932"));
  // A token cut off by the text's end stays within the text.
  EXPECT_EQ(CodedTextToUtf8(std::string("a\x01\x09\x02", 4), ""), std::string("a\x01\x09\x02", 4));
}

TEST(Utf8Check, FollowsTheLeadBytes) {
  EXPECT_TRUE(IsValidUtf8("\xE3\x81\x82"));
  EXPECT_FALSE(IsValidUtf8("\xE3\x81"));
  EXPECT_TRUE(IsValidUtf8("\xC0\x80"));
  EXPECT_FALSE(IsValidUtf8("\x80"));
  EXPECT_FALSE(IsValidUtf8("\xF8\x80\x80\x80\x80"));
  EXPECT_TRUE(IsValidUtf8(""));
  EXPECT_FALSE(IsValidUtf8(static_cast<const char*>(nullptr)));
}

TEST(IntToText, WritesTheSmallestInt) {
  EXPECT_EQ(IntToText(INT32_MIN), "-2147483648");
  EXPECT_EQ(IntToText(0), "0");
}

}  // namespace
