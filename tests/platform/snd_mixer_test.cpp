// The mixer as an oracle, on the headless device: sample-exact loops against the samples
// sox reads from the same file, pitch measured with Goertzel, effects at other rates against
// one whole-buffer speexdsp resample, the volume curves, ends that fall on exact passes,
// duplicates, positions and the WAV capture.
#include <gtest/gtest.h>
#include <speex/speex_resampler.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "platform/device.h"
#include "platform/headless.h"
#include "platform/snd.h"
#include "platform/sys.h"
#include "support/audio_support.h"

namespace {

// A fresh headless device that keeps what it mixes.
void StartCapturing() {
  Snd_DeleteAll();
  Headless_Config config;
  config.captureAudio = true;
  Headless_Start(config);
}

class SndMixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartCapturing();
    Snd_SetFrameRate(60);
    Snd_SetVolumeCurve(0);
  }
  void TearDown() override { Snd_DeleteAll(); }

  std::string Make(const std::string& name, const std::string& soxArgs) {
    const std::string path = dir_ / name;
    EXPECT_TRUE(Audio_Run("sox -n " + soxArgs.substr(0, soxArgs.find('|')) + " " + path + " " +
                          soxArgs.substr(soxArgs.find('|') + 1)));
    return path;
  }
  int32_t Load(const std::string& path, int mode = 0) {
    Snd_SetLoadMode(mode);
    return Snd_LoadFromMem(Audio_ReadFile(path));
  }
  // The file's samples as sox decodes them, as floats.
  std::vector<float> SoxSamples(const std::string& path) {
    const std::string raw = dir_ / "raw.s16";
    EXPECT_TRUE(Audio_Run("sox " + path + " -t raw -e signed -b 16 -L " + raw));
    const std::vector<uint8_t> bytes = Audio_ReadFile(raw);
    std::vector<float> out(bytes.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) {
      const auto v = static_cast<int16_t>(bytes[i * 2] | (bytes[i * 2 + 1] << 8));
      out[i] = v / 32768.0f;
    }
    return out;
  }

  Audio_TempDir dir_{"snd_mixer"};
};

TEST_F(SndMixerTest, ALoopRepeatsItsSpanSampleExactly) {
  const std::string path = Make("saw.wav", "-r 48000 -c 1 -b 16|synth 0.05 sawtooth 130");
  const std::vector<float> file = SoxSamples(path);
  ASSERT_EQ(file.size(), 2400u);
  for (int mode : {0, 2}) {
    SCOPED_TRACE(mode);
    StartCapturing();
    const int32_t h = Load(path, mode);
    Snd_SetLoopStartSamples(1000, h);
    Snd_SetLoopEndSamples(1700, h);
    Snd_Play(h, 3, 1);
    Headless_MixAudio(1700 + 700 * 5 + 123);
    const std::vector<float> out = Headless_AudioCapture();
    for (size_t f = 0; f < out.size() / 2; ++f) {
      const size_t source = f < 1700 ? f : 1000 + (f - 1700) % 700;
      ASSERT_EQ(out[f * 2], file[source]) << "frame " << f;
      ASSERT_EQ(out[f * 2 + 1], file[source]) << "frame " << f;
    }
  }
}

TEST_F(SndMixerTest, LoopPointsOutsideTheSoundOrReversedAreIgnored) {
  const std::string path = Make("saw.wav", "-r 48000 -c 1 -b 16|synth 0.05 sawtooth 130");
  const std::vector<float> file = SoxSamples(path);
  const struct {
    int64_t start, end;                   // as set
    int64_t from, to;                     // the loop that plays
  } cases[] = {{1700, 1000, 1700, 2400},  // an end before the start: to the end
               {-5, 5000, 0, 2400},
               {9000, -1, 0, 2400},
               {1000, 1000, 1000, 2400}};
  for (const auto& c : cases) {
    StartCapturing();
    const int32_t h = Load(path);
    Snd_SetLoopStartSamples(c.start, h);
    Snd_SetLoopEndSamples(c.end, h);
    Snd_Play(h, 3, 1);
    Headless_MixAudio(2400 * 3);
    const std::vector<float> out = Headless_AudioCapture();
    const int64_t span = c.to - c.from;
    for (int64_t f = 0; f < 2400 * 3; ++f) {
      const int64_t source = f < c.to ? f : c.from + (f - c.to) % span;
      ASSERT_EQ(out[f * 2], file[source]) << c.start << "/" << c.end << " frame " << f;
    }
  }
}

