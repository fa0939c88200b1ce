// The token upgrade of old save texts and the restoration of escapes and backslashes,
// checked byte by byte and against the expansion that makes the tokens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_globals.h"
#include "interpreter/text_codes.h"
#include "interpreter/text_escapes.h"

namespace text_escapes_test {

namespace {

std::string Bytes(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes) out.push_back(static_cast<char>(b));
  return out;
}

std::string Expand(const std::string& text) {
  return ExpandTextCodes(text, Game_TextExpansion{});
}

struct UpgradeRow {
  int code;
  int length;
};

// Every old code, its new length byte; the code byte stays.
const UpgradeRow kUpgradeRows[] = {{1, 2},  {2, 6},  {17, 4}, {3, 5},  {4, 5},  {5, 2},  {6, 2},
                                   {7, 3},  {9, 2},  {32, 2}, {11, 2}, {12, 6}, {14, 2}, {15, 2},
                                   {16, 2}, {18, 4}, {19, 2}, {20, 2}, {21, 2}, {22, 5}, {23, 2},
                                   {24, 5}, {25, 5}, {26, 2}, {27, 2}, {29, 5}, {30, 5}, {31, 5}};

TEST(UpgradeTextTokens, EveryOldCodeGainsItsLengthAndKeepsItsArguments) {
  ASSERT_EQ(std::size(kUpgradeRows), 28u);
  for (const UpgradeRow& row : kUpgradeRows) {
    SCOPED_TRACE(row.code);
    // Arguments of the right count (the last may be a closing 0x01), then plain text.
    std::string args(static_cast<size_t>(row.length - 2), '\x20');
    const std::string old = "a" + Bytes({1, row.code}) + args + "z";
    EXPECT_EQ(UpgradeTextTokens(old), "a" + Bytes({1, row.length, row.code}) + args + "z");
  }
}

TEST(UpgradeTextTokens, ClosingBytesNeighboursAndUnknownCodes) {
  // The old colour token with its closing 0x01, directly followed by an old edge token: the
  // closing byte is an argument, not the start of a token.
  EXPECT_EQ(UpgradeTextTokens(Bytes({1, 2, 14, 14, 17, 1, 1, 5, 'x'})),
            Bytes({1, 6, 2, 14, 14, 17, 1, 1, 2, 5, 'x'}));
  // Two in a row, both upgraded.
  EXPECT_EQ(UpgradeTextTokens(Bytes({1, 19, 1, 15})), Bytes({1, 2, 19, 1, 2, 15}));
  // 0x08 never was an old code; the scan goes on after it.
  EXPECT_EQ(UpgradeTextTokens(Bytes({1, 8, 1, 6})), Bytes({1, 8, 1, 2, 6}));
  // No 0x01: unchanged, backslashes and all.
  EXPECT_EQ(UpgradeTextTokens("a\\c[3]b\\\\"), "a\\c[3]b\\\\");
  // Cut short by the end of the text: what is there is kept, nothing is read beyond it.
  EXPECT_EQ(UpgradeTextTokens(Bytes({'a', 1, 2, 14})), Bytes({'a', 1, 6, 2, 14}));
  EXPECT_EQ(UpgradeTextTokens(Bytes({'a', 1})), Bytes({'a', 1}));
}

TEST(UpgradeTextTokens, AnOldSaveTextReadsAsTheSameTextExpandedToday) {
  // A string variable as a save of an old version holds it: colour 3, "Hello", font size
  // 20, "World", a literal backslash, a key wait, centred "End".
  const std::string old = Bytes({1, 2, 14, 14, 17, 1}) + "Hello" + Bytes({1, 3, 14, 34, 1}) +
                          "World" + Bytes({1, 1, 1, 15, 1, 20}) + "End";
  ScopedGlobals globals;
  EXPECT_EQ(UpgradeTextTokens(old), Expand("\\c[3]Hello\\f[20]World\\\\\\!<C>End"));
}

TEST(RestoreTextEscapes, TokensGoBackToTheirSpellings) {
  ScopedGlobals globals;
  EXPECT_EQ(RestoreTextEscapes(Expand("<R>A\\\\E")), "<R>A\\E");
  const char* spellings[] = {"\\E",   "\\N",   "\\<",    "\\.",     "\\!",  "\\^",
                             "<L>",   "<C>",   "<R>",    "\\A+",    "\\A-", "\\>",
                             "\\sh+", "\\sh-", "\\img[", "\\imgS[", "\\r["};
  for (const char* spelling : spellings) {
    SCOPED_TRACE(spelling);
    const std::string expanded = Expand(std::string("x") + spelling + "]");
    ASSERT_NE(expanded.find('\x01'), std::string::npos);
    EXPECT_EQ(RestoreTextEscapes(expanded), std::string("x") + spelling + "]");
  }
}

TEST(RestoreTextEscapes, SixByteTokensGoOthersStay) {
  ScopedGlobals globals;
  // Font size, icon and relative size are removed.
  EXPECT_EQ(RestoreTextEscapes(Expand("a\\f[12]b\\i[3]c\\f+[2]d")), "abcd");
  // Colour (L = 6), letter spacing (3), font slot (4), line spacing (4) and speed (6) stay.
  for (const char* kept : {"\\c[4]", "\\-[5]", "\\font[1]", "\\space[3]", "\\sp[9]"}) {
    SCOPED_TRACE(kept);
    const std::string expanded = Expand(std::string("a") + kept + "b");
    EXPECT_EQ(RestoreTextEscapes(expanded), expanded);
  }
  // An unknown argument-less code stays; raw and cut pairs neither crash nor read beyond.
  EXPECT_EQ(RestoreTextEscapes(Bytes({1, 2, 50, 1, 2, 5})), Bytes({1, 2, 50}) + "\\E");
  EXPECT_EQ(RestoreTextEscapes(Bytes({'a', 1, 2})), Bytes({'a', 1, 2}));
  EXPECT_EQ(RestoreTextEscapes(Bytes({'a', 1, 5, 14})), "a");
  // Removing a token that sits between 0x01 and 0x05 leaves a pair, which goes too.
  EXPECT_EQ(RestoreTextEscapes(Bytes({'a', 1, 1, 5, 20, 20, 20, 20, 5, 20, 20, 20, 20, 'b'})),
            "ab");
}

TEST(RestoreBackslashes, OnlyTheBackslashToken) {
  EXPECT_EQ(RestoreBackslashes(Bytes({'a', 1, 2, 1, 'b'})), "a\\b");
  EXPECT_EQ(RestoreBackslashes("a\\\\b\\c"), "a\\\\b\\c");
  EXPECT_EQ(RestoreBackslashes(Bytes({1, 2, 1, 1, 2, 1, 1, 2, 5})), Bytes({'\\', '\\', 1, 2, 5}));
  EXPECT_EQ(RestoreBackslashes(Bytes({'a', 1, 2})), Bytes({'a', 1, 2}));
}

}  // namespace

}  // namespace text_escapes_test
