// Sounds far above the output rate and effects placed into speeds not yet heard: pitch and
// level measured with Goertzel on tones made by sox, the band above the output's half rate
// gone (no alias), no block silent while a sound plays, the same samples however the blocks
// cut them, and a block that makes no more than it plays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/snd.h"
#include "support/audio_support.h"

namespace snd_speed_test {

namespace {

void StartCapturing() {
  Snd_DeleteAll();
  Headless_Config config;
  config.captureAudio = true;
  Headless_Start(config);
}

// Mixes `frames` more in blocks of `block` frames.
void MixInBlocks(int frames, int block) {
  for (int done = 0; done < frames; done += block)
    Headless_MixAudio(std::min(block, frames - done));
}

// The first window of `window` frames in [first, end) whose RMS (left) is below `floor`; -1
// when none is.
int64_t QuietWindow(const std::vector<float>& out, int64_t first, int64_t end, double floor,
                    int64_t window = 256) {
  for (int64_t f = first; f + window <= end; f += window / 2) {
    if (Audio_Rms(out, static_cast<size_t>(f), static_cast<size_t>(window)) < floor) return f;
  }
  return -1;
}

class SndSpeedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartCapturing();
    Snd_SetVolumeCurve(0);
  }
  void TearDown() override { Snd_DeleteAll(); }

  std::string Make(const std::string& name, const std::string& synth) {
    const std::string path = dir_ / name;
    EXPECT_TRUE(Audio_Run("sox -n -r 44100 -c 2 -b 16 " + path + " synth " + synth));
    return path;
  }
  int32_t Load(const std::string& path, int mode) {
    Snd_SetLoadMode(mode);
    return Snd_LoadFromMem(Audio_ReadFile(path));
  }

  Audio_TempDir dir_{"snd_speed"};
};

TEST_F(SndSpeedTest, ASoundFarAboveTheOutputRateKeepsItsPitchAndLengthAndFoldsNothingBack) {
  // A second at 44,100 Hz: on the left a tone that the speed lifts to 12 kHz; on the right one
  // of 21 kHz, lifted far above the output's 24 kHz: gone, where the first halving, letting it
  // through, would fold it to 1,050 Hz times the speed. sox makes each sine at amplitude 0.707.
  for (const int percent : {250, 800, 1250, 1600}) {
    const std::string path = Make("t" + std::to_string(percent) + ".wav",
                                  "1 sine " + std::to_string(1200000.0 / percent) + " sine 21000");
    const int64_t length = int64_t{48000} * 100 / percent;  // output frames of the second
    for (const int mode : {0, 2}) {  // a rendition of a decoded effect, a stream's own resampler
      SCOPED_TRACE(testing::Message() << percent << " % mode " << mode);
      // The same sound in blocks of 777 frames and in one piece.
      std::vector<float> pieces[2];
      for (const int block : {777, 1 << 20}) {
        StartCapturing();
        const int32_t h = Load(path, mode);
        Snd_SetFrequency(int64_t{44100} * percent / 100, h);
        Snd_Play(h, 1, 1);
        MixInBlocks(static_cast<int>(length - 100), block);
        EXPECT_EQ(Snd_IsPlaying(h), 1);
        MixInBlocks(static_cast<int>(length / 2 + 1100), block);
        EXPECT_EQ(Snd_IsPlaying(h), 0);
        pieces[block == 777 ? 0 : 1] = Headless_AudioCapture();
      }
      const std::vector<float>& out = pieces[0];
      ASSERT_EQ(out.size(), pieces[1].size());
      for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], pieces[1][i]) << "sample " << i;

      const auto middle = static_cast<size_t>(length - 1024);
      EXPECT_NEAR(Audio_Goertzel(out, 512, middle, 12000), 0.707, 0.02);
      EXPECT_EQ(QuietWindow(out, 0, length - 64, 0.4), -1);
      // What is left of the 21 kHz tone, where it would fold and anywhere: below -80 dB.
      EXPECT_LT(Audio_Goertzel(out, 512, middle, 10.5 * percent, 1), 0.707e-4);
      EXPECT_LT(Audio_Rms(out, 512, middle, 1), 0.707e-4);
    }
  }
}

