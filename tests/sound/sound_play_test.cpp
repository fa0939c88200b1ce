// Playing and stopping over the real sound family: the edge cases of BGM, BGS and SE
// requests as one table of scenarios, and the mixer as the oracle of what is heard.
#include "sound_fixture.h"

namespace {

class SoundPlayTest : public SoundTest {
 protected:
  SoundPlayTest() {
    Tone("a.wav", 440, 2.0);
    Tone("b.wav", 660, 2.0);
    Tone("c.wav", 550, 2.0);
    Tone("se.wav", 880, 0.5);
    Row(0, 0, "a.wav");
    Row(0, 1, "b.wav");
    Row(0, 2, "c.wav");
    Row(1, 0, "a.wav");
    Row(1, 1, "b.wav", 0);
    Row(2, 0, "se.wav");
    Row(2, 1, "");
  }
  Snd_VoiceInfo Bgm() { return Snd_Inspect(manager().currentBgmHandle); }
};

TEST_F(SoundPlayTest, Row65535StopsLikeMinusOne) {
  manager().Play(0, 0, 0, 0, -1);
  Frame(2);
  manager().Play(0, 65535, 0, 0, -1);
  EXPECT_EQ(G().GameSystem.currentBgmRow, -1);
  Frame(2);
  EXPECT_EQ(Snd_PlayingCount(), 0);
  // Switched off in Game.ini, the row is only recorded, unchanged.
  G().SEandBGM = 1;
  manager().Play(0, 65535, 0, 0, -1);
  EXPECT_EQ(G().GameSystem.currentBgmRow, 65535);
}

TEST_F(SoundPlayTest, TheSameBgmRowAgainJumpsOnlyWithAStartPosition) {
  manager().Play(0, 0, 0, 0, -1);
  Frame(30);
  const int64_t before = Snd_GetPositionMs(manager().currentBgmHandle);
  manager().Play(0, 0, 0, 0, -1);
  EXPECT_EQ(manager().bgmFadeCounter, -1);
  manager().Play(0, 0, 0, 1500, -1);
  EXPECT_EQ(manager().bgmFadeCounter, -1);
  EXPECT_NEAR(Snd_GetPositionMs(manager().currentBgmHandle), 1500, 10);
  EXPECT_GT(before, 400);
  EXPECT_EQ(Bgm().volume, 250);  // kept
  // The same BGS row is ignored even with a start position.
  manager().Play(1, 0, 0, 0, -1);
  Frame(30);
  manager().Play(1, 0, 0, 1500, -1);
  EXPECT_LT(Snd_GetPositionMs(manager().currentBgsHandle), 600);
}

TEST_F(SoundPlayTest, ASecondChangeMidFadeCutsTheFirstOldBgmAndOneVoiceRemains) {
  manager().Play(0, 0, 0, 0, -1);
  Frame(2);
  const int32_t first = manager().currentBgmHandle;
  manager().Play(0, 1, 30, 0, -1);
  Frame(10);
  EXPECT_EQ(Snd_PlayingCount(), 2);
  EXPECT_EQ(manager().fadingBgmHandle, first);
  manager().Play(0, 2, 30, 0, -1);
  EXPECT_EQ(Snd_IsPlaying(first), -1);  // released at once
  EXPECT_EQ(Snd_PlayingCount(), 2);
  Frame(32);
  EXPECT_EQ(Snd_PlayingCount(), 1);
  EXPECT_EQ(manager().fadingBgmHandle, 0);
  const std::vector<float> out = Headless_AudioCapture();
  const size_t tail = out.size() / 2 - 4800;
  EXPECT_GT(Audio_Goertzel(out, tail, 4800, 550), 0.5);
  EXPECT_LT(Audio_Goertzel(out, tail, 4800, 660), 0.02);  // -40 dB: no second voice
  EXPECT_LT(Audio_Goertzel(out, tail, 4800, 440), 0.02);
}

TEST_F(SoundPlayTest, StoppingWithoutAFadeDeletesAnAuthorRowsSoundAtOnce) {
  manager().Play(0, 0, 0, 0, -1);
  const int32_t h = manager().currentBgmHandle;
  manager().Play(0, -1, 0, 0, -1);
  EXPECT_EQ(Snd_IsPlaying(h), -1);
  EXPECT_EQ(manager().RowHandle(0, 0), 0);
  // A file-name row's sound stays in the file cache.
  const int32_t row = manager().PlayFile(0, 0, 0, 100, 100, 0, "b.wav");
  manager().Play(0, row, 0, 0, -1);
  const int32_t named = manager().currentBgmHandle;
  manager().Play(0, -1, 0, 0, -1);
  EXPECT_EQ(Snd_IsPlaying(named), 1);
  EXPECT_EQ(manager().fileSoundCache[0].at("Data/b.wav"), named);
  Frame(2);
  EXPECT_EQ(Snd_PlayingCount(), 0);
}

TEST_F(SoundPlayTest, BackgroundSoundVolumes) {
  // A row at 0 % plays at 100 %; at master volume 0 the target is 1, not 0.
  manager().Play(1, 1, 0, 0, -1);
  EXPECT_EQ(manager().bgsTarget, 100);
  EXPECT_EQ(G().GameSystem.bgsVolume, 0);  // the row's item as stored
  manager().Play(1, -1, 0, 0, -1);
  G().GameSystem.bgsMasterVolume = 0;
  manager().Play(1, 0, 0, 0, -1);
  EXPECT_EQ(manager().bgsTarget, 1);
}

TEST_F(SoundPlayTest, EffectsTaggedUntaggedAndStopped) {
  // Two untagged plays restart the row's one sound; two tagged ones overlap.
  manager().Play(2, 0, 0, 0, 0);
  manager().Play(2, 0, 0, 0, 0);
  Frame();
  EXPECT_EQ(Snd_PlayingCount(), 1);
  manager().Play(2, 0, 0, 0, 3);
  manager().Play(2, 0, 0, 0, 3);
  Frame();
  EXPECT_EQ(Snd_PlayingCount(), 3);
  // StopSe(0) stops the untagged sound and every row, but not the copies of tag 3.
  manager().StopSe(0);
  EXPECT_EQ(Snd_PlayingCount(), 2);
  manager().StopSe(-1);
  EXPECT_EQ(Snd_PlayingCount(), 0);
  EXPECT_TRUE(manager().seQueue.empty());

  // With the SE master volume at 0 not even a stop request runs.
  manager().Play(2, 0, 0, 0, 5);
  Frame();
  G().GameSystem.seMasterVolume = 0;
  manager().Play(2, -1, 0, 0, 5);
  Frame();
  EXPECT_EQ(Snd_PlayingCount(), 1);
}

TEST_F(SoundPlayTest, AnEffectWithoutASoundQueuesNothingThatCouldStopOthers) {
  manager().Play(2, 0, 0, 0, 4);
  Frame();
  ASSERT_EQ(Snd_PlayingCount(), 1);
  manager().PlayDbSe(1);  // empty name: nothing queued
  EXPECT_EQ(manager().seQueue.size(), 1u);
  Row(2, 2, "missing.wav");
  manager().Play(2, 2, 0, 0, -1);  // tagged, no sound: no copy, no stop marker
  Frame();
  EXPECT_EQ(Snd_PlayingCount(), 1);
}

TEST_F(SoundPlayTest, AHalfSecondEffectFinishesAfterThirtyFramesAndIsReleased) {
  // Untagged: the row's own sound, released when it has played.
  manager().Play(2, 0, 0, 0, 0);
  int frames = 0;
  for (; !manager().seQueue.empty() && frames < 100; ++frames) Frame();
  EXPECT_EQ(frames, 31);  // 30 frames of sound, then the update that sees it ended
  EXPECT_EQ(Snd_SoundCount(), 0);
  EXPECT_EQ(manager().RowHandle(2, 0), 0);
  // Tagged (as the choice window plays): the copy is deleted, the row keeps its sound.
  manager().PlayDbSe(0);
  for (frames = 0; !manager().seQueue.empty() && frames < 100; ++frames) Frame();
  EXPECT_EQ(frames, 31);
  EXPECT_EQ(Snd_SoundCount(), 1);
  EXPECT_NE(manager().RowHandle(2, 0), 0);
}

}  // namespace