TEST_F(SndMixerTest, SpeedOneHundredFiftyTurnsAThousandHertzToneIntoFifteenHundred) {
  const std::string path = Make("tone.wav", "-r 22050 -c 1 -b 16|synth 1 sine 1000");
  for (int mode : {0, 2}) {
    StartCapturing();
    const int32_t h = Load(path, mode);
    Snd_SetFrequency(int64_t{Snd_GetFrequency(h)} * 150 / 100, h);
    Snd_Play(h, 1, 1);
    Headless_MixAudio(31900);
    const std::vector<float> out = Headless_AudioCapture();
    EXPECT_EQ(Audio_Loudest(out, 2000, 16000, {1000, 1250, 1500, 1750, 2000}), 1500) << mode;
    // sox makes its sine at -3 dB: amplitude 0.707, on both sides of a mono sound.
    EXPECT_NEAR(Audio_Goertzel(out, 2000, 16000, 1500), 0.707, 0.02);
    EXPECT_NEAR(Audio_Goertzel(out, 2000, 16000, 1500, 1), 0.707, 0.02);
    // 1 s of sound at 1.5 times its speed lasts 2/3 s: 32,000 frames.
    EXPECT_GT(Audio_Rms(out, 31000, 900), 0.4);
    EXPECT_EQ(Snd_IsPlaying(h), 1);
    Headless_MixAudio(1000);
    EXPECT_EQ(Snd_IsPlaying(h), 0);
  }
  // A stereo sound keeps its sides apart through the resampler: 500 Hz left and 1000 Hz
  // right become 750 and 1500.
  const std::string stereo = Make("two.wav", "-r 44100 -c 2 -b 16|synth 1 sine 500 sine 1000");
  StartCapturing();
  const int32_t h = Load(stereo);
  Snd_SetFrequency(int64_t{44100} * 150 / 100, h);
  Snd_Play(h, 1, 1);
  Headless_MixAudio(20000);
  const std::vector<float> out = Headless_AudioCapture();
  EXPECT_EQ(Audio_Loudest(out, 2000, 16000, {500, 750, 1000, 1500}, 0), 750);
  EXPECT_EQ(Audio_Loudest(out, 2000, 16000, {500, 750, 1000, 1500}, 1), 1500);
  EXPECT_LT(Audio_Goertzel(out, 2000, 16000, 1500, 0), 0.01);
}

TEST_F(SndMixerTest, AnEffectAtAnotherRateKeepsItsLoopAndItsPlaceAtTheOutputRate) {
  // 22,050 Hz: every own frame lasts 48,000 / 22,050 output frames.
  const std::string path = Make("saw.wav", "-r 22050 -c 1 -b 16|synth 0.5 sawtooth 130");
  const int32_t h = Load(path);
  Snd_SetLoopStartSamples(2205, h);  // 100 ms: output frame 4,800
  Snd_SetLoopEndSamples(4410, h);    // 200 ms: output frame 9,600
  Snd_Play(h, 3, 1);
  Headless_MixAudio(9600 + 4800 + 2400);
  const std::vector<float> out = Headless_AudioCapture();
  ASSERT_EQ(out.size(), size_t{16800} * 2);
  EXPECT_GT(Audio_Rms(out, 4800, 4800), 0.1);
  for (size_t f = 9600; f < 16800; ++f) {
    ASSERT_EQ(out[f * 2], out[(4800 + (f - 9600) % 4800) * 2]) << "frame " << f;
  }
  EXPECT_EQ(Snd_GetPositionMs(h), 149);  // output frame 7,200: own frame 3,307
  // Twice the speed from the frame being heard on.
  Snd_SetFrequency(44100, h);
  EXPECT_EQ(Snd_Inspect(h).frequency, 44100);
  EXPECT_EQ(Snd_GetPositionMs(h), 149);
  Headless_MixAudio(1200);  // 1,102 own frames more
  EXPECT_EQ(Snd_GetPositionMs(h), 199);
}

