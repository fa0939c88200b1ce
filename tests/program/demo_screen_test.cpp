// The demo's screen changes in its headless run: the game opens with a fade from black, and
// the second talk with the gardener brings the evening tone.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "demo/demo_game.h"
#include "demo/demo_screen.h"
#include "demo_keys.h"
#include "game_globals.h"
#include "harness/running_game.h"
#include "platform/headless.h"

namespace demo_screen_test {

using demo_keys::kEnter;
using demo_keys::kToTheGardener;
using demo_keys::ScriptKeys;
// After the walk to the gardener and the talk: the first answer (as the pictures' run does).
const std::map<int, int> kAnswer = {{400, kEnter}, {460, kEnter}};

// The mean of each channel over the last frame.
std::array<double, 3> Mean() {
  std::vector<uint32_t> frame;
  int w = 0, h = 0;
  if (!Headless_LastFrame(frame, w, h) || frame.empty()) return {-1, -1, -1};
  std::array<double, 3> sum{};
  for (uint32_t p : frame) {
    sum[0] += (p >> 16) & 255;
    sum[1] += (p >> 8) & 255;
    sum[2] += p & 255;
  }
  for (double& s : sum) s /= static_cast<double>(frame.size());
  return sum;
}

TEST(DemoScreenTest, OpeningFadeAndEveningTone) {
  Harness_TempFolder folder{"demo_screen"};
  std::string error;
  ASSERT_TRUE(BuildDemoGame(folder.path(), error)) << error;
  Headless_Config config;
  ScriptKeys(config, kToTheGardener);
  ScriptKeys(config, kAnswer);
  Harness_RunningGame game{folder.path()};
  ASSERT_TRUE(game.Start(config)) << game.error();

  // The opening: black dissolving into the garden.
  game.RunTo(4);
  EXPECT_TRUE(G().GameScreen.transitionActive);
  const double early = Mean()[1];
  game.RunTo(kDemoOpeningFrames / 2);
  const double half = Mean()[1];
  game.RunTo(kDemoOpeningFrames + 5);
  EXPECT_FALSE(G().GameScreen.transitionActive);
  const std::array<double, 3> day = Mean();
  EXPECT_LT(early, half);
  EXPECT_LT(half, day[1]);
  EXPECT_LT(early, day[1] / 4);

  // This talk is the second one.
  G().GameVariables.SetNumber(kDemoTalksVariable, 1);
  game.RunTo(520 + kDemoEveningFrames + 5);
  const Game_System& s = G().GameSystem;
  EXPECT_EQ(s.toneR, kDemoEveningRed);
  EXPECT_EQ(s.toneG, kDemoEveningGreen);
  EXPECT_EQ(s.toneB, kDemoEveningBlue);
  const std::array<double, 3> evening = Mean();
  EXPECT_LT(evening[1], day[1] - 10);
  EXPECT_LT(evening[2], day[2] - 10);
  EXPECT_TRUE(Headless_MessageLog().empty());
}

}  // namespace demo_screen_test
