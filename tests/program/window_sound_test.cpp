// The SDL2 device's sound path. A writer-made game whose map plays a 1000 Hz
// tone runs as the real executable twice: on the headless device, writing its
// mix to a WAV file, and in a real window (an X server of its own)
// with SDL's "disk" audio driver, which writes what the audio callback pulled
// to a raw file. Both must carry the same tone at the same level. Skipped where
// Xvfb is missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/game_basic_data.h"
#include "support/audio_support.h"
#include "window_game.h"
#include "writers/database_writer.h"
#include "writers/game_folder_writer.h"

namespace window_sound_test {

namespace fs = std::filesystem;

namespace {

constexpr int kRunInBackgroundByte = 19;

bool WriteGame(const fs::path& folder) {
  fs::create_directories(folder / "Data" / "BGM");
  if (!Audio_Run("sox -n -r 44100 -c 1 -b 16 '" + (folder / "Data/BGM/tone.wav").string() +
                 "' synth 2 sine 1000")) {
    return false;
  }
  Writer_GameFolder game = Writer_GameFolder::Minimal();
  game.gameDat.strings[Game_BasicData::kStringTitle] = "Window Sound Check";
  game.gameDat.bytes[kRunInBackgroundByte] = 1;
  // BGM row 0 (with the ten spare rows after it), which map 0 plays (its number
  // items are 0).
  Game_Database layout;
  AddDatabaseType(layout, "BGM", {2000, 1000, 1001, 1002}, 11);
  layout.typeData[0].rows[0].stringCells[0] = "BGM/tone.wav";
  game.systemDatabase.typeData[1] = layout.typeData[0];
  game.systemDatabase.types[1] = layout.types[0];
  game.systemDatabase.typeData[0].rows[0].numberCells[1] = 0;  // map 0 plays BGM row 0
  return game.Write(folder.string());
}

// Stereo float frames of a raw file as SDL's disk driver writes it (float32, 48
// kHz).
std::vector<float> ReadRawFloat(const fs::path& path) {
  const std::vector<uint8_t> bytes = Audio_ReadFile(path.string());
  std::vector<float> out(bytes.size() / sizeof(float));
  if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
  return out;
}

// Stereo float frames of the headless device's 16-bit stereo WAV file (44-byte
// header).
std::vector<float> ReadWav16(const fs::path& path) {
  const std::vector<uint8_t> bytes = Audio_ReadFile(path.string());
  std::vector<float> out;
  for (size_t i = 44; i + 1 < bytes.size(); i += 2) {
    const auto v = static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8);
    out.push_back(static_cast<float>(v) / 32768.0f);
  }
  return out;
}

// The first stereo frame whose left sample is clearly not silence (the end when
// none is).
size_t Onset(const std::vector<float>& stereo) {
  for (size_t f = 0; f * 2 < stereo.size(); ++f) {
    if (std::abs(stereo[f * 2]) > 0.01f) return f;
  }
  return stereo.size() / 2;
}

TEST(WindowSoundTest, TheSdlDeviceMixesWhatTheHeadlessDeviceMixes) {
  for (const char* tool : {"Xvfb", "sox"}) {
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  const std::string player = std::string(PLAYER_BINARY_DIR) + "/player";
  ASSERT_TRUE(fs::exists(player)) << player;
  Audio_TempDir dir("window_sound");
  const fs::path game = dir.path() / "game";
  ASSERT_TRUE(WriteGame(game));

  const fs::path wav = dir.path() / "headless.wav";
  const std::string headless = "cd '" + game.string() +
                               "' && ASAN_OPTIONS=detect_leaks=0 PLAYER_DEVICE=headless "
                               "PLAYER_HEADLESS_PASSES=90 PLAYER_HEADLESS_AUDIO='" +
                               wav.string() + "' '" + player + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(headless.c_str()), 0) << headless;

  // The window runs until the disk driver has written six seconds of sound (the device
  // writes from its opening on, and a loaded machine may take seconds to load the game and
  // start the music), then ends.
  const fs::path raw = dir.path() / "window.raw";
  const fs::path script = dir.path() / "run.sh";
  std::ofstream(script) << "cd \"$1\" || exit 2\n"
                           "unset PLAYER_DEVICE\n"
                           "SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=\"$3\" "
                           "ASAN_OPTIONS=detect_leaks=0 \"$2\" >../window.log 2>&1 &\n"
                           "pid=$!\n"
                           "n=0\n"
                           "while [ $n -lt 1500 ]; do\n"
                           "  sleep 0.1; n=$((n + 1))\n"
                           "  [ \"$(stat -c %s \"$3\" 2>/dev/null || echo 0)\" -ge 2304000 ] && "
                           "break\n"
                           "done\n"
                           "kill $pid; wait $pid 2>/dev/null\n"
                           "exit 0\n";
  const std::string windowed = "timeout 200 " + InPrivateXServer("800x600") + "sh '" +
                               script.string() + "' '" + game.string() + "' '" + player + "' '" +
                               raw.string() + "'";
  ASSERT_EQ(std::system(windowed.c_str()), 0) << windowed;

  const std::vector<float> window = ReadRawFloat(raw);
  const std::vector<float> reference = ReadWav16(wav);
  // Half a second from 0.2 s after the music sets in (the fade-in is over): the
  // window's device opens before the game has loaded, so each file is measured
  // from its own onset.
  const size_t windowFrom = Onset(window) + 9600;
  const size_t referenceFrom = Onset(reference) + 9600;
  constexpr size_t kFrames = 24000;
  ASSERT_GE(window.size() / 2, windowFrom + kFrames);
  ASSERT_GE(reference.size() / 2, referenceFrom + kFrames);
  const double windowTone = Audio_Goertzel(window, windowFrom, kFrames, 1000);
  const double referenceTone = Audio_Goertzel(reference, referenceFrom, kFrames, 1000);
  EXPECT_GT(referenceTone, 0.1);
  EXPECT_NEAR(Audio_Db(windowTone / referenceTone), 0.0, 1.0);
  EXPECT_EQ(Audio_Loudest(window, windowFrom, kFrames, {500, 750, 1000, 1500, 2000}), 1000);
}

}  // namespace

}  // namespace window_sound_test