// What one speexdsp resampler at the mixer's quality (4) makes of a whole sound given at once,
// its start not delayed and its tail flushed with silence: the first `frames` frames.
std::vector<float> WholeResample(std::vector<float> in, int channels, int from, size_t frames) {
  int error = 0;
  SpeexResamplerState* resampler = speex_resampler_init(
      static_cast<spx_uint32_t>(channels), static_cast<spx_uint32_t>(from), 48000, 4, &error);
  speex_resampler_skip_zeros(resampler);
  in.resize(in.size() + 4096 * static_cast<size_t>(channels), 0.0f);
  std::vector<float> out(frames * static_cast<size_t>(channels));
  auto inFrames = static_cast<spx_uint32_t>(in.size() / static_cast<size_t>(channels));
  auto outFrames = static_cast<spx_uint32_t>(frames);
  speex_resampler_process_interleaved_float(resampler, in.data(), &inFrames, out.data(),
                                            &outFrames);
  speex_resampler_destroy(resampler);
  EXPECT_EQ(outFrames, frames);
  return out;
}

TEST_F(SndMixerTest, AFreshEffectAtANewSpeedIsResampledAsItIsHeardNotWhenItStarts) {
  // The calls of the game thread resample nothing, and the first block makes what it plays,
  // whatever the effect's length.
  std::vector<int64_t> firstBlock;
  for (const char* seconds : {"1", "10"}) {
    SCOPED_TRACE(seconds);
    const int32_t h = Load(Make(std::string("e") + seconds + ".wav",
                                std::string("-r 44100 -c 2 -b 16|synth ") + seconds + " sine 440"));
    const int64_t before = Snd_ResampledFrames();
    Snd_SetFrequency(44100 * 3 / 2, h);
    Snd_Play(h, 1, 1);
    EXPECT_EQ(Snd_ResampledFrames() - before, 0);
    Headless_MixAudio(1024);
    firstBlock.push_back(Snd_ResampledFrames() - before);
    EXPECT_GT(firstBlock.back(), 0);
    EXPECT_LE(firstBlock.back(), 2048);
    Sys_DeleteHandle(h);
  }
  EXPECT_EQ(firstBlock[0], firstBlock[1]);
}

TEST_F(SndMixerTest, AnEffectAtANewSpeedSoundsAsItsWholeBufferResample) {
  // 22,050 Hz at 150 %: half a second lasts 16,000 output frames. A copy started 5,000 frames
  // later plays the same samples over the first, and blocks of 777 frames cut them anywhere.
  const std::string path =
      Make("two.wav", "-r 22050 -c 2 -b 16|synth 0.5 sawtooth 130 sine 700 vol 0.4");
  const std::vector<float> whole = WholeResample(SoxSamples(path), 2, 33075, 16000);
  const int32_t h = Load(path);
  Snd_SetFrequency(33075, h);
  const int32_t copy = Snd_Duplicate(h);
  auto mixTo = [](size_t frames) {
    for (size_t at; (at = Headless_AudioCapture().size() / 2) < frames;) {
      Headless_MixAudio(static_cast<int>(std::min<size_t>(777, frames - at)));
    }
  };
  Snd_Play(h, 1, 1);
  mixTo(5000);
  Snd_Play(copy, 1, 1);
  // Each ends with its last frame.
  for (const auto& [frames, playing, playingCopy] :
       {std::tuple{15999, 1, 1}, {16000, 0, 1}, {20999, 0, 1}, {21000, 0, 0}}) {
    mixTo(static_cast<size_t>(frames));
    EXPECT_EQ(Snd_IsPlaying(h), playing) << frames;
    EXPECT_EQ(Snd_IsPlaying(copy), playingCopy) << frames;
  }
  const std::vector<float> out = Headless_AudioCapture();
  for (size_t f = 0; f < 21000; ++f) {
    for (size_t c = 0; c < 2; ++c) {
      const float first = f < 16000 ? whole[f * 2 + c] : 0.0f;
      const float second = f >= 5000 ? whole[(f - 5000) * 2 + c] : 0.0f;
      ASSERT_NEAR(out[f * 2 + c], first + second, 1e-6) << "frame " << f << " side " << c;
    }
  }
}

