/*
 * Checks the byte reader Game_DataCursor and the generator MsRand: little-endian reads,
 * length-prefixed strings cut at their first NUL, and an overrun flag that is set when a read,
 * count check or seek goes past the end, with the read giving zero.
 */
#include "data/data_cursor.h"

#include <gtest/gtest.h>

#include "data/data_file.h"

namespace {

TEST(MsRand, MatchesTheRunTimeSequence) {
  MsRand r(1);
  const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
  for (int value : expected) EXPECT_EQ(r.Next(), value);
  MsRand zero(0);
  EXPECT_EQ(zero.Next(), 38);
}

TEST(DataCursor, ReadsLittleEndianFields) {
  // 78 56 34 12 reads as 0x12345678. FE FF is 0xFFFE, which is -2 as a signed 16-bit value. 80 is
  // -128 as a signed byte.
  Game_DataCursor c({0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0x80});
  EXPECT_EQ(c.ReadInt32(), 0x12345678);
  EXPECT_EQ(c.ReadInt16(), -2);
  EXPECT_EQ(c.ReadSignedByte(), -128);
  EXPECT_FALSE(c.overrun);
  EXPECT_TRUE(c.AtEnd());
}

TEST(DataCursor, ReadPastTheEndGivesZeroAndSetsOverrun) {
  Game_DataCursor c({1, 2, 3});
  // Four bytes are wanted but only three are left, so the read gives 0 and leaves the position at
  // the end. Later reads give 0 too.
  EXPECT_EQ(c.ReadInt32(), 0);
  EXPECT_TRUE(c.overrun);
  EXPECT_EQ(c.position, 3u);
  EXPECT_EQ(c.ReadByte(), 0);
}

TEST(DataCursor, StringsStopAtTheirFirstNul) {
  struct Case {
    std::vector<uint8_t> bytes;
    std::string text;
    bool overrun;
  };
  const Case cases[] = {
      {{0, 0, 0, 0}, "", false},
      {{1, 0, 0, 0, 0}, "", false},
      {{3, 0, 0, 0, 'a', 'b', 'c'}, "abc", false},  // no NUL: all bytes
      {{4, 0, 0, 0, 'a', 0, 'c', 0}, "a", false},
      {{9, 0, 0, 0, 'a'}, "", true},              // count beyond the bytes left
      {{0xFF, 0xFF, 0xFF, 0xFF, 'a'}, "", true},  // negative count
  };
  for (const Case& k : cases) {
    Game_DataCursor c(k.bytes);
    c.textsAreUtf8 = true;
    EXPECT_EQ(c.ReadString(), k.text);
    EXPECT_EQ(c.overrun, k.overrun);
  }
}

TEST(DataCursor, CheckCountRefusesNegativeAndOversizedCounts) {
  Game_DataCursor c(std::vector<uint8_t>(10));
  // Two items of 4 bytes need 8 of the 10 bytes. Three need 12, so the check fails.
  EXPECT_TRUE(c.CheckCount(2, 4));
  EXPECT_TRUE(c.CheckCount(0, 4));
  EXPECT_FALSE(c.overrun);
  EXPECT_FALSE(c.CheckCount(3, 4));
  EXPECT_TRUE(c.overrun);
  Game_DataCursor d(std::vector<uint8_t>(10));
  EXPECT_FALSE(d.CheckCount(-1, 1));
  EXPECT_TRUE(d.overrun);
}

TEST(DataCursor, SeekBeyondTheEndSetsOverrun) {
  Game_DataCursor c(std::vector<uint8_t>(4));
  c.Seek(4);
  EXPECT_FALSE(c.overrun);
  c.Seek(5);
  EXPECT_TRUE(c.overrun);
}

}  // namespace