namespace sound_play_test_extremes {

// Volumes, speeds, master volumes and loop starts from game data can be any int: the
// products stay in 64 bits (the sanitizers watch) and reach the platform clamped: volume
// 0..255, a frequency of 1/16 to 16 times the sound's own rate, or its own rate where the
// product is 0 or less (a BGS speed may be negative). A product of 0 or less is silence, or
// the 1 % floor that background sounds and effects keep (platform volume 2).
TEST_F(SoundPlayTest, ExtremeVolumesSpeedsAndMastersReachThePlatformClamped) {
  struct Case {
    int32_t value;   // volume, speed and loop start of the rows
    int32_t master;  // every master volume
    int loudest;     // the platform volume at most (255 is also the least for the first)
    int rateFactor;  // the frequency as a multiple of the own rate
  };
  const Case cases[] = {{INT32_MAX, INT32_MAX, 255, 16},
                        {INT32_MIN, 100, 2, 1},
                        {100, INT32_MIN, 2, 1},
                        {-50, 100, 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " " << c.master);
    Game_System& system = G().GameSystem;
    system.bgmMasterVolume = system.bgsMasterVolume = system.seMasterVolume = c.master;
    for (int kind = 0; kind < 3; ++kind) Row(kind, 3, "a.wav", c.value, c.value, c.value);
    manager().Play(0, 3, 0, 0, -1);
    manager().Play(1, 3, 0, 0, -1);
    manager().Play(2, 3, 0, 0, 0);
    Frame(3);
    for (int32_t h :
         {manager().currentBgmHandle, manager().currentBgsHandle, manager().RowHandle(2, 3)}) {
      const Snd_VoiceInfo v = Snd_Inspect(h);
      if (!v.playing) continue;  // a silent effect is not started at all
      EXPECT_LE(v.volume, c.loudest) << h;
      if (c.loudest == 255) {
        EXPECT_EQ(v.volume, 255) << h;
      }
      EXPECT_EQ(v.frequency, v.rate * c.rateFactor) << h;
    }
    manager().Play(0, -1, 0, 0, -1);
    manager().Play(1, -1, 0, 0, -1);
    manager().StopSe(0);
    Frame(3);
  }
}

}  // namespace sound_play_test_extremes
