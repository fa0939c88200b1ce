// Abandoning the main context's run: the windows it waits on close, the branches it was in
// are left, and a transition that holds the screen ends while the game's wait setting stays.
#include "world_fixture.h"

namespace {

class AbandonRunTest : public WorldTest {};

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
  // The first half of a two-phase transition runs.
  screen.transitionActive = true;
  screen.transitionStartRequest = true;
  screen.screenCaptured = true;
  screen.transitionWaitFlag = true;
  screen.transitionPlain = 1;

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

  // The caller drops the run; the game goes on with nothing left of it.
  main.Clear();
  Pass(2);
  EXPECT_EQ(main.commands(), nullptr);
  EXPECT_FALSE(screen.transitionActive);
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