TEST_F(SndMixerTest, AnEffectPlacedFarIntoASpeedNotYetHeardPlaysOnFromThere) {
  // Two and a half seconds in at twice the speed: far beyond what a first block makes.
  const std::string path = Make("tone.wav", "-r 22050 -c 1 -b 16|synth 3 sine 1000");
  const int32_t h = Load(path);
  Snd_SetFrequency(44100, h);
  Snd_SetPositionMs(2500, h);
  Snd_Play(h, 1, 0);
  Headless_MixAudio(9600);  // 0.4 s of the sound
  EXPECT_NEAR(static_cast<double>(Snd_GetPositionMs(h)), 2900.0, 2.0);
  const std::vector<float> out = Headless_AudioCapture();
  EXPECT_NEAR(Audio_Goertzel(out, 800, 8000, 2000), 0.707, 0.02);
  // 12,000 frames in all: it still plays 100 frames before its end, and has ended 100 after.
  Headless_MixAudio(2300);
  EXPECT_EQ(Snd_IsPlaying(h), 1);
  Headless_MixAudio(200);
  EXPECT_EQ(Snd_IsPlaying(h), 0);
}

TEST_F(SndMixerTest, VolumeFollowsTheCurveAndTheOldCurveIsFullAtOneHundred) {
  const std::string path = Make("tone.wav", "-r 48000 -c 1 -b 16|synth 1 sine 1000 vol 0.5");
  auto amplitude = [&](int curve, int volume) {
    StartCapturing();
    const int32_t h = Load(path);
    Snd_SetVolumeCurve(curve);
    Snd_SetVolume(volume, h);
    Snd_Play(h, 3, 1);
    Headless_MixAudio(4800);
    Snd_Stop(h);
    return Audio_Goertzel(Headless_AudioCapture(), 480, 4320, 1000);
  };
  const double full = amplitude(0, 255);
  EXPECT_NEAR(full, 0.5, 0.01);
  EXPECT_EQ(amplitude(0, 0), 0.0);
  EXPECT_NEAR(amplitude(0, 128) / full, (128.0 / 255) * (128.0 / 255), 0.01);
  double last = 0.0;
  for (int v : {1, 25, 50, 100, 200, 254}) {
    const double a = amplitude(0, v);
    EXPECT_GT(a, last) << v;
    last = a;
  }
  // A 100 % row: platform volume 100 on the old curve, 250 on the standard one.
  EXPECT_NEAR(Audio_Db(amplitude(1, 100) / amplitude(0, 250)), 0.0, 1.0);
  EXPECT_NEAR(amplitude(1, 255), full, 1e-6);
}

TEST_F(SndMixerTest, AHalfSecondEffectStopsAfterThirtyPasses) {
  const std::string path = Make("se.wav", "-r 22050 -c 1 -b 16|synth 0.5 sine 700");
  const int32_t h = Load(path);
  Snd_Play(h, 1, 1);
  int passes = 0;
  while (Snd_IsPlaying(h) == 1 && passes < 100) {
    Sys_BeginPass();
    ++passes;
  }
  EXPECT_EQ(passes, 30);
  // A 30 fps game mixes twice as much per pass.
  Snd_SetFrameRate(30);
  Snd_Play(h, 1, 1);
  for (passes = 0; Snd_IsPlaying(h) == 1 && passes < 100; ++passes) Sys_BeginPass();
  EXPECT_EQ(passes, 15);
}

