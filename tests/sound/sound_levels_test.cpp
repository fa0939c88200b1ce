// The sound levels as system variables (95..101): writes act on the playing music and
// background sound through the manager, and reads give back what was written.
#include "interpreter/system_values.h"
#include "sound_fixture.h"

namespace {

class SoundLevelsTest : public SoundTest {
 protected:
  SoundLevelsTest() {
    Tone("a.wav", 1000, 2.0);
    Tone("b.wav", 500, 2.0);
    Row(0, 0, "a.wav");
    Row(1, 0, "b.wav");
    manager().Play(0, 0, 0, 0, -1);
    manager().Play(1, 0, 0, 0, -1);
    Frame(3);
  }
  Game_SystemValues values_;
};

TEST_F(SoundLevelsTest, VolumeWritesFadeInThreeFramesAndReadBack) {
  const int32_t bgm = manager().currentBgmHandle;
  ASSERT_EQ(Snd_Inspect(bgm).volume, 250);
  values_.SetSystemVariable(95, 40);
  EXPECT_EQ(values_.GetSystemVariable(95), 40);
  EXPECT_EQ(manager().bgmFadeCounter, 3);  // no fade ran: a 3-frame one starts
  Frame(4);
  EXPECT_EQ(Snd_Inspect(bgm).volume, 100);  // 40 % x 2.5
  // The master volume scales the row's percent with a 1-frame fade, stored at least 0.
  values_.SetSystemVariable(101, 50);
  EXPECT_EQ(values_.GetSystemVariable(101), 50);
  Frame(2);
  EXPECT_EQ(Snd_Inspect(manager().currentBgsHandle).volume, 125);
  values_.SetSystemVariable(100, -20);
  EXPECT_EQ(values_.GetSystemVariable(100), 0);
  Frame(2);
  EXPECT_EQ(Snd_Inspect(bgm).volume, 0);
}

TEST_F(SoundLevelsTest, SpeedWritesChangeTheFrequencyAsHeard) {
  values_.SetSystemVariable(96, 150);
  values_.SetSystemVariable(98, 50);
  EXPECT_EQ(values_.GetSystemVariable(96), 150);
  EXPECT_EQ(values_.GetSystemVariable(98), 50);
  EXPECT_EQ(Snd_Inspect(manager().currentBgmHandle).frequency, 72000);
  EXPECT_EQ(Snd_Inspect(manager().currentBgsHandle).frequency, 24000);
  const size_t from = Headless_AudioCapture().size() / 2;
  Frame(10);
  const std::vector<float> out = Headless_AudioCapture();
  // 1000 Hz at 150 % is 1500 Hz; 500 Hz at 50 % is 250 Hz.
  EXPECT_GT(Audio_Goertzel(out, from + 800, 4800, 1500), 0.1);
  EXPECT_GT(Audio_Goertzel(out, from + 800, 4800, 250), 0.1);
  // The old pitch is gone. The two full-scale tones clip in the mix, and clipping adds
  // 1500 - 2 x 250 = 1000 Hz at a seventh of the tones' level: far below them still.
  EXPECT_LT(Audio_Goertzel(out, from + 3200, 4000, 1000),
            0.25 * Audio_Goertzel(out, from + 3200, 4000, 1500));
}

}  // namespace
