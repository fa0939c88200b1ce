// Releasing: one handle, one row's sound, every idle sound or every sound, with the row
// table, base frequencies and file cache kept in step.
#include "sound_fixture.h"

namespace {

class SoundReleaseTest : public SoundTest {
 protected:
  SoundReleaseTest() {
    Tone("a.wav", 440, 1.0);
    Tone("b.wav", 660, 1.0);
    Row(0, 0, "a.wav");
    Row(1, 0, "b.wav");
    Row(2, 0, "a.wav");
  }
};

TEST_F(SoundReleaseTest, ReleaseHandleSparesTheCurrentSoundOfItsOwnKindOnly) {
  manager().Play(0, 0, 0, 0, -1);
  const int32_t bgm = manager().currentBgmHandle;
  manager().ReleaseHandle(0, bgm);
  EXPECT_EQ(Snd_IsPlaying(bgm), 1);
  // As an SE it goes when an SE row holds it.
  manager().rowHandles[2][1] = bgm;
  manager().ReleaseHandle(2, bgm);
  EXPECT_EQ(Snd_IsPlaying(bgm), -1);
  EXPECT_EQ(manager().RowHandle(2, 1), 0);
  EXPECT_EQ(manager().baseFrequency[bgm], 0);
}

TEST_F(SoundReleaseTest, ReleaseHandleOfASoundNoRowHoldsOnlyDropsItsCacheEntry) {
  manager().LoadFileSound(2, kRows, "b.wav");
  const int32_t h = manager().fileSoundCache[1].at("Data/b.wav");
  manager().ReleaseHandle(2, h);
  EXPECT_FALSE(manager().fileSoundCache[1].contains("Data/b.wav"));
  EXPECT_EQ(Snd_IsPlaying(h), 0);  // still loaded
}

TEST_F(SoundReleaseTest, UnloadEntrySound) {
  manager().Play(1, 0, 0, 0, -1);
  const int32_t bgs = manager().currentBgsHandle;
  // The current BGS is kept whatever kind is named.
  manager().rowHandles[0][3] = bgs;
  manager().rowHandles[2][3] = bgs;
  for (int kind : {0, 1, 2}) EXPECT_FALSE(manager().UnloadEntrySound(kind, 3));
  EXPECT_FALSE(manager().UnloadEntrySound(2, 4));  // no sound
  EXPECT_FALSE(manager().UnloadEntrySound(2, -1));
  // A file-name row drops its cache entry: the next play by name reads the file again.
  const int32_t row = manager().PlayFile(2, 0, 0, 100, 100, 0, "a.wav");
  const int32_t h = manager().RowHandle(2, row);
  EXPECT_TRUE(manager().UnloadEntrySound(2, row));
  EXPECT_EQ(Snd_IsPlaying(h), -1);
  EXPECT_FALSE(manager().fileSoundCache[1].contains("Data/a.wav"));
  EXPECT_EQ(manager().RowHandle(2, row), 0);
}

TEST_F(SoundReleaseTest, ReleaseSoundsKeepsWhatPlaysOrWaitsUnlessAllAreAsked) {
  manager().Play(0, 0, 0, 0, -1);
  Frame();
  manager().LoadEntrySound(2, 0);
  manager().Play(2, 0, 5, 0, 0);  // queued, waiting
  Row(2, 1, "b.wav");
  manager().LoadEntrySound(2, 1);  // idle
  const int32_t idle = manager().RowHandle(2, 1);
  EXPECT_TRUE(manager().ReleaseSounds(false));
  EXPECT_EQ(Snd_IsPlaying(idle), -1);
  EXPECT_EQ(manager().RowHandle(2, 1), 0);
  EXPECT_NE(manager().RowHandle(2, 0), 0);
  EXPECT_EQ(Snd_IsPlaying(manager().currentBgmHandle), 1);
  // A current BGM that is not playing at the moment is released, and stays recorded.
  const int32_t bgm = manager().currentBgmHandle;
  Snd_Stop(bgm);
  manager().ReleaseSounds(false);
  EXPECT_EQ(Snd_IsPlaying(bgm), -1);
  EXPECT_EQ(manager().currentBgmHandle, bgm);
  manager().ReleaseSounds(true);
  EXPECT_EQ(Snd_SoundCount(), 0);
  EXPECT_TRUE(manager().fileSoundCache[0].empty());
}

}  // namespace
