// A writer-made game run in-process on the headless device with the real test-play tools,
// pass by pass as the frame loop runs it; messages in their Japanese keys.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "data/game_basic_data.h"
#include "game_globals.h"
#include "harness/file_text.h"
#include "harness/running_game.h"
#include "platform/headless.h"
#include "shell/shell_links.h"
#include "writers/game_folder_writer.h"

inline constexpr int kKeyEnter = 0x1C;
inline constexpr int kKeyF3 = 0x3D;
inline constexpr int kKeyF7 = 0x41;
inline constexpr int kKeyF9 = 0x43;

class TestPlayGame : public ::testing::Test {
 protected:
  static Writer_GameFolder Game() {
    Writer_GameFolder game = Writer_GameFolder::Minimal();
    game.gameDat.bytes[Game_BasicData::kByteLanguage] = 0;
    return game;
  }
  // Starts `game` with the command-line `words` and keys by pass; `windowed` false writes a
  // Game.ini asking for full screen.
  void Start(const std::vector<std::string>& words, std::map<int, Headless_PassInput> script = {},
             bool windowed = true, const Writer_GameFolder& game = Game(),
             std::map<std::pair<int, int>, Headless_PassInput> checkScript = {}) {
    ASSERT_TRUE(game.Write(folder_.path()));
    if (!windowed) std::ofstream(Path("Game.ini")) << "[DEFAULT]\r\nWindowModeFlag=0\r\n";
    Headless_Config config;
    config.script = std::move(script);
    config.checkScript = std::move(checkScript);
    config.stuckLimit = 3000;
    ASSERT_TRUE(game_.Start(config, words)) << game_.error();
  }
  static std::map<int, Headless_PassInput> Keys(
      std::initializer_list<std::pair<int, std::vector<int>>> byPass) {
    return Harness_KeysByPass(byPass);
  }
  void Pass(int count = 1) {
    for (int i = 0; i < count; ++i) game_.Pass();
  }
  std::string Path(const std::string& name) const { return folder_.path() + "/" + name; }

  ScopedShellLinks links_{/*realTestPlayTools=*/true};
  Harness_TempFolder folder_{
      "testplay_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())};
  Harness_RunningGame game_{folder_.path()};
};
