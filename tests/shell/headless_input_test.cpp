// The input record fed by the headless device's pass script, as the frame loop feeds it.
#include <gtest/gtest.h>

#include "interpreter/game_random.h"
#include "platform/headless.h"
#include "platform/sys.h"
#include "shell_fixture.h"

namespace {

class HeadlessInputTest : public ShellTest {
 protected:
  // One frame-loop pass: the device moves on, then the record is updated.
  Game_Input& Pass() {
    Sys_BeginPass();
    globals_->GameInput.Update();
    return globals_->GameInput;
  }
};

TEST_F(HeadlessInputTest, GameKeysFromTheScript) {
  std::map<int, Headless_PassInput> script =
      Keys({{2, {0x2C}}, {3, {0x2D}}, {4, {0x2E}}, {5, {0x01}}});
  script[6].mouseButtons = 1;
  script[6].moveMouse = true;
  script[6].mouseX = 30;
  script[6].mouseY = 40;
  Start(script);
  struct Expect {
    bool confirm, cancel, sub;
  };
  const Expect expected[] = {{true, false, false},
                             {false, true, false},
                             {false, false, true},
                             {false, true, false},
                             {false, false, false}};
  for (const Expect& e : expected) {
    Game_Input& in = Pass();
    EXPECT_EQ(in.confirmPressed, e.confirm);
    EXPECT_EQ(in.cancelPressed, e.cancel);
    EXPECT_EQ(in.subPressed, e.sub);
  }
  EXPECT_TRUE(globals_->GameInput.mouseLeftPressed);
  EXPECT_EQ(globals_->GameInput.mouseX, 30);
  EXPECT_EQ(globals_->GameInput.mouseY, 40);
}

// Passes on which the held Up arrow repeats, at 60 or 30 frames per second.
std::vector<int> RepeatPasses(Game_Globals& g, int framesPerSecond) {
  g.FrameMultiplier = 60 / framesPerSecond;
  std::map<int, Headless_PassInput> script;
  for (int pass = 2; pass <= 40; ++pass) script[pass].keys = {0xC8};
  Headless_Config config;
  config.script = script;
  Headless_Start(config);
  Sys_BeginPass();
  std::vector<int> fired;
  for (int n = 1; n <= 39; ++n) {
    Sys_BeginPass();
    g.GameInput.Update();
    if (g.GameInput.dir4Repeat == 8) fired.push_back(n);
  }
  return fired;
}

TEST_F(HeadlessInputTest, KeyRepeatAtSixtyAndThirty) {
  EXPECT_EQ(RepeatPasses(*globals_, 60), (std::vector<int>{1, 17, 22, 27, 32, 37}));
  globals_->GameInput = Game_Input();
  EXPECT_EQ(RepeatPasses(*globals_, 30),
            (std::vector<int>{1, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31, 33, 35, 37, 39}));
}

TEST_F(HeadlessInputTest, AReplayPlaysTheSameKeysAndRandomNumbers) {
  // Record: scripted keys, one random draw per pass as a game would make.
  std::map<int, Headless_PassInput> script;
  for (int pass = 2; pass <= 400; ++pass) {
    if (pass % 7 < 3) script[pass].keys.push_back(0xC8);
    if (pass % 11 == 0) script[pass].keys.push_back(0x2C);
    if (pass > 300) script[pass].keys.push_back(0xCD);
  }
  Start(script);
  NextRandom(2, 987654);
  globals_->GameReplay = Game_Replay();
  std::vector<int> keys;
  std::vector<uint32_t> draws;
  for (int n = 0; n < 399; ++n) {
    Game_Input& in = Pass();
    keys.push_back(in.dir8 * 100 + in.confirmHeld);
    draws.push_back(in.upHeld ? NextRandom(0) : NextRandom(1));
  }
  globals_->GameReplay.FlushRun();
  Game_Replay recording = globals_->GameReplay;
  ASSERT_EQ(recording.codes[0], kReplaySeedMarker);

  // Play back, as a load for playback and the following reset do it, with no keys held.
  Start({});
  NextRandom(2, static_cast<uint32_t>(recording.values[0]));
  globals_->GameInput = Game_Input();
  globals_->GameReplay = recording;
  globals_->ReplayPlayback = true;
  for (int n = 0; n < 399; ++n) {
    Game_Input& in = Pass();
    ASSERT_EQ(in.dir8 * 100 + in.confirmHeld, keys[n]) << n;
    ASSERT_EQ(in.upHeld ? NextRandom(0) : NextRandom(1), draws[n]) << n;
  }
  EXPECT_FALSE(globals_->ReplayFinished);
  Start(Keys({{2, {0x1C}}}));  // Enter closes the end-of-data report
  Pass();
  EXPECT_TRUE(globals_->ReplayFinished);
  EXPECT_EQ(globals_->GameScreen.lastErrorText, "リプレイデータが終了しました\n\n");
}

}  // namespace