TEST_F(SndSpeedTest, AnEffectPlacedOrRespeededIntoASpeedNotYetHeardMakesOnlyWhatItPlays) {
  // 880 ms into a 2 s tone of 1 kHz at 44,100 Hz: placed there at 130 %, or played there at
  // its own speed and then sped up to 130 %. Nothing of the new speed has been made yet, and
  // the block after the change makes the frames it plays, not the 0.9 s before them.
  const std::string path = Make("tone.wav", "2 sine 1000");
  for (const bool placed : {true, false}) {
    SCOPED_TRACE(placed ? "placed" : "respeeded");
    StartCapturing();
    const int32_t h = Load(path, 0);
    int64_t from = 0;
    if (placed) {
      Snd_SetFrequency(57330, h);
      Snd_SetPositionMs(880, h);
      Snd_Play(h, 1, 0);
    } else {
      Snd_Play(h, 1, 1);
      Headless_MixAudio(42240);  // 880 ms
      from = 42240;
      Snd_SetFrequency(57330, h);
    }
    EXPECT_EQ(Snd_GetPositionMs(h), 880);
    const int64_t before = Snd_ResampledFrames();
    Headless_MixAudio(1024);
    EXPECT_LE(Snd_ResampledFrames() - before, 2048);
    MixInBlocks(9600 - 1024, 800);
    // 200 ms later at 130 %: 260 ms further into the sound, and heard at 1.3 kHz throughout.
    EXPECT_NEAR(static_cast<double>(Snd_GetPositionMs(h)), 1140.0, 2.0);
    const std::vector<float> out = Headless_AudioCapture();
    EXPECT_NEAR(Audio_Goertzel(out, static_cast<size_t>(from), 9600, 1300), 0.707, 0.02);
    EXPECT_EQ(QuietWindow(out, from, from + 9600, 0.4), -1);
  }
}

TEST_F(SndSpeedTest, ABlockMakesTheFramesBeforeItsEffectsPlacesOnlyWithinItsShare) {
  // Eight effects of their own placed 50 ms into 130 %: 1,846 frames each before their place
  // that nothing has made. Making them all would take 14,768 frames besides the block's own;
  // the block makes one share (kSndCatchUpFrames, 4,096) and the other effects play from
  // their place through their own resamplers. All eight are heard there, in step.
  const std::string path = Make("tone.wav", "1 sine 1000");
  for (int i = 0; i < 8; ++i) {
    const int32_t h = Load(path, 0);
    Snd_SetVolume(90, h);  // 8 x 0.707 x (90 / 255)^2: 0.705 together
    Snd_SetFrequency(57330, h);
    Snd_SetPositionMs(50, h);
    Snd_Play(h, 1, 0);
  }
  const int64_t before = Snd_ResampledFrames();
  Headless_MixAudio(1024);
  EXPECT_LE(Snd_ResampledFrames() - before, 8 * 1024 + 4096 + 8 * 64);
  Headless_MixAudio(4800);
  const std::vector<float> out = Headless_AudioCapture();
  EXPECT_NEAR(Audio_Goertzel(out, 0, 5824, 1300), 0.705, 0.02);
}

TEST_F(SndSpeedTest, AStreamSpedUpAndDownAcrossTheHalvingsPlaysOnAtEachPitch) {
  // A streamed tone of 375 Hz taken through speeds that need two halvings before speexdsp,
  // three, three of another length, and none: 3, 4.5, 6 and 0.6 kHz, with no silent window.
  const std::string path = Make("tone.wav", "4 sine 375");
  const int32_t h = Load(path, 2);
  Snd_Play(h, 1, 1);
  Headless_MixAudio(4800);
  int64_t at = 4800;
  for (const int percent : {800, 1200, 1600, 160}) {
    SCOPED_TRACE(percent);
    Snd_SetFrequency(int64_t{44100} * percent / 100, h);
    MixInBlocks(4800, 1024);
    const std::vector<float> out = Headless_AudioCapture();
    EXPECT_NEAR(Audio_Goertzel(out, static_cast<size_t>(at + 480), 4320, 3.75 * percent), 0.707,
                0.02);
    EXPECT_EQ(QuietWindow(out, at, at + 4800, 0.4), -1);
    at += 4800;
  }
}

}  // namespace

}  // namespace snd_speed_test
