// The manager's life: the replacement at a reset, table sizing, Reset, copy, and the
// guards against rows and kinds outside the tables.
#include "sound_fixture.h"

#include "sound/sound_lifecycle.h"

namespace {

TEST_F(SoundTest, TheResetReplacementStopsFadesOutAndDeletesEverySound) {
  Tone("a.wav", 440);
  Tone("se.wav", 880);
  Row(0, 1, "a.wav");
  Row(2, 0, "se.wav");
  manager().Play(0, 1, 0, 0, -1);
  manager().Play(2, 0, 0, 0, 7);
  Frame(3);
  ASSERT_EQ(Snd_PlayingCount(), 2);
  // Setting the scale to 1.0 first means the 2.5 checked at the end can only come from the
  // replacement's own sizing and update.
  manager().volumeScale = 1.0;
  const int32_t bgm = manager().currentBgmHandle;
  RecordingSoundPlatform platform;
  ReplaceSoundManager();
  // Stops first (the BGM's one-frame fade, every SE), then two deletions of every sound:
  // the reset's own and the fresh manager's end.
  const std::vector<std::string> order = platform.Only({"Stop", "DeleteAll"});
  // At least one Stop must come before the two final DeleteAll calls, so fewer than three entries
  // already fails.
  ASSERT_GE(order.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(order.end() - 2, order.end()),
            (std::vector<std::string>{"DeleteAll", "DeleteAll"}));
  // The search stops before the last two entries, so the current BGM's Stop must come before both
  // deletions.
  EXPECT_NE(std::find(order.begin(), order.end() - 2, "Stop " + std::to_string(bgm)),
            order.end() - 2);
  EXPECT_EQ(Snd_SoundCount(), 0);
  EXPECT_EQ(manager().currentBgmHandle, 0);
  EXPECT_EQ(manager().bgmFadeCounter, -1);
  EXPECT_TRUE(manager().seQueue.empty());
  EXPECT_EQ(manager().midiState.size(), static_cast<size_t>(kRows + 10 + 20));
  EXPECT_EQ(manager().volumeScale, 2.5);  // sized, then one update at version 250
  EXPECT_FALSE(manager().entriesScanned);
}

// With 12 rows for type 1, the MIDI table and the BGM file-type row get 12 + 20 = 32 entries,
// while the BGS row keeps the fixture's size.
TEST_F(SoundTest, SizeTablesGivesTheRowCountPlusTwenty) {
  G().SystemDatabase.SetDataCount(1, 12);
  manager().volumeScale = 1.0;
  EXPECT_EQ(manager().SizeTables(), 1);
  EXPECT_EQ(manager().midiState, std::vector<int32_t>(32, 0));
  EXPECT_EQ(manager().oggRow[0].size(), 32u);
  EXPECT_EQ(manager().oggRow[1].size(), static_cast<size_t>(kRows + 10 + 20));
  EXPECT_EQ(manager().volumeScale, 2.5);
}

TEST_F(SoundTest, ResetEmptiesTheManagerButKeepsTheVolumeScale) {
  Tone("a.wav", 440);
  Row(0, 0, "a.wav");
  // At version 210 the update leaves the scale at 1.0, not the 2.5 it gets at 250, so the check
  // after Reset shows the value was kept.
  G().BasicData.settingWords[Game_BasicData::kWordVersion] = 210;
  manager().Play(0, 0, 10, 0, -1);
  Frame();
  ASSERT_EQ(manager().volumeScale, 1.0);
  EXPECT_EQ(manager().Reset(), 1);
  EXPECT_EQ(manager().volumeScale, 1.0);
  EXPECT_EQ(manager().bgmFadeCounter, -1);
  EXPECT_EQ(manager().currentBgmHandle, 0);
  EXPECT_EQ(manager().bgmTarget, 100);
  EXPECT_FALSE(manager().entriesScanned);
  EXPECT_EQ(Snd_SoundCount(), 0);
}

TEST_F(SoundTest, CopyingOntoItselfChangesNothingAndAnyManagersEndDeletesEverySound) {
  Tone("a.wav", 440);
  Row(0, 0, "a.wav");
  manager().Play(0, 0, 0, 0, -1);
  manager().fileSoundCache[0]["Data/x.ogg"] = 5;
  Game_SoundManager& self = manager();
  // The assignment goes through a reference to the same object; the BGM handle, the one cache
  // entry and the one loaded sound must all survive it.
  manager() = self;
  EXPECT_NE(manager().currentBgmHandle, 0);
  EXPECT_EQ(manager().fileSoundCache[0].size(), 1u);
  EXPECT_EQ(Snd_SoundCount(), 1);
  { Game_SoundManager temporary; }
  EXPECT_EQ(Snd_SoundCount(), 0);
}

TEST_F(SoundTest, TablesReadZeroOutsideGrowOnWritesAndDropNegativeRows) {
  std::vector<int32_t> table(3, 0);
  // A negative row is dropped without growing the table.
  Game_SoundManager::TableSet(table, -11, 1);
  EXPECT_EQ(table.size(), 3u);
  // Writing row 7 grows the table to 8 entries.
  Game_SoundManager::TableSet(table, 7, 1);
  EXPECT_EQ(table.size(), 8u);
  EXPECT_EQ(Game_SoundManager::TableGet(table, 7), 1);
  EXPECT_EQ(Game_SoundManager::TableGet(table, 99), 0);
  EXPECT_EQ(Game_SoundManager::TableGet(table, -1), 0);
  // A row at the limit is dropped too, so the size stays 8.
  Game_SoundManager::TableSet(table, kMaxSoundRows, 1);
  EXPECT_EQ(table.size(), 8u);
}

TEST_F(SoundTest, KindsOutsideZeroToTwoDoNothing) {
  RecordingSoundPlatform platform;
  for (int32_t kind : {-1, 3, 15}) {
    manager().Play(kind, 0, 0, 0, 0);
    EXPECT_EQ(manager().PlayFile(kind, 0, 0, 100, 100, 0, "a.ogg"), kNothingToPlay);
    EXPECT_TRUE(manager().LoadEntrySound(kind, 0));
    EXPECT_FALSE(manager().UnloadEntrySound(kind, 0));
    manager().ReleaseHandle(kind, 5);
  }
  // Each call returned early, so none reached the platform.
  EXPECT_TRUE(platform.calls.empty());
}

}  // namespace
