// The variable part of a save: what a store written and read back keeps, how a save of a
// smaller game fits a larger store, the older text-length form and the random seed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game_globals.h"
#include "interpreter/game_random.h"
#include "interpreter/variables.h"
#include "save/save_cursor.h"

namespace {

// The first pass only measures and the second writes, and the buffer is then cut to the position
// reached. The same WriteSaveData runs in both passes, so they must agree byte for byte.
std::vector<uint8_t> Written(const Game_Variables& store) {
  Game_SaveCursor c;
  c.BeginMeasure();
  store.WriteSaveData(c);
  c.BeginWrite();
  store.WriteSaveData(c);
  c.buffer.resize(c.position);
  return c.buffer;
}

// A read counts as good only when ReadSaveData succeeds and every byte is consumed. Trailing bytes
// fail it just as a short input does.
bool ReadInto(Game_Variables& store, std::vector<uint8_t> bytes, bool apply = false,
              int16_t version = kSaveFormatVersion) {
  Game_SaveCursor c;
  c.BeginRead(std::move(bytes), version, true);
  return store.ReadSaveData(c, apply) && c.Remaining() == 0;
}

// Little-endian: byte i carries bits 8i to 8i+7, so 3 becomes 03 00 00 00.
void PutInt32(std::vector<uint8_t>& out, int32_t v) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}

class VariablesSaveTest : public ::testing::Test {
 protected:
  ScopedGlobals globals_;
};

TEST_F(VariablesSaveTest, AStoreReadBackIsTheStoreWritten) {
  // The store being read sizes its common-event lists by the game's count of common events (see
  // the next test), so the count is set to match the saved store's 2.
  G().CommonEvents.resize(2);
  Game_Variables saved;
  saved.Reset(2, std::vector<int32_t>{100, 5});
  // Map 0 has no events, and map 1's events have differing lengths, including an empty one, so
  // ragged shapes must come back as they were.
  saved.mapSelfVariables = {{}, {{1, 2, 3}, {}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 9}}};
  saved.variableSets[0][99] = -7;
  saved.variableSets[1][4] = 12;
  // A 40,000-character text is longer than a signed two-byte length can hold.
  saved.stringVariables = {"a", std::string(40000, 'x'), ""};
  saved.commonSelfNumbers[1][42] = 5;
  saved.commonSelfStrings[0][4] = "self";

  Game_Variables read;
  ASSERT_TRUE(ReadInto(read, Written(saved)));
  EXPECT_EQ(read.mapSelfVariables, saved.mapSelfVariables);
  EXPECT_EQ(read.variableSets, saved.variableSets);
  EXPECT_EQ(read.stringVariables, saved.stringVariables);
  EXPECT_EQ(read.commonSelfNumbers, saved.commonSelfNumbers);
  EXPECT_EQ(read.commonSelfStrings, saved.commonSelfStrings);
}

TEST_F(VariablesSaveTest, ASmallerSaveFitsTheStoreOfTheGameNow) {
  Game_Variables saved;
  saved.Reset(3, std::vector<int32_t>{50});
  saved.variableSets[0].assign(50, 4);
  G().CommonEvents.resize(5);
  Game_Variables read;
  read.Reset(5, std::vector<int32_t>{100});
  read.variableSets[0].assign(100, 9);
  read.stringVariables = {"a", "b", "c"};
  ASSERT_TRUE(ReadInto(read, Written(saved)));
  // The read store keeps its own size of 100. The save fills slots 0 to 49, and the slots it lacks
  // are zeroed rather than left at 9.
  ASSERT_EQ(read.variableSets[0].size(), 100u);
  EXPECT_EQ(read.variableSets[0][49], 4);
  EXPECT_EQ(read.variableSets[0][50], 0);
  EXPECT_EQ(read.variableSets[0][99], 0);
  // Strings never shrink; those the save lacks become empty.
  EXPECT_EQ(read.stringVariables, (std::vector<std::string>{"", "", ""}));
  // The common-event lists are resized to the game's 5 common events, not to the 3 the save was
  // made with.
  ASSERT_EQ(read.commonSelfNumbers.size(), 5u);
  EXPECT_EQ(read.commonSelfNumbers[4].size(), 100u);
  ASSERT_EQ(read.commonSelfStrings.size(), 5u);
  EXPECT_EQ(read.commonSelfStrings[3].size(), 5u);
}

TEST_F(VariablesSaveTest, OlderFormatsStoreTextLengthsInTwoBytes) {
  for (const int16_t version : {int16_t{110}, int16_t{111}}) {
    std::vector<uint8_t> bytes;
    PutInt32(bytes, 1);  // seed
    PutInt32(bytes, 0);  // maps
    PutInt32(bytes, 0);  // sets
    PutInt32(bytes, 1);  // strings
    if (version < 111) {
      // Before format 111 the length takes two bytes, from 111 four. The length of 3 counts the
      // terminating zero.
      bytes.insert(bytes.end(), {3, 0});
    } else {
      PutInt32(bytes, 3);
    }
    bytes.insert(bytes.end(), {'h', 'i', 0});
    PutInt32(bytes, 0);  // common-event numbers
    PutInt32(bytes, 0);  // common-event texts
    Game_Variables read;
    ASSERT_TRUE(ReadInto(read, bytes, false, version)) << version;
    EXPECT_EQ(read.stringVariables, std::vector<std::string>{"hi"});
  }
}

TEST_F(VariablesSaveTest, RefusedCountsAndShortPartsFail) {
  Game_Variables saved;
  saved.Reset(1, std::vector<int32_t>{10});
  saved.stringVariables = {"abc"};
  const std::vector<uint8_t> good = Written(saved);
  // Every proper prefix of a good save must fail, whether a count is cut short or a part is
  // missing.
  for (size_t n = 0; n < good.size(); ++n) {
    Game_Variables read;
    EXPECT_FALSE(ReadInto(read, std::vector<uint8_t>(good.begin(), good.begin() + n))) << n;
  }
  std::vector<uint8_t> sets;
  PutInt32(sets, 1);
  PutInt32(sets, 0);
  // The read refuses this count of sets before trying to read any of them.
  PutInt32(sets, 10000);  // more sets than a save may hold
  Game_Variables read;
  EXPECT_FALSE(ReadInto(read, sets));
}

TEST_F(VariablesSaveTest, TheSeedIsTakenOnlyWhenApplied) {
  // As used below, NextRandom(2, s) sets the generator state and NextRandom(1) reports it. The
  // save captures 777, the state then moves to 5, and only an applied read brings 777 back.
  NextRandom(2, 777);
  Game_Variables saved;
  const std::vector<uint8_t> bytes = Written(saved);
  NextRandom(2, 5);
  Game_Variables read;
  ASSERT_TRUE(ReadInto(read, bytes, false));
  EXPECT_EQ(NextRandom(1), 5u);
  ASSERT_TRUE(ReadInto(read, bytes, true));
  EXPECT_EQ(NextRandom(1), 777u);
}

}  // namespace
