/*
 * Tests for Game_SaveCursor, which has three modes. Measuring only advances position. Writing
 * fills buffer. Reading walks a given byte vector up to a limit, and a read that would pass that
 * limit returns false, sets overrun and leaves its target unchanged. WriteSample and kSample tie
 * the write encoding to exact bytes, and the read test walks those same bytes back.
 */
#include "save/save_cursor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/data_cursor.h"
#include "data/data_writer.h"
#include "game_globals.h"

namespace {

// Each pass, measure or write, must run this same sequence, so the measured size and the written
// bytes can both be checked against kSample.
void WriteSample(Game_SaveCursor& c) {
  c.WriteByte(0xAB);
  c.WriteInt16(-2);
  c.WriteInt32(0x01020304);
  c.WriteFloat(0.5f);
  c.WriteText16("ab");
  c.WriteText32("");
  c.WriteTextU16("xyz");
  c.WriteWith([](Game_DataWriter& out) { out.WriteInt32(-1); });
}

// Little-endian throughout: -2 becomes FE FF, 0x01020304 becomes 04 03 02 01, and 0.5f becomes 00
// 00 00 3F. Each text carries a count that includes its trailing zero, so "ab" is 03 00 a b 00 and
// the empty Text32 is 01 00 00 00 00.
const std::vector<uint8_t> kSample = {
    0xAB, 0xFE, 0xFF, 0x04, 0x03, 0x02, 0x01, 0x00, 0x00, 0x00, 0x3F, 0x03, 0x00, 'a',  'b', 0x00,
    0x01, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 'x',  'y',  'z',  0x00, 0xFF, 0xFF, 0xFF, 0xFF};

}  // namespace

TEST(SaveCursor, MeasuresThenWritesTheSameBytes) {
  Game_SaveCursor c;
  c.BeginMeasure();
  WriteSample(c);
  EXPECT_EQ(c.position, kSample.size());
  EXPECT_TRUE(c.buffer.empty());
  c.BeginWrite();
  WriteSample(c);
  EXPECT_EQ(c.buffer, kSample);
  // A writer that measured short still loses nothing.
  c.BeginWrite(3);
  WriteSample(c);
  EXPECT_EQ(c.buffer, kSample);
}

TEST(SaveCursor, ReadsStopAtTheLimitWithoutTouchingTheTarget) {
  ScopedGlobals globals;
  Game_SaveCursor c;
  c.BeginRead(kSample, 140, true);
  uint8_t b = 0;
  int16_t s = 0;
  int32_t i = 0;
  std::string t16 = "old", t32 = "old", tu16 = "old";
  ASSERT_TRUE(c.ReadByte(b) && c.ReadInt16(s) && c.ReadInt32(i));
  EXPECT_EQ(b, 0xAB);
  EXPECT_EQ(s, -2);
  EXPECT_EQ(i, 0x01020304);
  // Steps over the four bytes of the float, which is never read back.
  ASSERT_TRUE(c.Skip(4));
  ASSERT_TRUE(c.ReadText16(t16) && c.ReadText32(t32) && c.ReadRawTextU16(tu16));
  EXPECT_EQ(t16, "ab");
  EXPECT_EQ(t32, "");
  EXPECT_EQ(tu16, "xyz");
  int32_t last = 0;
  ASSERT_TRUE(c.ReadInt32(last));
  EXPECT_EQ(last, -1);
  EXPECT_FALSE(c.overrun);
  int32_t beyond = 77;
  // All 31 bytes are consumed by now, so a fifth int32 has nothing left to read.
  EXPECT_FALSE(c.ReadInt32(beyond));
  EXPECT_EQ(beyond, 77);
  EXPECT_TRUE(c.overrun);

  // A text whose bytes pass the limit leaves the position on its count.
  Game_SaveCursor shortText;
  shortText.BeginRead({0x05, 0x00, 'a', 'b'}, 140, true);
  std::string text = "kept";
  EXPECT_FALSE(shortText.ReadText16(text));
  EXPECT_EQ(text, "kept");
  // The count asks for 5 bytes but only 2 follow it.
  EXPECT_EQ(shortText.position, 0u);
  // A negative count is damage, a count of 0 an empty text.
  Game_SaveCursor negative;
  negative.BeginRead({0xFF, 0xFF}, 140, true);
  EXPECT_FALSE(negative.ReadText16(text));
  Game_SaveCursor empty;
  empty.BeginRead({0x00, 0x00}, 140, true);
  EXPECT_TRUE(empty.ReadText16(text));
  EXPECT_EQ(text, "");
}

TEST(SaveCursor, DataReadersSeeOnlyTheReadableBytes) {
  Game_SaveCursor c;
  c.BeginRead({1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}, 140, true);
  // With the limit at 8, the second reader needs bytes 4 to 12 and gets only 4 of them.
  c.readLimit = 8;
  int32_t first = 0;
  ASSERT_TRUE(c.ReadWith([&first](Game_DataCursor& in) {
    first = in.ReadInt32();
    return true;
  }));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(c.position, 4u);
  // A reader that runs past the limit fails the cursor; the bytes beyond stay in place.
  EXPECT_FALSE(c.ReadWith([](Game_DataCursor& in) {
    in.ReadInt32();
    in.ReadInt32();
    return true;
  }));
  EXPECT_TRUE(c.overrun);
  EXPECT_EQ(c.buffer.size(), 12u);
  EXPECT_EQ(c.buffer[8], 3);
}

TEST(SaveCursor, CountsAreCheckedAgainstTheBytesLeft) {
  Game_SaveCursor c;
  c.BeginRead(std::vector<uint8_t>(40), 140, true);
  // 10 entries of 4 bytes fill exactly the 40 bytes; 11 entries would need 44.
  EXPECT_TRUE(c.CheckCount(10, 4));
  EXPECT_FALSE(c.overrun);
  EXPECT_FALSE(c.CheckCount(11, 4));
  EXPECT_TRUE(c.overrun);
  c.overrun = false;
  EXPECT_FALSE(c.CheckCount(-1, 1));
  EXPECT_FALSE(c.CheckCount(int64_t{1} << 40, 1));
}

TEST(SaveCursor, CodePageTextsAreConvertedUnlessTheSaveIsUtf8) {
  ScopedGlobals globals;
  globals->CodePageIndex = 1;                                         // code page 932
  const std::vector<uint8_t> bytes = {0x03, 0x00, 0x89, 0x65, 0x00};  // "影" in code page 932
  Game_SaveCursor c;
  c.BeginRead(bytes, 140, false);
  std::string text;
  ASSERT_TRUE(c.ReadText16(text));
  EXPECT_EQ(text, "影");
  // The raw read keeps the code-page bytes unconverted.
  c.BeginRead(bytes, 140, false);
  ASSERT_TRUE(c.ReadRawText16(text));
  EXPECT_EQ(text, "\x89\x65");
}
