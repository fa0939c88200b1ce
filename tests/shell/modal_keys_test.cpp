// A key that is down when a modal wait ends counts for the game only once it was let go:
// the screenshot notice and the two test-play lists, each left with its key held on into
// the frames after it, in a writer-made game whose parallel event reads confirm and cancel
// into a variable every frame. (The error box inside a frame: the demo's modal-keys test.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_globals.h"
#include "harness/running_game.h"
#include "platform/headless.h"
#include "writers/event_writer.h"
#include "writers/game_folder_writer.h"

namespace modal_keys_test {

namespace {

constexpr int kEnter = 0x1C;
constexpr int kEsc = 0x01;
constexpr int kF7 = 0x41;
constexpr int kF9 = 0x43;
constexpr int kPrintScreen = 0xB7;
constexpr int32_t kSlot = 15000000;  // common event 0, self slot 0: any number slot
constexpr int kOpenPass = 10;
constexpr int kHeldPasses = 3;  // the closing key stays down in the passes after the wait
constexpr int kPressAgainPass = 17;

struct ModalWait {
  const char* name;
  int openKey;
  int closeKey;
  bool testPlay;
  int32_t seen;  // what the game's key reading gives for the closing key
};

class ModalKeysTest : public ::testing::TestWithParam<ModalWait> {
 protected:
  void Start() {
    const ModalWait& wait = GetParam();
    Writer_GameFolder game = Writer_GameFolder::Minimal();
    Game_MapEventData event;
    event.id = 1;
    event.x = 5;
    event.y = 5;
    Game_EventPage& page = event.pages[0];
    page.trigger = 2;  // parallel: runs every frame
    // Key input at once (no wait) of confirm and cancel: 10, 11 or 0.
    page.commands = {EventCommand({123, kSlot, 0x30}), EventCommand({-1})};
    game.maps[0].map.events.push_back(event);
    ASSERT_TRUE(game.Write(folder_.path()));

    Headless_Config config;
    config.script[kOpenPass].keys = {wait.openKey};
    // Inside the wait (its message checks), the closing key goes down and stays down.
    for (int check = 2; check <= 3000; ++check) {
      config.checkScript[{kOpenPass, check}].keys = {wait.closeKey};
    }
    for (int pass = kOpenPass + 1; pass <= kOpenPass + kHeldPasses; ++pass) {
      config.script[pass].keys = {wait.closeKey};
    }
    config.script[kPressAgainPass].keys = {wait.closeKey};
    std::vector<std::string> words;
    if (wait.testPlay) words.push_back("Test_Of_Main");
    ASSERT_TRUE(game_.Start(config, words)) << game_.error();
  }

  Harness_TempFolder folder_{"modal_keys"};
  Harness_RunningGame game_{folder_.path()};
};

TEST_P(ModalKeysTest, TheClosingKeyActsOnlyAfterItWasLetGo) {
  Start();
  Game_Globals& g = G();
  game_.RunTo(kOpenPass);
  ASSERT_EQ(g.GameScreen.runState, 1) << "the wait did not end";
  EXPECT_EQ(g.GameVariables.GetNumber(kSlot), 0);
  for (int pass = kOpenPass + 1; pass <= kOpenPass + kHeldPasses; ++pass) {
    game_.RunTo(pass);
    EXPECT_EQ(g.GameVariables.GetNumber(kSlot), 0) << "pass " << pass << ": still held";
  }
  game_.RunTo(kPressAgainPass - 1);
  EXPECT_EQ(g.GameVariables.GetNumber(kSlot), 0);
  game_.RunTo(kPressAgainPass);
  EXPECT_EQ(g.GameVariables.GetNumber(kSlot), GetParam().seen) << "a new press counts";
}

INSTANTIATE_TEST_SUITE_P(Waits, ModalKeysTest,
                         ::testing::Values(ModalWait{"ScreenshotNotice", kPrintScreen, kEnter,
                                                     false, 10},
                                           ModalWait{"PictureList", kF7, kEsc, true, 11},
                                           ModalWait{"VariableList", kF9, kEnter, true, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace modal_keys_test
