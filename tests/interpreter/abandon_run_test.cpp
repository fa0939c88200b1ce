// Abandoning the main context's run: the windows it waits on close, the branches it was in
// are left, and a transition that holds the screen ends while the game's wait setting stays.
#include <filesystem>

#include "platform/gfx_shapes.h"
#include "platform/gfx_surface.h"
#include "world_fixture.h"

namespace {

class AbandonRunTest : public WorldTest {
 protected:
  // The middle pixel of the frame the last pass drew.
  static uint32_t MiddleOfLastFrame() {
    return Gfx_GetPixel(kGfxBackScreen, G().ScreenWidth / 2, G().ScreenHeight / 2) & 0xFFFFFF;
  }
};

// Nearly the red of the capture (a dissolve just begun takes a step off it).
bool Reddish(uint32_t rgb) {
  return (rgb >> 16 & 0xFF) > 200 && (rgb & 0xFFFF) == 0;
}

TEST_F(AbandonRunTest, WindowsCloseBranchesAreLeftAndTheTransitionEnds) {
  Start();
  Game_Interpreter& main = Main();
  // A message with choices at indent 2, as inside two branches.
  Begin({WorldCmd(101, {}, {"Which one?"}, 2), WorldCmd(102, {2 | 3 << 4}, {"Yes", "No"}, 2)});
  main.branchStates[0] = 1;
  main.branchStates[1] = 1;
  Pass(3);
  Game_Screen& screen = G().GameScreen;
  ASSERT_TRUE(main.waitMessage);
  ASSERT_EQ(screen.choiceOwner, &main);
  // The first half of a two-phase transition runs, long, over a red capture: the frames show
  // the capture and never the scene.
  Gfx_SetDrawScreen(screen.captureScreen);
  Gfx_DrawBox(0, 0, G().ScreenWidth, G().ScreenHeight, Gfx_MakeColor(255, 0, 0), 1);
  Gfx_SetDrawScreen(kGfxBackScreen);
  screen.transitionActive = true;
  screen.transitionStartRequest = true;
  screen.transitionWaitFlag = true;
  screen.transitionPlain = 1;
  screen.transitionCounter = screen.transitionTotal = screen.transitionRemaining = 1000;
  Pass();
  EXPECT_TRUE(Reddish(MiddleOfLastFrame()));
  screen.screenCaptured = true;

  // Another context asks nothing of the windows.
  Game_Interpreter other;
  other.Reset(false);
  other.waitMessage = true;
  other.AbandonRun();
  EXPECT_EQ(screen.choiceOwner, &main);
  EXPECT_TRUE(screen.transitionActive);

  main.AbandonRun();
  EXPECT_TRUE(screen.pendingMessage.empty());
  EXPECT_TRUE(screen.pendingChoices.empty());
  EXPECT_EQ(screen.messageOwner, nullptr);
  EXPECT_EQ(screen.choiceOwner, nullptr);
  EXPECT_FALSE(main.waitMessage);
  EXPECT_EQ(main.branchStates[0], -100);
  EXPECT_EQ(main.branchStates[1], -100);
  EXPECT_FALSE(screen.transitionActive);
  EXPECT_FALSE(screen.transitionStartRequest);
  EXPECT_FALSE(screen.screenCaptured);
  EXPECT_EQ(screen.transitionPlain, -1);
  EXPECT_EQ(screen.transitionRule, -1);
  EXPECT_TRUE(screen.transitionWaitFlag);

  // The caller drops the run; the game goes on with nothing left of it, and the next drawn
  // frame is the scene.
  main.Clear();
  Pass();
  EXPECT_FALSE(Reddish(MiddleOfLastFrame()));
  Pass();
  EXPECT_EQ(main.commands(), nullptr);
  EXPECT_FALSE(screen.transitionActive);
  EXPECT_TRUE(boxes.empty());
}

// A game loaded while a transition of the old game held the screen comes in through the
// load's own transition (the saved frames), not the old one's remains.
TEST_F(AbandonRunTest, ALoadStartsItsOwnTransitionOverOneTheOldGameLeft) {
  Start();
  Game_Globals& g = G();
  g.GameSystem.transitionIndex = -1;  // a plain fade
  g.GameSystem.transitionFrames = 12;
  g.GameSystem.transitionFlag = 1;
  Run({WorldCmd(220, {0, 1})});
  ASSERT_TRUE(std::filesystem::exists(folder() + "/Save/SaveData01.sav"));

  Game_Screen& screen = g.GameScreen;
  // The old game's transition runs on without holding the contexts; the save's setting
  // (wait for transitions) comes back with the load.
  screen.transitionActive = true;
  screen.transitionWaitFlag = false;
  screen.transitionCounter = screen.transitionTotal = screen.transitionRemaining = 1000;
  Run({WorldCmd(220, {1, 1})}, kEventA, -1, 1);
  EXPECT_TRUE(screen.transitionActive);
  EXPECT_FALSE(screen.transitionStartRequest);
  EXPECT_EQ(screen.transitionTotal, 12);
  int passes = 0;
  while (screen.transitionActive && passes < 40) Pass(), ++passes;
  EXPECT_LE(passes, 13);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(AbandonRunTest, TransitionWithoutAWaitIsLeftToRun) {
  Start();
  Game_Screen& screen = G().GameScreen;
  screen.transitionActive = true;
  screen.transitionWaitFlag = false;
  screen.transitionStartRequest = false;
  Main().AbandonRun();
  EXPECT_TRUE(screen.transitionActive);
  screen.transitionActive = false;
}

}  // namespace
