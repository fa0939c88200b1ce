// The key that closes a box acts once: in the demo game without its cursor sound, Down on
// the gardener's choices raises the error box inside the choice window's own update, and the
// Enter that closes the box must not also take the choice it moved to. Headless, in-process.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "demo/demo_game.h"
#include "demo/demo_sound.h"
#include "demo_keys.h"
#include "game_globals.h"
#include "harness/running_game.h"
#include "platform/headless.h"

namespace demo_modal_keys_test {

namespace fs = std::filesystem;

namespace {

using demo_keys::kDown;
using demo_keys::kEnter;
using demo_keys::kToTheGardener;
using demo_keys::ScriptKeys;
constexpr int kDownPass = 400;  // the choices are open by then
constexpr int kNextEnterPass = 430;

struct EnterInTheBox {
  const char* name;
  int firstCheck, lastCheck;  // message checks of kDownPass in which Enter is down
  int heldPasses;             // passes after kDownPass in which it stays down
};

class DemoModalKeysTest : public ::testing::TestWithParam<EnterInTheBox> {
 protected:
  // Walks to the gardener and talks (as the walk-and-talk test does), presses Down on his
  // choices at kDownPass, Enter in the box as the case says, and Enter again at
  // kNextEnterPass.
  void Start() {
    const EnterInTheBox& c = GetParam();
    std::string error;
    ASSERT_TRUE(BuildDemoGame(folder_.path(), error)) << error;
    ASSERT_TRUE(fs::remove(fs::path(folder_.path()) / "Data" / kDemoCursorSound));
    Headless_Config config;
    ScriptKeys(config, kToTheGardener);
    ScriptKeys(config, {{kDownPass, kDown}, {kNextEnterPass, kEnter}});
    for (int check = c.firstCheck; check <= c.lastCheck; ++check) {
      config.checkScript[{kDownPass, check}].keys = {kEnter};
    }
    for (int pass = kDownPass + 1; pass <= kDownPass + c.heldPasses; ++pass) {
      config.script[pass].keys = {kEnter};
    }
    ASSERT_TRUE(game_.Start(config)) << game_.error();
  }
  bool RunUntil(int last, const std::function<bool()>& done) { return game_.RunUntil(last, done); }
  static int Coins() { return G().GameVariables.GetNumber(kDemoCoinsVariable, nullptr); }
  static bool ChoicesOpen() { return G().GameScreen.choiceCursorShown >= 0; }

  Harness_TempFolder folder_{"demo_modal_keys"};
  Harness_RunningGame game_{folder_.path()};
};

// Enter pressed and let go inside the box, or held on through the box's end into the frames
// after it: either way the box closes, the cursor stays on the second answer with the
// choices open, and only the next press takes it.
TEST_P(DemoModalKeysTest, TheEnterThatClosesTheErrorBoxDoesNotTakeTheChoice) {
  Start();
  Game_Globals& g = G();
  RunUntil(kDownPass - 1, [] { return false; });
  ASSERT_EQ(Headless_Pass(), kDownPass - 1);
  ASSERT_TRUE(ChoicesOpen());
  EXPECT_EQ(g.GameScreen.choiceCursorShown, 0);
  EXPECT_TRUE(g.GameScreen.lastErrorText.empty());

  game_.Pass();  // Down: the box, and Enter in it
  EXPECT_FALSE(g.GameScreen.lastErrorText.empty()) << "no error box for the missing sound";
  EXPECT_EQ(g.GameScreen.runState, 1) << "the box did not close";
  EXPECT_TRUE(ChoicesOpen());
  EXPECT_EQ(g.GameScreen.choiceCursorShown, 1);
  EXPECT_EQ(Coins(), 0);

  RunUntil(kNextEnterPass - 1, [] { return false; });
  EXPECT_TRUE(ChoicesOpen());
  EXPECT_EQ(Coins(), 0);

  // The next press, after Enter was let go, takes the second answer: the gift.
  EXPECT_TRUE(RunUntil(kNextEnterPass + 40, [] { return Coins() == kDemoGift; }));
}

INSTANTIATE_TEST_SUITE_P(Presses, DemoModalKeysTest,
                         ::testing::Values(EnterInTheBox{"ShortPress", 10, 12, 0},
                                           EnterInTheBox{"HeldPastTheBox", 10, 5000, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace demo_modal_keys_test
