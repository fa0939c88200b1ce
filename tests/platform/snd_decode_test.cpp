// Sound files made by sox, oggenc and opusenc, loaded by every decoder in both load modes:
// rates and lengths as the tools report them, and bad bytes refused without harm.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/snd.h"
#include "platform/sys.h"
#include "support/audio_support.h"

namespace {

class SndDecodeTest : public ::testing::Test {
 protected:
  void SetUp() override { Headless_Start({}); }
  void TearDown() override { Snd_DeleteAll(); }

  int32_t Load(const std::vector<uint8_t>& bytes, int mode) {
    Snd_SetLoadMode(mode);
    return Snd_LoadFromMem(bytes);
  }

  Audio_TempDir dir_{"snd_decode"};
};

struct Made {
  const char* name;
  const char* command;  // {w}: the folder
  int rate;             // 0: as soxi -r says
  int channels;
};

TEST_F(SndDecodeTest, RatesLengthsAndChannelsMatchTheTools) {
  const std::string w = dir_.path().string();
  ASSERT_TRUE(Audio_Run("sox -n -r 22050 -c 1 -b 16 " + w + "/mono.wav synth 1 sine 1000"));
  ASSERT_TRUE(Audio_Run("sox -n -r 44100 -c 2 -b 16 " + w + "/stereo.wav synth 0.75 sine 440"));
  const std::vector<Made> files = {
      {"mono.wav", "", 0, 1},
      {"stereo.wav", "", 0, 2},
      {"mono.flac", "sox {w}/mono.wav {w}/mono.flac", 0, 1},
      {"stereo.ogg", "oggenc -Q {w}/stereo.wav -o {w}/stereo.ogg", 0, 2},
      {"mono.ogg", "oggenc -Q {w}/mono.wav -o {w}/mono.ogg", 0, 1},
      {"mono.opus", "opusenc --quiet {w}/mono.wav {w}/mono.opus", 48000, 1},
      {"six.wav", "sox -n -r 8000 -c 6 -b 16 {w}/six.wav synth 0.5 sine 300", 0, 2},
  };
  for (const Made& f : files) {
    SCOPED_TRACE(f.name);
    std::string command = f.command;
    for (size_t at; (at = command.find("{w}")) != std::string::npos;) command.replace(at, 3, w);
    if (!command.empty()) {
      ASSERT_TRUE(Audio_Run(command));
    }
    const std::string path = w + "/" + f.name;
    const std::vector<uint8_t> bytes = Audio_ReadFile(path);
    int rate = f.rate;
    int64_t samples = 0;
    if (rate == 0) {
      rate = std::stoi(Audio_Output("soxi -r " + path));
      samples = std::stoll(Audio_Output("soxi -s " + path));
    } else {
      // opusinfo: "Playback length: 0m:01.000s", the length at 48,000 Hz.
      const std::string line = Audio_Output("opusinfo " + path + " | grep 'Playback length'");
      const size_t colon = line.rfind(':');
      samples = std::llround(std::stod(line.substr(colon + 1)) * 48000.0);
    }
    for (int mode : {0, 2}) {
      const int32_t h = Load(bytes, mode);
      ASSERT_GT(h, 0) << "mode " << mode;
      const Snd_VoiceInfo info = Snd_Inspect(h);
      EXPECT_EQ(info.streamed, mode == 2);
      EXPECT_EQ(Snd_GetFrequency(h), rate);
      EXPECT_EQ(info.length, samples) << "mode " << mode;
      EXPECT_EQ(info.channels, f.channels);
      EXPECT_EQ(Snd_GetLengthMs(h), samples * 1000 / rate);
    }
  }
}

TEST_F(SndDecodeTest, BytesNoDecoderAcceptsGiveMinusOne) {
  const std::string w = dir_.path().string();
  ASSERT_TRUE(Audio_Run("sox -n -r 22050 -c 1 -b 16 " + w + "/t.wav synth 1 sine 1000"));
  ASSERT_TRUE(Audio_Run("oggenc -Q " + w + "/t.wav -o " + w + "/t.ogg"));
  const std::vector<uint8_t> ogg = Audio_ReadFile(w + "/t.ogg");
  const std::vector<uint8_t> wav = Audio_ReadFile(w + "/t.wav");
  std::vector<uint8_t> noise(5000);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 131 + 7);
  const std::vector<std::vector<uint8_t>> bad = {
      {},
      {'O', 'g', 'g', 'S'},
      std::vector<uint8_t>(ogg.begin(), ogg.begin() + 60),
      noise,
      {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 1, 0xE0},
      std::vector<uint8_t>(wav.begin(), wav.begin() + 20),
  };
  for (size_t i = 0; i < bad.size(); ++i) {
    for (int mode : {0, 2}) EXPECT_EQ(Load(bad[i], mode), -1) << "case " << i << " mode " << mode;
  }
  EXPECT_EQ(Snd_SoundCount(), 0);
}

TEST_F(SndDecodeTest, AWaveHeaderThatClaimsMoreThanItHoldsDecodesWhatIsThere) {
  const std::string w = dir_.path().string();
  ASSERT_TRUE(Audio_Run("sox -n -r 8000 -c 1 -b 16 " + w + "/t.wav synth 0.1 sine 500"));
  std::vector<uint8_t> wav = Audio_ReadFile(w + "/t.wav");
  ASSERT_GT(wav.size(), 44u);
  // The data chunk's size field claims 2 GB.
  for (size_t i = 0; i + 8 <= wav.size(); ++i) {
    if (wav[i] == 'd' && wav[i + 1] == 'a' && wav[i + 2] == 't' && wav[i + 3] == 'a') {
      wav[i + 4] = 0xF0, wav[i + 5] = 0xFF, wav[i + 6] = 0xFF, wav[i + 7] = 0x7F;
      break;
    }
  }
  const int32_t h = Load(wav, 0);
  ASSERT_GT(h, 0);
  EXPECT_EQ(Snd_Inspect(h).length, 800);
}

TEST_F(SndDecodeTest, OperationsOnHandlesThatAreNoSoundDoNothing) {
  for (int32_t h : {0, -1, 12345678}) {
    Snd_Play(h, 1, 1);
    Snd_SetVolume(10, h);
    Snd_SetFrequency(1000, h);
    EXPECT_EQ(Snd_IsPlaying(h), -1);
    EXPECT_EQ(Snd_GetFrequency(h), -1);
    EXPECT_EQ(Snd_GetLengthMs(h), -1);
    EXPECT_EQ(Snd_Duplicate(h), -1);
  }
  EXPECT_EQ(Sys_DeleteHandle(0), -1);
}

}  // namespace
