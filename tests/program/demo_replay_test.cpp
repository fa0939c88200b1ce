// The play-through's key recording, played back from a load. A live run of the key script
// records its keys as every game does; the save it leaves at the stone is given that
// recording in its replay part (the player's own saves carry none), and a fresh start loads
// it for replay: the game resets and plays the recorded keys, and shows the same frames and
// ends with the same variables as the live run.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "demo/demo_game.h"
#include "demo/demo_save_point.h"
#include "demo_play_through.h"
#include "game_globals.h"
#include "harness/file_text.h"
#include "harness/running_game.h"
#include "platform/headless.h"
#include "save/game_replay.h"
#include "save/save_file.h"
#include "save/save_manager.h"

namespace demo_replay_test {

namespace fs = std::filesystem;
using namespace demo_play_through;

namespace {

constexpr int kEnter = 0x1C;

// What one run shows and leaves.
struct Outcome {
  std::vector<std::vector<uint32_t>> frames;  // at the shots' passes
  std::vector<std::vector<int32_t>> variableSets;
  std::vector<std::string> strings;
  std::vector<std::vector<std::vector<int32_t>>> selfVariables;
  int map = -1, x = -1, y = -1;
};

Outcome Play(Harness_RunningGame& game) {
  Outcome out;
  for (const Shot& shot : kShots) {
    game.RunTo(shot.pass);
    std::vector<uint32_t> frame;
    int width = 0, height = 0;
    EXPECT_TRUE(Headless_LastFrame(frame, width, height)) << shot.name;
    out.frames.push_back(std::move(frame));
  }
  const Game_Globals& g = G();
  out.variableSets = g.GameVariables.variableSets;
  out.strings = g.GameVariables.stringVariables;
  out.selfVariables = g.GameVariables.mapSelfVariables;
  out.map = g.GameMap.mapId;
  out.x = g.GamePlayer.x;
  out.y = g.GamePlayer.y;
  return out;
}

// A replay shows its clock in the bottom right corner of the screen. The pixels that differ
// between two 640 x 480 frames outside that corner, and inside it.
constexpr int kWidth = 640, kHeight = 480, kClockLeft = 530, kClockTop = 460;
std::pair<int, int> Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  if (a.size() != b.size() || a.size() != static_cast<size_t>(kWidth) * kHeight) return {-1, -1};
  int outside = 0, clock = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const size_t i = static_cast<size_t>(y) * kWidth + x;
      if (a[i] == b[i]) continue;
      ++(x >= kClockLeft && y >= kClockTop ? clock : outside);
    }
  }
  return {outside, clock};
}

void AppendInt32(std::vector<uint8_t>& bytes, int32_t value) {
  uint8_t le[4];
  std::memcpy(le, &value, 4);  // the format is little-endian, as this machine
  bytes.insert(bytes.end(), le, le + 4);
}

// Gives the save file at `path` the recording in its replay part, which the player writes
// empty: a present byte 1, the entry count and the entries, before the end byte.
bool PutRecording(const fs::path& path, const Game_Replay& recording) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> image{std::istreambuf_iterator<char>(in), {}};
  in.close();
  if (image.size() < kSaveMinFileSize + 1) return false;
  OpenSaveImage(image);
  // The body ends with the empty replay part and the end byte.
  if (image[image.size() - 2] != 0 || image.back() != kSaveFlagByte) return false;
  image.resize(image.size() - 2);
  image.push_back(1);
  AppendInt32(image, static_cast<int32_t>(recording.codes.size()));
  for (size_t i = 0; i < recording.codes.size(); ++i) {
    const uint8_t code = recording.codes[i];
    image.push_back(code);
    if (code >= kReplaySeedMarker) {
      AppendInt32(image, recording.values[i]);
    } else {
      image.push_back(static_cast<uint8_t>(recording.values[i]));
    }
  }
  image.push_back(kSaveFlagByte);
  SealSaveImage(image, 0);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(image.data()),
            static_cast<std::streamsize>(image.size()));
  return static_cast<bool>(out);
}

}  // namespace

TEST(DemoReplayTest, TheRecordingPlaysTheSameGameFromALoad) {
  Harness_TempFolder folder("demo_replay");
  std::string error;
  ASSERT_TRUE(BuildDemoGame(folder.path(), error)) << error;

  Headless_Config live;
  ASSERT_TRUE(Headless_ParseKeyScript(Harness_ReadFileText(KeyScriptPath()), live.script, error,
                                      &live.checkScript))
      << error;
  Outcome played;
  Game_Replay recording;
  {
    Harness_RunningGame game(folder.path());
    ASSERT_TRUE(game.Start(live)) << game.error();
    played = Play(game);
    recording = G().GameReplay;
    recording.FlushRun();
  }
  ASSERT_EQ(played.strings.at(0), kTypedName);
  // The live run's frames are the real executable's (the play-through test compares its shots
  // with the same goldens).
  for (size_t i = 0; i < kShots.size(); ++i) {
    EXPECT_TRUE(MatchesShot(played.frames[i], kWidth, kHeight, kShots[i]));
  }
  const fs::path save = fs::path(folder.path()) / "Save" / "SaveData01.sav";
  ASSERT_TRUE(PutRecording(save, recording));

  // The recording holds the eight game keys alone: the name goes into the text field from
  // the keyboard again, at the same passes.
  Headless_Config replay;
  replay.script[kNamePass].text = kTypedName;
  replay.script[kNameEnterPass].keys = {kEnter};
  Harness_RunningGame game(folder.path());
  ASSERT_TRUE(game.Start(replay)) << game.error();
  ASSERT_TRUE(G().SaveManager.Load(kDemoSaveSlot, false, true, "Save/SaveData"));
  ASSERT_EQ(G().GameScreen.runState, 0);
  ASSERT_TRUE(game.Reset()) << game.error();
  const Outcome replayed = Play(game);
  EXPECT_TRUE(G().ReplayPlayback);
  EXPECT_FALSE(G().ReplayFinished);
  EXPECT_EQ(G().GameReplay.passesPlayed, kPasses);

  for (size_t i = 0; i < kShots.size(); ++i) {
    const auto [outside, clock] = Differing(played.frames[i], replayed.frames[i]);
    EXPECT_EQ(outside, 0) << kShots[i].name;
    EXPECT_GT(clock, 0) << kShots[i].name << ": no replay clock";
  }
  EXPECT_EQ(replayed.variableSets, played.variableSets);
  EXPECT_EQ(replayed.strings, played.strings);
  EXPECT_EQ(replayed.selfVariables, played.selfVariables);
  EXPECT_EQ(replayed.map, played.map);
  EXPECT_EQ(replayed.x, played.x);
  EXPECT_EQ(replayed.y, played.y);
  const std::string errors = Harness_ReadFileText(fs::path(folder.path()) / "Game_ErrorLog.txt");
  EXPECT_TRUE(errors.empty()) << errors;
}

}  // namespace demo_replay_test
