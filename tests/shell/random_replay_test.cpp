/*
 * Tests the game's random generator and its replay record. NextRandom is compared draw by draw
 * with std::minstd_rand0 and checked in its set, read and zero-seed modes. Game_Replay is checked
 * for the seed marker it opens with, run-length recording, playback (which uses up runs and
 * reports the end through the error box), seed checks from position 10, and reading its part of a
 * save through Game_SaveCursor.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "game_globals.h"
#include "interpreter/game_random.h"
#include "platform/headless.h"
#include "platform/timer.h"
#include "save/game_replay.h"
#include "save/save_cursor.h"
#include "shell/shell_links.h"
#include "shell_fixture.h"

namespace {

TEST(NextRandom, MatchesTheMinimalStandardGeneratorWithLargeValuesSkipped) {
  // The standard fixes minstd_rand0's 10,000th value from seed 1.
  std::minstd_rand0 check(1);
  check.discard(9999);
  ASSERT_EQ(check(), 1043618065u);

  // For each seed, NextRandom(2, seed) sets the state and each NextRandom(0) must equal the next
  // reference value not above 2,000,000,000; the do-while skips larger ones, so one draw can
  // advance the reference several steps. The seeds include 1 and 2147483646, the two ends of
  // minstd's state range, whose values are never 0.
  for (uint32_t seed : {1u, 42u, 123456789u, 2000000000u, 2147483646u}) {
    std::minstd_rand0 reference(seed);
    NextRandom(2, seed);
    for (int i = 0; i < 100000; ++i) {
      uint32_t expected;
      do {
        expected = static_cast<uint32_t>(reference());
      } while (expected > 2000000000u);
      const uint32_t got = NextRandom(0);
      ASSERT_EQ(got, expected) << "seed " << seed << " draw " << i;
      ASSERT_GE(got, 1u);
    }
  }
}

// Waiting 1234 ms makes the tick count nonzero, so a zero seed replaced by it can be told apart.
// Mode 2 sets and returns the seed; modes 1 and 7 return it without drawing.
TEST(NextRandom, ReadingSettingAndZeroSeeds) {
  Headless_Start(Headless_Config{});
  Time_Wait(1234);
  const uint32_t tick = static_cast<uint32_t>(Time_GetMs());
  ASSERT_NE(tick, 0u);
  EXPECT_EQ(NextRandom(2, 5), 5u);
  EXPECT_EQ(NextRandom(1), 5u);
  EXPECT_EQ(NextRandom(7), 5u);
  EXPECT_EQ(NextRandom(2, 0), tick);  // a zero seed takes the tick count
  EXPECT_EQ(NextRandom(1), tick);
  // 2^31 - 1 steps to 0, which then reads the tick count (whatever its size).
  NextRandom(2, 2147483647u);
  EXPECT_EQ(NextRandom(0), tick);
  // 4294967294 is twice 2^31 - 1, so it too steps to 0 and reads the tick count.
  NextRandom(2, 4294967294u);
  EXPECT_EQ(NextRandom(0), tick);
}

// The seed stored is the one current when the record is built, here 31337, set just before.
TEST(Replay, StartsWithASeedMarker) {
  NextRandom(2, 31337);
  Game_Replay replay;
  ASSERT_EQ(replay.codes.size(), 1u);
  EXPECT_EQ(replay.codes[0], kReplaySeedMarker);
  EXPECT_EQ(replay.values[0], 31337);
}

// Trace: 240 records close one run as code 240 with value 0x10; two more are closed by 0x01 as
// code 2; FlushRun writes the pending 0x01 run of 1, and a second FlushRun with runLength 0 writes
// nothing.
TEST(Replay, RunLengthCodes) {
  Game_Replay r;
  for (int i = 0; i < 240; ++i) r.Record(0x10);
  ASSERT_EQ(r.codes.size(), 2u);
  EXPECT_EQ(r.codes[1], 240);
  EXPECT_EQ(r.values[1], 0x10);
  EXPECT_EQ(r.runLength, 0);
  r.Record(0x10);  // the 241st pass opens a new run of the same value
  EXPECT_EQ(r.runLength, 1);
  r.Record(0x10);
  r.Record(0x01);  // a change closes the open run
  ASSERT_EQ(r.codes.size(), 3u);
  EXPECT_EQ(r.codes[2], 2);
  EXPECT_EQ(r.values[2], 0x10);
  r.FlushRun();
  ASSERT_EQ(r.codes.size(), 4u);
  EXPECT_EQ(r.codes[3], 1);
  EXPECT_EQ(r.values[3], 0x01);
  EXPECT_EQ(r.runLength, 0);
  r.FlushRun();
  EXPECT_EQ(r.codes.size(), 4u);
}

class ReplayPlayTest : public ShellTest {
 protected:
  ReplayPlayTest() { Start(Keys({{1, {0x1C}}})); }  // Enter closes the reports
};

// Each played pass takes one from the current code, so runs that are used up read 0 afterwards. A
// code already 0, as the 0x22 entry, is passed over. Play past the end sets ReplayFinished, shows
// the end message and still counts a pass.
TEST_F(ReplayPlayTest, PlaysRunsAndReportsTheEnd) {
  Game_Replay r;
  r.codes = {kReplaySeedMarker, 2, 0, 1};
  r.values = {5, 0x11, 0x22, 0};
  EXPECT_EQ(r.Play(), 0x11);
  EXPECT_EQ(r.Play(), 0x11);
  EXPECT_EQ(r.Play(), 0);  // a run of value 0 holds no key
  EXPECT_EQ(r.codes, (std::vector<uint8_t>{kReplaySeedMarker, 0, 0, 0}));
  EXPECT_EQ(r.passesPlayed, 3);
  EXPECT_FALSE(globals_->ReplayFinished);
  EXPECT_EQ(r.Play(), 0);
  EXPECT_TRUE(globals_->ReplayFinished);
  EXPECT_EQ(r.passesPlayed, 4);
  EXPECT_EQ(globals_->GameScreen.lastErrorText, "リプレイデータが終了しました\n\n");
  EXPECT_EQ(links_.flushCount, 1);
}

// The ten zero codes are empty runs that are skipped. The mismatch at position 11 is reported with
// its stored and current seeds, but play goes on to the run of 3 at 12; one pass of it leaves
// readPosition on 12.
TEST_F(ReplayPlayTest, SeedChecksFromPositionTen) {
  NextRandom(2, 1000);
  Game_Replay r;
  r.codes.assign(10, 0);
  r.values.assign(10, 0);
  r.codes[3] = kReplaySeedCheck;  // before position 10: never compared
  r.values[3] = 1;
  r.codes.push_back(kReplaySeedCheck);
  r.values.push_back(1000);  // agrees
  r.codes.push_back(kReplaySeedCheck);
  r.values.push_back(999);  // differs
  r.codes.push_back(3);
  r.values.push_back(0x80);
  EXPECT_EQ(r.Play(), 0x80);
  EXPECT_EQ(globals_->GameScreen.lastErrorText, "乱数シードが違います 保存=999 現在=1000\n\n");
  EXPECT_EQ(r.readPosition, 12);
}

std::vector<uint8_t> Le32(int32_t v) {
  std::vector<uint8_t> b(4);
  std::memcpy(b.data(), &v, 4);
  return b;
}

Game_SaveCursor Reading(std::vector<uint8_t> bytes) {
  Game_SaveCursor cursor;
  cursor.BeginRead(std::move(bytes), kSaveFormatVersion, true);
  return cursor;
}

// Traced: a present byte 1, a 32-bit count of 3, then each entry's code byte and its value. Codes
// 250 and 251 carry four bytes and 240 one unsigned byte (0xFF reads 255). The record is replaced,
// so no seed marker remains, and the trailing 0xEE is left unread.
TEST(ReplaySaveData, ReadsEntriesWithTheirWidths) {
  std::vector<uint8_t> data = {1};
  auto add = [&](std::vector<uint8_t> bytes) {
    data.insert(data.end(), bytes.begin(), bytes.end());
  };
  add(Le32(3));
  add({250});
  add(Le32(-5));
  add({240, 0xFF});
  add({251});
  add(Le32(123456));
  data.push_back(0xEE);  // the next part of the save
  Game_Replay r;
  Game_SaveCursor cursor = Reading(data);
  ASSERT_TRUE(r.ReadSaveData(cursor));
  EXPECT_FALSE(cursor.overrun);
  EXPECT_EQ(cursor.position, data.size() - 1);
  EXPECT_EQ(r.codes, (std::vector<uint8_t>{250, 240, 251}));
  EXPECT_EQ(r.values, (std::vector<int32_t>{-5, 255, 123456}));
}

// A present byte of 0 means no replay part: only that byte is read and the call succeeds.
TEST(ReplaySaveData, AbsentPartLeavesTheRecord) {
  Game_Replay r;
  r.Record(3);
  const Game_Replay before = r;
  Game_SaveCursor cursor = Reading({0, 9, 9, 9});
  EXPECT_TRUE(r.ReadSaveData(cursor));
  EXPECT_EQ(cursor.position, 1u);
  EXPECT_EQ(r.codes, before.codes);
  EXPECT_EQ(r.runLength, before.runLength);
}

// A fresh record holds its seed marker, so 1 entry afterwards means untouched. The truncated
// stream has a count of 2, a full first entry, then code 250 with only two of its four value
// bytes.
TEST(ReplaySaveData, DamagedStreams) {
  struct Case {
    std::vector<uint8_t> bytes;
    size_t entriesAfter;  // what the record holds afterwards
  };
  std::vector<uint8_t> negative = {1};
  for (uint8_t b : Le32(-1)) negative.push_back(b);
  std::vector<uint8_t> huge = {1};
  for (uint8_t b : Le32(0x7FFFFFFF)) huge.push_back(b);
  std::vector<uint8_t> truncated = {1, 2, 0, 0, 0, 5, 0x10, 250, 1, 2};  // second value short
  const Case cases[] = {
      {{}, 1},                         // no present byte
      {{1, 2, 0}, 1},                  // short count
      {negative, 1},                   // rejected before any resize
      {huge, 1},      {truncated, 2},  // keeps what was read
  };
  for (const Case& c : cases) {
    Game_Replay r;
    Game_SaveCursor cursor = Reading(c.bytes);
    EXPECT_FALSE(r.ReadSaveData(cursor));
    EXPECT_TRUE(cursor.overrun);
    EXPECT_EQ(r.codes.size(), c.entriesAfter);
  }
}

}  // namespace
