// A writer-made game run in-process on the headless device, pass by pass as the frame loop
// runs it (hot keys included), for the tests of the window title, the hot keys and the
// graphics restore. Messages in their Japanese keys; every hot key switched on.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/game_basic_data.h"
#include "game_globals.h"
#include "harness/running_game.h"
#include "platform/headless.h"
#include "platform/sys.h"
#include "shell/game_main.h"
#include "shell/game_scene.h"
#include "shell/shell_links.h"
#include "shell_fixture.h"
#include "writers/game_folder_writer.h"

inline constexpr int kKeyEnter = 0x1C;
inline constexpr int kKeyShift = 0x2A;
inline constexpr int kKeyF2 = 0x3C;
inline constexpr int kKeyF3 = 0x3D;
inline constexpr int kKeyF4 = 0x3E;
inline constexpr int kKeyF5 = 0x3F;
inline constexpr int kKeyF7 = 0x41;
inline constexpr int kKeyF8 = 0x42;
inline constexpr int kKeyF9 = 0x43;
inline constexpr int kKeyF11 = 0x57;
inline constexpr int kKeyF12 = 0x58;
inline constexpr int kKeyPrintScreen = 0xB7;
inline constexpr int kKeyWindows = 0xDB;

class RunningGameTest : public ::testing::Test {
 protected:
  // The minimal writer game titled "Garden" followed by " II", in Japanese.
  static Writer_GameFolder Game() {
    Writer_GameFolder game = Writer_GameFolder::Minimal();
    game.gameDat.strings[Game_BasicData::kStringTitle] = "Garden";
    game.gameDat.strings[8] = " II";
    game.gameDat.bytes[Game_BasicData::kByteLanguage] = 0;
    return game;
  }

  // Writes `game`, starts it (in test play when asked) with keys by pass; the first reset
  // pass is done.
  void Start(const Writer_GameFolder& game, std::map<int, Headless_PassInput> script = {},
             bool testPlay = false) {
    ASSERT_TRUE(game.Write(folder_.path()));
    Headless_Config config;
    config.script = std::move(script);
    const std::vector<std::string> words =
        testPlay ? std::vector<std::string>{"Test_Of_Main"} : std::vector<std::string>{};
    ASSERT_TRUE(game_.Start(config, words)) << game_.error();
    text_.emplace();  // after start-up, which installs the font-backed service
  }
  static std::map<int, Headless_PassInput> Keys(
      std::initializer_list<std::pair<int, std::vector<int>>> byPass) {
    return Harness_KeysByPass(byPass);
  }
  // Keys held in two passes in a row are one press: tests leave a pass between presses.
  void Pass(int count = 1) {
    for (int i = 0; i < count; ++i) game_.Pass();
  }
  // The titles set since the last call.
  std::vector<std::string> NewTitles() {
    const std::vector<std::string> all = Headless_TitleLog();
    std::vector<std::string> fresh(all.begin() + std::min(seenTitles_, all.size()), all.end());
    seenTitles_ = all.size();
    return fresh;
  }
  std::string Path(const std::string& name) const { return folder_.path() + "/" + name; }

  ScopedShellLinks links_;
  std::optional<RecordingText> text_;
  Harness_TempFolder folder_{
      "running_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())};
  Harness_RunningGame game_{folder_.path()};
  size_t seenTitles_ = 0;
};
