// The demo played through in a real window: the real executable with the SDL2 device in an
// X server of its own and SDL's `disk` sound driver plays the play-through's key
// script, which the SDL device takes beside the real keyboard, on the headless device's
// virtual clock (so the villager draws the same random steps) and types the name into the
// field through the same calls. The frames the window shows at the compared passes, read
// back from the window, must be the headless run's pixel for pixel, and the sound written by
// the driver must carry the garden's song. Skipped where Xvfb is missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "demo/demo_game.h"
#include "demo/demo_sound.h"
#include "demo_play_through.h"
#include "harness/file_text.h"
#include "support/audio_support.h"
#include "window_game.h"

namespace demo_window_play_test {

namespace fs = std::filesystem;
using namespace demo_play_through;

namespace {

constexpr int kRunInBackgroundByte = 19;  // no window manager gives the window focus

// The passes whose frames are compared: those of the goldens, and the farewell, which
// shows the name typed into the field (the last one is the frame the run ends on).
constexpr int kFarewellPass = kNameEnterPass + 60;
std::vector<int> ComparedPasses() {
  std::vector<int> passes = {kFarewellPass};
  for (const Shot& shot : kShots) passes.push_back(shot.pass);
  return passes;
}
std::string ShotPasses() {
  std::string passes;
  for (int pass : ComparedPasses()) {
    if (pass != kPasses) passes += (passes.empty() ? "" : ",") + std::to_string(pass);
  }
  return passes;
}

// The environment of a scripted run of the whole play-through, its shots going to
// <stem>_<pass>.png and <stem>.png.
std::string ScriptedRun(const fs::path& stem) {
  return "LANG=C.UTF-8 LC_ALL=C.UTF-8 ASAN_OPTIONS=detect_leaks=0 PLAYER_HEADLESS_KEYS='" +
         KeyScriptPath() + "' PLAYER_HEADLESS_PASSES=" + std::to_string(kPasses) +
         " PLAYER_HEADLESS_SHOT='" + stem.string() + ".png' PLAYER_HEADLESS_SHOTS=" + ShotPasses();
}

fs::path ShotOf(const fs::path& stem, int pass) {
  return stem.string() + (pass == kPasses ? "" : "_" + std::to_string(pass)) + ".png";
}

class DemoWindowPlayTest : public WindowTestFolder {
 protected:
  DemoWindowPlayTest() : WindowTestFolder("demo_window_play") {}
};

}  // namespace

TEST_F(DemoWindowPlayTest, ThePlayThroughShowsTheHeadlessFrames) {
  if (!HaveTool("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  const std::string player = std::string(PLAYER_BINARY_DIR) + "/player";
  ASSERT_TRUE(fs::exists(player)) << player;
  const fs::path game = folder_ / "game";
  std::string error;
  ASSERT_TRUE(BuildDemoGame(game.string(), error)) << error;
  Writer_GameFolder data = DemoGameData();
  data.gameDat.bytes[kRunInBackgroundByte] = 1;
  ASSERT_TRUE(data.Write(game.string()));

  // The headless run, in a copy of the game.
  const fs::path headless = folder_ / "headless";
  fs::copy(game, headless, fs::copy_options::recursive);
  const std::string command = "cd '" + headless.string() + "' && PLAYER_DEVICE=headless " +
                              ScriptedRun(folder_ / "headless") + " '" + player +
                              "' >../headless.log 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << Harness_ReadFileText(folder_ / "headless.log");

  // The same script in the window.
  const fs::path sound = folder_ / "disk_audio.raw";
  const std::string windowed = "cd '" + game.string() + "' && timeout 600 " +
                               InPrivateXServer("800x600") +
                               "env -u PLAYER_DEVICE "
                               "SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" +
                               sound.string() + "' " + ScriptedRun(folder_ / "window") + " '" +
                               player + "' >../window.log 2>&1";
  ASSERT_EQ(std::system(windowed.c_str()), 0) << windowed << "\n"
                                              << Harness_ReadFileText(folder_ / "window.log");
  const std::string errors = Harness_ReadFileText(game / "Game_ErrorLog.txt");
  EXPECT_TRUE(errors.empty()) << errors;

  for (int pass : ComparedPasses()) {
    SCOPED_TRACE("pass " + std::to_string(pass));
    Gfx_Image expected, actual;
    ASSERT_TRUE(ReadPng(ShotOf(folder_ / "headless", pass), expected));
    ASSERT_TRUE(ReadPng(ShotOf(folder_ / "window", pass), actual));
    ASSERT_EQ(actual.width, expected.width);
    ASSERT_EQ(actual.height, expected.height);
    size_t differing = 0;
    for (size_t i = 0; i < actual.argb.size(); ++i) {
      if ((actual.argb[i] & 0xFFFFFFu) != (expected.argb[i] & 0xFFFFFFu)) ++differing;
    }
    EXPECT_EQ(differing, 0u);
  }

  // The driver's file: 48,000 Hz stereo floats, silent until the game starts its song (the
  // start-up takes its time on a loaded machine); the two seconds from there, before the
  // first answer brings in the MIDI player (pass 175, or later on a slow machine), hold
  // the song.
  const std::vector<uint8_t> bytes = Audio_ReadFile(sound.string());
  std::vector<float> mix(bytes.size() / sizeof(float));
  std::memcpy(mix.data(), bytes.data(), mix.size() * sizeof(float));
  size_t start = 0;
  while (start < mix.size() && std::abs(mix[start]) < 1e-4f) ++start;
  const size_t from = start / 2;
  constexpr size_t kFrames = 2 * 48000;
  ASSERT_GE(mix.size() / 2, from + kFrames) << "no two seconds of sound";
  EXPECT_GT(Audio_Rms(mix, from, kFrames), 0.02);
  const double fSharp4 = Audio_Goertzel(mix, from, kFrames, DemoNoteHz(66));
  EXPECT_GT(Audio_Goertzel(mix, from, kFrames, DemoNoteHz(67)), 5 * fSharp4);
  EXPECT_GT(Audio_Goertzel(mix, from, kFrames, DemoNoteHz(72)), 5 * fSharp4);
}

}  // namespace demo_window_play_test
