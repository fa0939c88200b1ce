// Sound files made by sox, oggenc and opusenc, loaded by every decoder in both load modes:
// rates and lengths as the tools report them, junk after a file neither read nor heard, and
// bad bytes refused without harm.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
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

// The first `frames` frames a sound plays at its own rate, alone, on a capturing device.
std::vector<float> Heard(int32_t h, int frames) {
  const size_t from = Headless_AudioCapture().size();
  Snd_Play(h, 1, 1);
  Headless_MixAudio(frames);
  Snd_Stop(h);
  const std::vector<float> out = Headless_AudioCapture();
  return {out.begin() + static_cast<ptrdiff_t>(from), out.end()};
}

TEST_F(SndDecodeTest, JunkAfterTheSoundIsNeitherReadNorHeard) {
  // vorbisfile searched junk after the last page for a page in time that grew with the square
  // of its size: 2 MiB of zero bytes cost it some 37 MB of reads.
  Headless_Config config;
  config.captureAudio = true;
  Headless_Start(config);
  const std::string w = dir_.path().string();
  ASSERT_TRUE(Audio_Run("sox -n -r 44100 -c 2 -b 16 " + w + "/t.wav synth 0.5 sine 440 sine 660"));
  ASSERT_TRUE(Audio_Run("oggenc -Q " + w + "/t.wav -o " + w + "/t.ogg"));
  ASSERT_TRUE(Audio_Run("opusenc --quiet " + w + "/t.wav " + w + "/t.opus"));
  constexpr uintmax_t kJunk = uintmax_t{2} << 20;
  // A made-up page near the end of the junk: its body fits before the end, but its checksum
  // does not hold.
  std::vector<uint8_t> fakePage(27 + 1 + 100, 0x5A);
  std::memcpy(fakePage.data(), "OggS\0\0", 6);
  fakePage[26] = 1;
  fakePage[27] = 100;
  for (const char* name : {"t.ogg", "t.opus", "t.wav"}) {
    const std::vector<uint8_t> alone = Audio_ReadFile(w + "/" + name);
    for (bool fake : {false, true}) {
      SCOPED_TRACE(std::string(name) + (fake ? " with a made-up page" : ""));
      // Zero bytes after the file, left sparse on disk as a tool that pads it leaves them.
      const std::string path = w + "/padded_" + name;
      std::filesystem::remove(path);
      std::filesystem::copy_file(w + "/" + name, path);
      std::filesystem::resize_file(path, alone.size() + kJunk);
      if (fake) {
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(alone.size() + kJunk - 4096));
        f.write(reinterpret_cast<const char*>(fakePage.data()), std::ssize(fakePage));
      }
      const std::vector<uint8_t> padded = Audio_ReadFile(path);
      ASSERT_EQ(padded.size(), alone.size() + kJunk);
      for (int mode : {0, 2}) {
        SCOPED_TRACE(mode);
        const int32_t a = Load(alone, mode);
        const int64_t before = Snd_ImageBytesRead();
        const int32_t p = Load(padded, mode);
        const int64_t read = Snd_ImageBytesRead() - before;
        ASSERT_GT(a, 0);
        ASSERT_GT(p, 0);
        // The file alone is read a few times over (headers, the search for its last page, the
        // decode); none of the junk is.
        EXPECT_LT(read, static_cast<int64_t>(alone.size() * 8 + 65536));
        EXPECT_EQ(Snd_Inspect(p).length, Snd_Inspect(a).length);
        EXPECT_EQ(Heard(p, 25000), Heard(a, 25000));
        Snd_DeleteAll();
      }
    }
  }
}

TEST_F(SndDecodeTest, OggStreamsOneAfterTheOtherAreHeardWholeAndMadeUpPagesRefused) {
  const std::string w = dir_.path().string();
  ASSERT_TRUE(Audio_Run("sox -n -r 44100 -c 2 -b 16 " + w + "/t.wav synth 0.5 sine 440"));
  ASSERT_TRUE(Audio_Run("oggenc -Q -s 1 " + w + "/t.wav -o " + w + "/a.ogg"));
  ASSERT_TRUE(Audio_Run("oggenc -Q -s 2 " + w + "/t.wav -o " + w + "/b.ogg"));
  const std::vector<uint8_t> one = Audio_ReadFile(w + "/a.ogg");
  std::vector<uint8_t> two = one;
  const std::vector<uint8_t> other = Audio_ReadFile(w + "/b.ogg");
  two.insert(two.end(), other.begin(), other.end());
  // Streamed, its length is what vorbisfile measures over both.
  const int32_t h = Load(two, 2);
  ASSERT_GT(h, 0);
  EXPECT_EQ(Snd_Inspect(h).length, 44100);
  // Junk made of page headers that each claim a 64 KiB body: finding the last real page
  // would checksum far more than the file holds, so the file is refused.
  std::vector<uint8_t> crafted = one;
  std::vector<uint8_t> header(27 + 255, 255);
  std::memcpy(header.data(), "OggS\0\0", 6);
  while (crafted.size() < one.size() + (size_t{4} << 20)) {
    crafted.insert(crafted.end(), header.begin(), header.end());
  }
  crafted.resize(crafted.size() + 65536);
  for (int mode : {0, 2}) EXPECT_EQ(Load(crafted, mode), -1) << mode;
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
