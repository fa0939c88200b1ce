/*
 * Checks the game screen record: the values a fresh record starts with, how the cursor clip
 * setting treats its argument, that assigning a fresh record drops pending requests, and that
 * forgetting an interpreter clears each pointer naming it. Only the reset test needs the scoped
 * globals.
 */
#include "presentation/game_screen.h"

#include <gtest/gtest.h>

#include "game_globals.h"

TEST(GameScreen, FreshRecordWaitsForTheResetLoop) {
  Game_Screen screen;
  EXPECT_EQ(screen.runState, 0);
  EXPECT_EQ(screen.messageWaitState, -1);
  EXPECT_TRUE(screen.plainFade);
  EXPECT_EQ(screen.transitionFrames, 20);
  EXPECT_EQ(screen.tileAreaStartX, kTileAreaNotComputed);
  // The constructor's argument sets oldTextCompat: 202 gives 1, 203 gives 0.
  EXPECT_EQ(Game_Screen(202).oldTextCompat, 1);
  EXPECT_EQ(Game_Screen(203).oldTextCompat, 0);
}

TEST(GameScreen, CursorClipClampsAndMinusOneKeeps) {
  Game_Screen screen;
  // 5 is clamped to 1; then -1 leaves the clip at 1, while -7 sets 0.
  screen.ConfineMouseCursor(5);
  EXPECT_EQ(screen.cursorClip, 1);
  screen.ConfineMouseCursor(-1);
  EXPECT_EQ(screen.cursorClip, 1);
  screen.ConfineMouseCursor(-7);
  EXPECT_EQ(screen.cursorClip, 0);
}

TEST(GameScreen, ResetKeepsNoPendingRequest) {
  ScopedGlobals globals;
  Game_Screen& screen = globals->GameScreen;
  screen.pendingMessage = "hello";
  screen.transferPending = true;
  screen.transitionActive = true;
  screen.choiceCount = 3;
  // Reset is assigning a default-built record, so every request field returns to its default.
  screen = Game_Screen();
  EXPECT_TRUE(screen.pendingMessage.empty());
  EXPECT_FALSE(screen.transferPending);
  EXPECT_FALSE(screen.transitionActive);
  EXPECT_EQ(screen.choiceCount, 0);
}

TEST(GameScreen, ForgottenInterpreterIsNoLongerNamed) {
  Game_Screen screen;
  // The screen's own address serves as an interpreter pointer; the shown checks only store and
  // compare it.
  auto* owner = reinterpret_cast<Game_Interpreter*>(&screen);
  screen.messageOwner = owner;
  screen.choiceOwner = owner;
  screen.runningInterpreter = owner;
  screen.ForgetInterpreter(owner);
  EXPECT_EQ(screen.messageOwner, nullptr);
  EXPECT_EQ(screen.choiceOwner, nullptr);
  EXPECT_EQ(screen.runningInterpreter, nullptr);
}