TEST_F(SndMixerTest, ADuplicatePlaysOnItsOwnAndOutlivesItsSource) {
  const std::string path = Make("tone.wav", "-r 48000 -c 1 -b 16|synth 0.2 sine 440");
  const int32_t h = Load(path);
  Snd_SetVolume(200, h);
  const int32_t copy = Snd_Duplicate(h);
  ASSERT_GT(copy, 0);
  EXPECT_NE(copy, h);
  EXPECT_EQ(Snd_Inspect(copy).volume, 200);
  Snd_Play(h, 1, 1);
  Headless_MixAudio(2400);
  Snd_Play(copy, 1, 1);
  EXPECT_EQ(Snd_PlayingCount(), 2);
  EXPECT_EQ(Sys_DeleteHandle(h), 0);
  EXPECT_EQ(Snd_IsPlaying(h), -1);
  Headless_MixAudio(2400);
  EXPECT_EQ(Snd_IsPlaying(copy), 1);
  EXPECT_EQ(Snd_Inspect(copy).position, 2400);
}

TEST_F(SndMixerTest, PositionsStopsAndRestarts) {
  const std::string path = Make("saw.wav", "-r 48000 -c 1 -b 16|synth 0.1 sawtooth 90");
  const std::vector<float> file = SoxSamples(path);
  for (int mode : {0, 2}) {
    SCOPED_TRACE(mode);
    StartCapturing();
    const int32_t h = Load(path, mode);
    Snd_SetPositionMs(50, h);  // frame 2,400
    Snd_Play(h, 1, 0);
    Headless_MixAudio(100);
    EXPECT_EQ(Snd_GetPositionMs(h), 52);
    Snd_Stop(h);
    Headless_MixAudio(100);  // silence
    Snd_Play(h, 1, 0);       // on from frame 2,500
    Headless_MixAudio(100);
    Snd_Play(h, 1, 1);  // from the start
    Headless_MixAudio(100);
    const std::vector<float> out = Headless_AudioCapture();
    for (size_t f = 0; f < 100; ++f) {
      ASSERT_EQ(out[f * 2], file[2400 + f]);
      ASSERT_EQ(out[(100 + f) * 2], 0.0f);
      ASSERT_EQ(out[(200 + f) * 2], file[2500 + f]);
      ASSERT_EQ(out[(300 + f) * 2], file[f]);
    }
    // A sound that played to its end starts over when it is played on.
    Headless_MixAudio(5000);
    EXPECT_EQ(Snd_IsPlaying(h), 0);
    Snd_Play(h, 1, 0);
    EXPECT_EQ(Snd_Inspect(h).position, 0);
  }
}

TEST_F(SndMixerTest, DeleteAllEndsEverySoundAndIsHarmlessAgain) {
  const std::string path = Make("tone.wav", "-r 48000 -c 1 -b 16|synth 0.2 sine 440");
  const int32_t a = Load(path), b = Load(path, 2);
  Snd_Play(a, 3, 1);
  Snd_DeleteAll();
  EXPECT_EQ(Snd_SoundCount(), 0);
  EXPECT_EQ(Snd_IsPlaying(a), -1);
  EXPECT_EQ(Snd_IsPlaying(b), -1);
  EXPECT_EQ(Sys_DeleteHandle(b), -1);
  Snd_DeleteAll();
  Sys_End();
  Snd_DeleteAll();
}

TEST_F(SndMixerTest, TheHeadlessDeviceWritesWhatItMixedAsAWaveFile) {
  const std::string wav = dir_ / "mix.wav";
  Headless_Config config;
  config.audioPath = wav;
  Headless_Start(config);
  ASSERT_TRUE(Sys_Init());
  const int32_t h = Load(Make("tone.wav", "-r 44100 -c 2 -b 16|synth 2 sine 440"));
  Snd_Play(h, 1, 1);
  for (int i = 0; i < 60; ++i) Sys_BeginPass();
  Sys_End();
  EXPECT_EQ(Audio_Output("soxi -s " + wav), "48000");
  EXPECT_EQ(Audio_Output("soxi -r " + wav), "48000");
  EXPECT_EQ(Audio_Output("soxi -c " + wav), "2");
  // sox's own statistics: the tone is there at about its level.
  const std::string rms = Audio_Output("sox " + wav + " -n stat 2>&1 | grep 'RMS     amplitude'");
  ASSERT_FALSE(rms.empty());
  EXPECT_NEAR(std::stod(rms.substr(rms.find(':') + 1)), 0.5, 0.02);
}

}  // namespace
