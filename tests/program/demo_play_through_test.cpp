// The whole demo through the real executable on the headless device: the play-through's key
// script from the title card to the save stone. The run ends with exit status 0 and an empty
// error log, its frames match the goldens pixel for pixel, the garden's song is heard in the
// captured mix, and the save file it leaves is read back by the save manager in this process.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "demo/demo_game.h"
#include "demo/demo_name_entry.h"
#include "demo/demo_save_point.h"
#include "demo/demo_screen.h"
#include "demo/demo_sound.h"
#include "demo_play_through.h"
#include "game_globals.h"
#include "harness/file_text.h"
#include "harness/running_game.h"
#include "save/save_manager.h"
#include "support/audio_support.h"
#include "window_game.h"

namespace demo_play_through_test {

namespace fs = std::filesystem;
using namespace demo_play_through;

namespace {

constexpr const char* kSavePrefix = "Save/SaveData";

// The samples of a 16-bit PCM WAV file as interleaved floats; empty when it is none.
std::vector<float> ReadWavSamples(const fs::path& path) {
  const std::vector<uint8_t> bytes = Audio_ReadFile(path.string());
  std::vector<float> samples;
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0) return samples;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    uint32_t size = 0;
    std::memcpy(&size, bytes.data() + at + 4, 4);
    const size_t body = at + 8;
    if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
      const size_t end = std::min(bytes.size(), body + size);
      for (size_t i = body; i + 1 < end; i += 2) {
        int16_t v = 0;
        std::memcpy(&v, bytes.data() + i, 2);
        samples.push_back(static_cast<float>(v) / 32768.0f);
      }
      break;
    }
    at = body + size + (size & 1);
  }
  return samples;
}

class DemoPlayThroughTest : public ::testing::Test {
 protected:
  DemoPlayThroughTest() {
    std::string error;
    built_ = BuildDemoGame((Root() / "demo").string(), error);
    EXPECT_TRUE(built_) << error;
  }
  // Runs the player headless in a fresh copy of the demo for `passes` passes of the key
  // script; the folder of the run, whose shot.png holds the last frame and mix.wav the mix.
  fs::path Run(int passes) {
    const fs::path game = Root() / ("run_" + std::to_string(passes));
    fs::remove_all(game);
    fs::copy(Root() / "demo", game, fs::copy_options::recursive);
    const std::string player = std::string(PLAYER_BINARY_DIR) + "/player";
    const std::string command =
        "cd '" + game.string() +
        "' && LANG=C.UTF-8 LC_ALL=C.UTF-8 PLAYER_DEVICE=headless PLAYER_HEADLESS_PASSES=" +
        std::to_string(passes) + " PLAYER_HEADLESS_KEYS='" + KeyScriptPath() +
        "' PLAYER_HEADLESS_SHOT=shot.png PLAYER_HEADLESS_AUDIO=mix.wav '" + player +
        "' >run.log 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_EQ(status, 0) << command << "\n" << Harness_ReadFileText(game / "run.log");
    const std::string errors = Harness_ReadFileText(game / "Game_ErrorLog.txt");
    EXPECT_TRUE(errors.empty()) << errors;
    return game;
  }

  // The run's shot against the golden.
  static ::testing::AssertionResult ShotMatches(const fs::path& game, const Shot& want) {
    Gfx_Image shot;
    if (!ReadPng(game / "shot.png", shot)) {
      return ::testing::AssertionFailure() << "no shot in " << game;
    }
    return MatchesShot(shot.argb, shot.width, shot.height, want);
  }

  fs::path Root() const { return root_.path(); }

  Harness_TempFolder root_{"demo_play_through"};
  bool built_ = false;
};

}  // namespace

TEST_F(DemoPlayThroughTest, PlaysFromTheTitleToTheSaveStone) {
  ASSERT_TRUE(built_);
  const fs::path game = Run(kPasses);
  EXPECT_TRUE(ShotMatches(game, kShots.back()));

  // The garden's Ogg song before the first answer brings in the MIDI player: its notes above
  // a key it never plays.
  const std::vector<float> mix = ReadWavSamples(game / "mix.wav");
  constexpr size_t kFramesPerPass = 800;  // 48,000 Hz at 60 passes a second
  ASSERT_GE(mix.size(), 2 * kFramesPerPass * kPasses);
  const size_t from = 30 * kFramesPerPass, frames = 140 * kFramesPerPass;
  EXPECT_GT(Audio_Rms(mix, from, frames), 0.02);
  const double fSharp4 = Audio_Goertzel(mix, from, frames, DemoNoteHz(66));
  EXPECT_GT(Audio_Goertzel(mix, from, frames, DemoNoteHz(67)), 5 * fSharp4);
  EXPECT_GT(Audio_Goertzel(mix, from, frames, DemoNoteHz(72)), 5 * fSharp4);

  // The save, read in this process: its values without loading it, then loaded into a game.
  ASSERT_TRUE(fs::exists(game / "Save" / "SaveData01.sav"));
  Harness_RunningGame reader(game.string());
  ASSERT_TRUE(reader.Start()) << reader.error();
  Game_SaveManager& saves = G().SaveManager;
  EXPECT_EQ(saves.ReadSaveString(kDemoSaveSlot, kDemoNameString, kSavePrefix), kTypedName);
  EXPECT_EQ(saves.ReadSaveVariable(kDemoSaveSlot, kDemoCoinsVariable, kSavePrefix), kCoins);
  EXPECT_EQ(saves.ReadSaveVariable(kDemoSaveSlot, kDemoTalksVariable, kSavePrefix), kTalks);
  ASSERT_TRUE(saves.Load(kDemoSaveSlot, true, false, kSavePrefix));
  reader.Pass();
  EXPECT_EQ(G().GameMap.mapId, 0);
  EXPECT_EQ(G().GamePlayer.x / 2, kEndX);
  EXPECT_EQ(G().GamePlayer.y / 2, kEndY);
  EXPECT_EQ(G().GameVariables.GetString(kDemoNameString), kTypedName);
}

// The title card, early: the whole run's frames in between are compared by the replay test,
// whose live run steps the same passes in-process.
TEST_F(DemoPlayThroughTest, TheTitleCardMatchesItsGolden) {
  ASSERT_TRUE(built_);
  EXPECT_TRUE(ShotMatches(Run(kShots.front().pass), kShots.front()));
}

}  // namespace demo_play_through_test
