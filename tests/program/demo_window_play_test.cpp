// The demo played in a real window: the real executable with the SDL2 device in an X server
// of its own (xvfb-run) and SDL's `disk` sound driver, its keys pressed with xdotool. Once the
// title card has come and gone, Up is held: the party walks up the path, through the door and
// up to the bookshelf of the house, where it stands still. That frame must be the one the
// headless device shows at the end of the same walk from a key script, and the sound written
// by the driver must carry the garden's song. Skipped where a tool is missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "demo/demo_game.h"
#include "demo/demo_sound.h"
#include "harness/file_text.h"
#include "support/audio_support.h"
#include "window_game.h"

namespace demo_window_play_test {

namespace fs = std::filesystem;

namespace {

constexpr int kRunInBackgroundByte = 19;  // no window manager gives the window focus
constexpr int kUp = 0xC8;
// The headless walk: Up held from after the title card until well after the party has
// reached the shelf and stopped.
constexpr int kFirstUpPass = 200, kLastUpPass = 600, kPasses = 700;

// The window script's steps after the prologue ($3 the shot, $4 the headless frame). The
// title card's frame (cream, at its top-left corner) is awaited, then its end; then Up is
// held until the window shows the headless frame (but for a few pixels), and the steady
// window is shot.
constexpr const char* kSteps =
    "shot=$3 reference=$4\n"
    "card_is() {\n"
    "  find_window && timeout 10 import -window \"$win\" \"$shot.card.png\" 2>/dev/null &&\n"
    "  [ \"$(convert \"$shot.card.png\" -format "
    "'%[fx:(p{141,121}.r>0.88&&p{141,121}.g>0.82&&p{141,121}.b>0.7)?1:0]' info:)\" = \"$1\" ]\n"
    "}\n"
    "at_shelf() {\n"
    "  find_window && timeout 10 import -window \"$win\" \"$shot.try.png\" 2>/dev/null &&\n"
    "  compare -metric AE -fuzz 3% \"$shot.try.png\" \"$reference\" null: 2>&1 |\n"
    "    awk '{ exit !($1 < 300) }'\n"
    "}\n"
    "wait_for card_is 1 || finish 5\n"
    "wait_for card_is 0 || finish 6\n"
    "press Up at_shelf || finish 7\n"
    "shoot \"$shot\" || finish 1\n"
    "finish 0\n";

class DemoWindowPlayTest : public WindowTestFolder {
 protected:
  DemoWindowPlayTest() : WindowTestFolder("demo_window_play") {}
};

}  // namespace

TEST_F(DemoWindowPlayTest, TheWalkIntoTheHouseEndsOnTheHeadlessFrame) {
  for (const char* tool : {"xvfb-run", "xauth", "import", "xwininfo", "xdotool", "compare"}) {
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  const std::string player = std::string(PLAYER_BINARY_DIR) + "/player";
  ASSERT_TRUE(fs::exists(player)) << player;
  const fs::path game = folder_ / "game";
  std::string error;
  ASSERT_TRUE(BuildDemoGame(game.string(), error)) << error;
  Writer_GameFolder data = DemoGameData();
  data.gameDat.bytes[kRunInBackgroundByte] = 1;
  ASSERT_TRUE(data.Write(game.string()));

  // The headless walk, in a copy of the game.
  const fs::path headless = folder_ / "headless";
  fs::copy(game, headless, fs::copy_options::recursive);
  const fs::path keys = folder_ / "keys.txt";
  {
    std::ofstream out(keys);
    for (int pass = kFirstUpPass; pass <= kLastUpPass; ++pass) out << pass << " " << kUp << "\n";
  }
  const fs::path reference = folder_ / "headless.png";
  const std::string command =
      "cd '" + headless.string() +
      "' && PLAYER_DEVICE=headless PLAYER_HEADLESS_PASSES=" + std::to_string(kPasses) +
      " PLAYER_HEADLESS_KEYS='" + keys.string() + "' PLAYER_HEADLESS_SHOT='" + reference.string() +
      "' '" + player + "' >../headless.log 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << Harness_ReadFileText(folder_ / "headless.log");

  // The same walk in the window.
  const fs::path shot = folder_ / "window.png";
  const fs::path sound = folder_ / "disk_audio.raw";
  const fs::path script = folder_ / "walk.sh";
  std::ofstream(script) << WindowScriptPrologue("SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" +
                                                sound.string() + "'")
                        << kSteps;
  const std::string windowed = "timeout 300 xvfb-run -a -s '-screen 0 800x600x24' sh '" +
                               script.string() + "' '" + game.string() + "' '" + player + "' '" +
                               shot.string() + "' '" + reference.string() + "'";
  ASSERT_EQ(std::system(windowed.c_str()), 0) << windowed << "\n"
                                              << Harness_ReadFileText(folder_ / "progress.log");

  Gfx_Image expected, actual;
  ASSERT_TRUE(ReadPng(reference, expected));
  ASSERT_TRUE(ReadPng(shot, actual));
  ASSERT_EQ(actual.width, expected.width);
  ASSERT_EQ(actual.height, expected.height);
  // The same picture: every pixel within a small colour distance, allowing a sliver of
  // pixels (0.1 %) for a presentation that rounds differently.
  const size_t differing = DifferingPixels(actual, expected);
  EXPECT_LE(differing, actual.argb.size() / 1000) << differing << " pixels differ";

  // The driver's file: 48,000 Hz stereo floats, silent until the game starts its song (the
  // start-up takes its time on a loaded machine); four seconds from there hold the song.
  const std::vector<uint8_t> bytes = Audio_ReadFile(sound.string());
  std::vector<float> mix(bytes.size() / sizeof(float));
  std::memcpy(mix.data(), bytes.data(), mix.size() * sizeof(float));
  size_t start = 0;
  while (start < mix.size() && std::abs(mix[start]) < 1e-4f) ++start;
  const size_t from = start / 2;
  constexpr size_t kFrames = 4 * 48000;
  ASSERT_GE(mix.size() / 2, from + kFrames) << "no four seconds of sound";
  EXPECT_GT(Audio_Rms(mix, from, kFrames), 0.02);
  const double fSharp4 = Audio_Goertzel(mix, from, kFrames, DemoNoteHz(66));
  EXPECT_GT(Audio_Goertzel(mix, from, kFrames, DemoNoteHz(67)), 5 * fSharp4);
  EXPECT_GT(Audio_Goertzel(mix, from, kFrames, DemoNoteHz(72)), 5 * fSharp4);
}

}  // namespace demo_window_play_test
