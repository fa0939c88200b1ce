#include "shell/error_box.h"

#include <gtest/gtest.h>

#include "data/data_report.h"
#include "data/text_convert.h"
#include "platform/gfx.h"
#include "platform/headless.h"
#include "platform/mask.h"
#include "platform/sys.h"
#include "platform/timer.h"
#include "shell_fixture.h"

namespace {

class ErrorBoxTest : public ShellTest {
 protected:
  ErrorBoxTest() { Start(Keys({{1, {0x1C}}})); }  // Enter down from the start
};

TEST_F(ErrorBoxTest, LogsTheLinesWithTheSeparatorAndTheLocation) {
  globals_->CurrentEventId = 3;
  globals_->CurrentCommonEventId = 5;
  globals_->CurrentLine = 12;
  globals_->DebugLogText = "before\r\n";
  ShowErrorBox(false, "first", "second", "");
  EXPECT_EQ(ErrorLog(), "first\r\nsecond\r\n\r\n--------------------\r\n");
  EXPECT_EQ(globals_->GameScreen.lastErrorText, "first\nsecond\n");
  EXPECT_EQ(globals_->DebugLogText,
            "before\r\nfirst\r\nsecond\r\n" +
                Utf8ToCodePage(" -->[MapEv3/ｺﾓﾝ5/12行]", GameCodePageName()) + "\r\n");
  EXPECT_EQ(globals_->DebugLogChanged, 1);
  EXPECT_EQ(links_.debugRefreshCount, 1);
  EXPECT_EQ(links_.flushCount, 0);
  EXPECT_EQ(globals_->GameScreen.runState, 1);
  EXPECT_EQ(text_.fontSize, globals_->GameSystem.messageFontSize);  // the game's size again
}

TEST_F(ErrorBoxTest, BeforeAnyEventRanTheLogNamesNoPlace) {
  globals_->CurrentEventId = -1;
  globals_->CurrentCommonEventId = -1;
  globals_->CurrentLine = 0;
  globals_->DebugLogText.clear();
  ShowErrorBox(false, "first", "second", "third");
  EXPECT_EQ(globals_->DebugLogText, "first\r\nsecond\r\nthird\r\n");
}

TEST(ErrorBoxText, LocationLeavesOutMissingIds) {
  ScopedGlobals japanese;
  japanese->UiLanguage = 0;
  EXPECT_EQ(FormatErrorLocation(-1, -1, 0), " -->[0行]");
  EXPECT_EQ(FormatErrorLocation(7, -1, 2), " -->[MapEv7/2行]");
  EXPECT_EQ(FormatErrorLocation(-1, 40, 9), " -->[ｺﾓﾝ40/9行]");
  japanese->UiLanguage = 1;
  EXPECT_EQ(FormatErrorLocation(1, 2, 3), " -->[MapEv1/Common2/3line]");
}

TEST(ErrorBoxText, ProgramFolderIsTakenOut) {
  std::string a = "cannot read /game/Data/x.png", b = "/game/Data/y.png", c = "in /game/z";
  TrimProgramFolder("/game/", a, b, c);
  EXPECT_EQ(a, "Data/x.png");
  EXPECT_EQ(b, "Data/y.png");
  EXPECT_EQ(c, "in /game/z");  // lines 2 and 3 only at their very start
  std::string d = "x", e = "/game/", f;
  TrimProgramFolder("", d, e, f);
  EXPECT_EQ(e, "/game/");
}

TEST(ErrorBoxText, LongLinesSplitAtACharacterBoundary) {
  EXPECT_EQ(SplitPointOfLongLine("abcd"), 2u);
  EXPECT_EQ(SplitPointOfLongLine("abcde"), 2u);
  const std::string kana = "あいう";  // three 3-byte characters: half is inside the second
  EXPECT_EQ(SplitPointOfLongLine(kana), 3u);
  EXPECT_EQ(SplitPointOfLongLine("a"), 0u);
  EXPECT_EQ(SplitPointOfLongLine(""), 0u);
}

TEST_F(ErrorBoxTest, QuietWhileAResetIsPendingOrTheGameIsNotRunning) {
  globals_->GameScreen.resetPending = true;
  ShowErrorBox(true, "lost");
  globals_->GameScreen.resetPending = false;
  for (int state : {0, -1}) {
    globals_->GameScreen.runState = state;
    ShowErrorBox(true, "early");  // to stderr only
    EXPECT_EQ(globals_->GameScreen.runState, state);
  }
  globals_->GameScreen.runState = 1;
  {
    struct PlatformDown : ScopedShellLinks {
      bool PlatformUp() override { return false; }
    } down;
    ShowErrorBox(true, "before the window");
    EXPECT_EQ(down.flushCount, 0);
  }
  EXPECT_EQ(ErrorLog(), "");
  EXPECT_EQ(globals_->GameScreen.lastErrorText, "");
  EXPECT_EQ(links_.flushCount, 0);
  EXPECT_TRUE(text_.drawn.empty());
}

TEST_F(ErrorBoxTest, DrawsTheBoxAndTheRows) {
  Gfx_SetDrawScreen(-2);
  Gfx_ClearScreen();
  const std::string wide(80, 'w');  // 80 x 8 = 640 pixels: as wide as the screen
  // A mask that keeps everything out is switched off: the box below is drawn whole.
  globals_->MaskScreen.Fill(1);
  Mask_SetEnabled(1);
  ShowErrorBox(true, wide, "two", "three" + wide);
  EXPECT_FALSE(Mask_GetEnabled());
  Mask_DeleteScreen();
  EXPECT_EQ(links_.flushCount, 1);
  EXPECT_EQ(text_.font, "Meiryo/11/2/5");
  ASSERT_EQ(text_.drawn.size(), 4u);
  const uint32_t white = Gfx_MakeColor(255, 255, 255);
  EXPECT_EQ(text_.drawn[0].y, 200);
  EXPECT_EQ(text_.drawn[0].text, wide.substr(0, 40));
  EXPECT_EQ(text_.drawn[1].y, 210);
  EXPECT_EQ(text_.drawn[1].text, wide.substr(40));
  EXPECT_EQ(text_.drawn[2].y, 234);
  EXPECT_EQ(text_.drawn[2].text, "two");
  EXPECT_EQ(text_.drawn[3].y, 260);  // line 3 never breaks
  EXPECT_EQ(text_.drawn[3].text, "three" + wide);
  for (const RecordedText& t : text_.drawn) {
    EXPECT_EQ(t.x, 10);
    EXPECT_EQ(t.colour, white);
  }
  // The box: (0, 192)-(640, 288), green 50 over black at alpha 240.
  const uint32_t inside = Gfx_GetPixel(-2, 0, 192);
  EXPECT_EQ(Gfx_GetPixel(-2, 639, 287), inside);
  EXPECT_EQ((inside >> 8) & 0xFF, 47u);  // 50 x 240 / 255
  EXPECT_EQ((inside >> 16) & 0xFF, 0u);
  EXPECT_EQ(Gfx_GetPixel(-2, 0, 191), Gfx_GetPixel(-2, 0, 0));
  EXPECT_EQ(Gfx_GetPixel(-2, 0, 288), Gfx_GetPixel(-2, 0, 0));
}

TEST_F(ErrorBoxTest, AWideJapaneseLineBreaksBetweenCharacters) {
  std::string kana;
  for (int i = 0; i < 41; ++i) kana += "あ";  // 41 x 16 pixels, 123 bytes
  ShowErrorBox(false, "", kana);
  ASSERT_EQ(text_.drawn.size(), 4u);
  EXPECT_EQ(text_.drawn[1].y, 234);
  EXPECT_EQ(text_.drawn[1].text, kana.substr(0, 60));  // 20 characters, not 61 bytes
  EXPECT_EQ(text_.drawn[2].y, 244);
  EXPECT_EQ(text_.drawn[2].text, kana.substr(60));
}

TEST_F(ErrorBoxTest, BoxWidthIsAWholeMultipleOfTheScale) {
  globals_->ScreenWidth = 641;
  globals_->ScreenScale = 2;
  Gfx_ClearScreen();
  ShowErrorBox(false, "x");
  EXPECT_NE(Gfx_GetPixel(-2, 639, 200), Gfx_GetPixel(-2, 639, 100));
  EXPECT_EQ(Gfx_GetPixel(-2, 640, 200), Gfx_GetPixel(-2, 640, 100));
}

class ErrorBoxWaitTest : public ShellTest {
 protected:
  // Runs one box and tells how many milliseconds of the virtual clock it waited.
  int Wait() {
    const int32_t start = Time_GetMs();
    ShowErrorBox(false, "wait");
    return Time_GetMs() - start;
  }
};

TEST_F(ErrorBoxWaitTest, ConfirmPressedLeavesAtOnce) {
  Start(Keys({{1, {0x2C}}}));  // Z: the assigned confirm key
  EXPECT_LT(Wait(), 16);
  EXPECT_EQ(globals_->GameScreen.runState, 1);
}

TEST_F(ErrorBoxWaitTest, ConfirmClosesTheBoxWhateverTheGameSwitchedOff) {
  Start(Keys({{1, {0x2C}}}));
  Game_Input& in = globals_->GameInput;
  // What event command 126 can leave: confirm ignored, every key, the mouse and the pad off.
  in.confirmEnabled = in.mouseEnabled = in.padEnabled = false;
  in.keyEnabled.fill(false);
  EXPECT_LT(Wait(), 16);
  EXPECT_EQ(globals_->GameScreen.runState, 1);
  // The game's switches are its own again afterwards.
  EXPECT_FALSE(in.confirmEnabled);
  EXPECT_FALSE(in.mouseEnabled);
  EXPECT_FALSE(in.keyEnabled[0x2C]);
}

TEST_F(ErrorBoxWaitTest, HeldConfirmLeavesOnTheEleventhCheck) {
  Start(Keys({{1, {0x39}}}));
  globals_->GameInput.UpdateModal();  // Space already held before the box
  // Ten waits, each of 16 ms and two message checks of 1 ms on the virtual clock, before
  // the eleventh check; one wait less or more is 18 ms off.
  const int waited = Wait();
  EXPECT_GE(waited, 10 * 18);
  EXPECT_LT(waited, 11 * 18);
}

TEST_F(ErrorBoxWaitTest, CancelDoesNotCloseTheBox) {
  Start(Keys({{1, {0x01, 0x2D}}}), /*stuckLimit=*/200);  // Esc and X only
  Wait();
  // Only the closing window ended the wait: the game quits.
  EXPECT_EQ(globals_->GameScreen.runState, -1);
  EXPECT_EQ(globals_->GameScreen.commandsThisFrame, 5000000);
  EXPECT_EQ(globals_->GameScreen.lastErrorText, "wait\n\n");
}

TEST_F(ErrorBoxWaitTest, FunctionKeysServeTheHotKeysAndLeave) {
  Start(Keys({{1, {0x58}}}));  // F12: the reset key
  globals_->PictureList.pictures.emplace_back();
  Wait();
  EXPECT_EQ(globals_->GameScreen.runState, 0);
  EXPECT_TRUE(globals_->GameScreen.resetPending);
  EXPECT_EQ(globals_->ResetHistory, 1);
  // The releases that the reset pass repeats are left to it: a command may still use them.
  EXPECT_EQ(globals_->PictureList.pictures.size(), 1u);
}

TEST_F(ErrorBoxWaitTest, AClosingWindowEndsTheGameWithoutDrawing) {
  Headless_Config config;
  config.passLimit = 1;
  Headless_Start(config);
  Gfx_SetGraphMode(640, 480, 32, 60);
  Sys_BeginPass();
  Sys_BeginPass();  // beyond the budget: the window is closing
  ShowErrorBox(false, "closing");
  EXPECT_EQ(ErrorLog(), "closing\r\n\r\n\r\n--------------------\r\n");
  EXPECT_TRUE(text_.drawn.empty());
  EXPECT_EQ(globals_->GameScreen.lastErrorText, "");
  EXPECT_EQ(globals_->GameScreen.runState, -1);
  EXPECT_EQ(globals_->GameScreen.commandsThisFrame, 5000000);
}

}  // namespace
