// The debug log window on the headless device: its place, the tail it shows as the log
// grows, opening and closing, the save button, and the command-line switches.
#include "testplay/debug_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/text_convert.h"
#include "platform/win.h"
#include "shell/error_box.h"
#include "testplay_fixture.h"

namespace {

TEST(DebugWindowPlace, BesideTheGameWindowButAtLeast200PixelsOnItsDisplay) {
  struct Case {
    Win_Rect game, display;
    int left;
  };
  const Case cases[] = {
      {{100, 50, 742, 530}, {0, 0, 1920, 1080}, 744},
      {{1000, 50, 1642, 530}, {0, 0, 1920, 1080}, 1644},
      {{1300, 50, 1942, 530}, {0, 0, 1920, 1080}, 1720},  // would leave the display
      {{2000, 10, 2642, 490}, {1920, 0, 2560, 1024}, 2360},
  };
  for (const Case& c : cases) {
    const Win_Rect place = DebugWindowPlace(c.game, c.display);
    EXPECT_EQ(place.left, c.left) << c.game.left;
    EXPECT_EQ(place.top, c.game.top);
    EXPECT_EQ(place.right - place.left, kDebugWindowWidth);
    EXPECT_EQ(place.bottom - place.top, kDebugWindowHeight);
  }
}

class DebugWindowTest : public TestPlayGame {
 protected:
  // Appends a line as a writer of the log does.
  static void Log(const std::string& codePageText) {
    G().DebugLogText += codePageText;
    G().DebugLogChanged = 1;
  }
};

TEST_F(DebugWindowTest, OpensAtStartUpBesideTheGameAndFollowsTheLog) {
  Start({"Test_Of_Main", "Use_Debug_Window"});
  Headless_DebugWindow window = Headless_DebugWindowState();
  ASSERT_TRUE(window.open);
  Win_Rect game;
  ASSERT_TRUE(Win_GetWindowRect(game));
  EXPECT_EQ(window.left, game.right + 2);
  EXPECT_EQ(window.top, game.top);
  EXPECT_EQ(window.title, "デバッグウィンドウ");
  Log("first\r\n");
  Pass();
  window = Headless_DebugWindowState();
  EXPECT_EQ(window.text, "first\r\n");
  EXPECT_EQ(window.width, kDebugWindowWidth);
  ASSERT_EQ(window.pixels.size(), static_cast<size_t>(kDebugWindowWidth * kDebugWindowHeight));
  const int presents = window.presents;
  Pass();  // nothing appended: no refresh
  EXPECT_EQ(Headless_DebugWindowState().presents, presents);

  // A long log in the game's code page shows its last 2,000 bytes: "あ" (82 A0) straddles
  // the cut, so the shown text starts with what its second byte converts to, and the line
  // goes on whole; the literal-backslash token shows as a backslash.
  const std::string a = Utf8ToCodePage("あ", GameCodePageName());
  ASSERT_EQ(a, "\x82\xA0");
  G().DebugLogText = std::string(500, 'x') + "\r\n" + a;
  Log(std::string(1994, 'y') + "\x01\x02\x01" + "\r\n");
  Pass();
  const std::string text = Headless_DebugWindowState().text;
  EXPECT_EQ(text.find('x'), std::string::npos);
  EXPECT_TRUE(text.ends_with(std::string(1994, 'y') + "\\\r\n")) << text.substr(0, 16);
  EXPECT_LE(text.size() - (1994 + 3), 3u);  // the one byte shown as at most one character
  EXPECT_EQ(G().DebugLogChanged, 0);
}

TEST_F(DebugWindowTest, OpeningEmptiesTheLogAndF3TogglesANewWindow) {
  Start({"Test_Of_Main"}, Keys({{3, {kKeyF3}}, {5, {kKeyF3}}, {7, {kKeyF3}}}));
  EXPECT_FALSE(Headless_DebugWindowState().open);
  G().GameScreen.runState = 1;
  G().DebugLogText = "earlier\r\n";
  Log("not shown\r\n");
  Pass();
  EXPECT_EQ(G().DebugLogChanged, 0);  // cleared while the window is closed too
  Pass(2);                            // F3: open
  Headless_DebugWindow window = Headless_DebugWindowState();
  EXPECT_TRUE(window.open);
  EXPECT_EQ(G().DebugWindowOpen, 1);
  EXPECT_EQ(G().DebugLogText, "");
  Pass();  // the next drawn frame shows the empty log
  EXPECT_EQ(Headless_DebugWindowState().text, "");
  Log("one\r\n");
  Pass();  // F3: closed
  EXPECT_FALSE(Headless_DebugWindowState().open);
  EXPECT_EQ(G().DebugWindowOpen, 0);
  Pass(2);  // F3: a new, empty window
  window = Headless_DebugWindowState();
  EXPECT_TRUE(window.open);
  EXPECT_EQ(window.opens, 2);
  EXPECT_EQ(G().DebugLogText, "");
  Headless_CloseDebugWindow();  // the close box
  Pass();
  EXPECT_FALSE(Headless_DebugWindowState().open);
  EXPECT_EQ(G().DebugWindowOpen, 0);
}

TEST_F(DebugWindowTest, TheSaveButtonWritesTheFileOpensItAndLogsTheNotice) {
  // Enter held through the passes of the notices confirms their boxes.
  Start({"Use_Debug_Window"}, Keys({{1, {kKeyEnter}}, {3, {kKeyEnter}}}));
  G().DebugLogText = "a\r\nb\r\r\nc";
  Headless_ClickDebugSave();
  Pass();
  EXPECT_EQ(Harness_ReadFileText(Path("DebugLog.txt")), "a\r\nb\r\nc");
  ASSERT_EQ(Headless_OpenedFiles().size(), 1u);
  EXPECT_EQ(Headless_OpenedFiles()[0], G().ProgramFolder + "DebugLog.txt");
  const std::string notice =
      Utf8ToCodePage("デバッグウィンドウの内容をDebugLog.txtにセーブしました", GameCodePageName());
  // The notice comes from no event: its lines end the log with no place after them.
  EXPECT_TRUE(G().DebugLogText.ends_with("c" + notice + "\r\n\r\n\r\n")) << G().DebugLogText;
  Pass();
  EXPECT_NE(Headless_DebugWindowState().text.find("DebugLog.txt"), std::string::npos);

  // An empty log writes an empty file.
  G().DebugLogText.clear();
  Headless_ClickDebugSave();
  Pass();
  EXPECT_EQ(Harness_ReadFileText(Path("DebugLog.txt")), "");
  EXPECT_EQ(Headless_OpenedFiles().size(), 2u);
}

TEST_F(DebugWindowTest, TheSaveNoticeNamesNoPlaceOfTheEventsThatRun) {
  // A parallel common event runs every frame: the last place of an event is its own.
  Writer_GameFolder game = Game();
  Game_CommonEvent parallel;
  parallel.trigger = 3;
  game.commonEvents = {parallel};
  Start({"Use_Debug_Window"}, Keys({{2, {kKeyEnter}}}), true, game);
  Pass();
  ASSERT_EQ(G().CurrentCommonEventId, 0);
  Headless_ClickDebugSave();
  Pass();
  EXPECT_EQ(G().DebugLogText,
            Utf8ToCodePage("デバッグウィンドウの内容をDebugLog.txtにセーブしました\r\n\r\n\r\n",
                           GameCodePageName()));
}

TEST_F(DebugWindowTest, ASaveClickedWhileAnErrorBoxWaitsNeverOpensABoxInside) {
  Start({"Use_Debug_Window"}, Keys({{1, {kKeyEnter}}, {2, {kKeyEnter}}}));
  Pass();
  Headless_ClickDebugSave();
  ShowErrorBox(false, "an error", "", "");  // waits for Enter, pumping messages
  const std::string notice =
      Utf8ToCodePage("デバッグウィンドウの内容をDebugLog.txtにセーブしました", GameCodePageName());
  EXPECT_EQ(G().DebugLogText.find(notice), std::string::npos);
  EXPECT_TRUE(Headless_OpenedFiles().empty());
  Pass();  // the frame loop serves the click, then shows the notice on its own
  EXPECT_EQ(Headless_OpenedFiles().size(), 1u);
  const size_t at = G().DebugLogText.find(notice);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(G().DebugLogText.find(notice, at + 1), std::string::npos);
  EXPECT_TRUE(G().TestPlayNotices.empty());
}

// Dark pixels (text) of the window's last picture inside its text area, in the rows of
// log lines [firstRow, lastRow) of the view (12 pixels each).
int InkInRows(int firstRow, int lastRow) {
  const Headless_DebugWindow w = Headless_DebugWindowState();
  int ink = 0;
  const int top = kDebugTextArea.top + 1;
  for (int y = std::max(top + firstRow * 12, kDebugTextArea.top);
       y < std::min(top + lastRow * 12, kDebugTextArea.bottom); ++y) {
    for (int x = kDebugTextArea.left; x < kDebugTextArea.right; ++x) {
      ink += (w.pixels[static_cast<size_t>(y) * w.width + x] & 0xFF) < 128 ? 1 : 0;
    }
  }
  return ink;
}

// The middle of the horizontal bar's arrows and the left end of its track.
constexpr int kBarY = (kDebugHorizontalBar.top + kDebugHorizontalBar.bottom) / 2;
constexpr int kLeftArrowX = kDebugHorizontalBar.left + kDebugScrollBarThickness / 2;
constexpr int kRightArrowX = kDebugHorizontalBar.right - kDebugScrollBarThickness / 2;
constexpr int kTrackLeft = kDebugHorizontalBar.left + kDebugScrollBarThickness;

TEST_F(DebugWindowTest, LongLinesScrollSidewaysAndKeepTheirPlaceAsTheLogGrows) {
  Start({"Test_Of_Main", "Use_Debug_Window"});
  // An error line whose end (its location) lies far beyond the window's width.
  Log("short\r\n" + std::string(120, ' ') + "-->[MapEv3/12]\r\n");
  Pass();
  EXPECT_GT(InkInRows(0, 1), 0);
  EXPECT_EQ(InkInRows(1, 2), 0) << "the line's end shows without scrolling";

  // The wheel tilted right: the view goes to the end of the widest line.
  Headless_TurnDebugWheelSideways(100);
  Pass();
  EXPECT_EQ(InkInRows(0, 1), 0);
  const int atTheEnd = InkInRows(1, 2);
  EXPECT_GT(atTheEnd, 0);
  // The log grows (a short line): the view stays where the author put it.
  Log("next\r\n");
  Pass();
  EXPECT_EQ(InkInRows(1, 2), atTheEnd);
  EXPECT_EQ(InkInRows(0, 1), 0);

  // The left arrow moves one step back, a click on the track left of the thumb a page: at
  // the start again.
  const std::vector<uint32_t> before = Headless_DebugWindowState().pixels;
  Headless_PressDebugWindow(kLeftArrowX, kBarY);
  Headless_ReleaseDebugPointer();
  Pass();
  EXPECT_NE(Headless_DebugWindowState().pixels, before);
  for (int i = 0; i < 5; ++i) {
    Headless_PressDebugWindow(kTrackLeft + 1, kBarY);
    Headless_ReleaseDebugPointer();
    Pass();
  }
  EXPECT_GT(InkInRows(0, 1), 0);
  EXPECT_EQ(InkInRows(1, 2), 0);

  // The thumb dragged to the right end of its track: the end of the line again, as the wheel
  // showed it.
  Headless_PressDebugWindow(kTrackLeft + 2, kBarY);
  Pass();
  Headless_MoveDebugPointer(kDebugHorizontalBar.right, kBarY);
  Pass();
  EXPECT_EQ(InkInRows(1, 2), atTheEnd);
  Headless_ReleaseDebugPointer();
  Headless_MoveDebugPointer(0, kBarY);  // let go: the pointer no longer moves the view
  Pass();
  EXPECT_EQ(InkInRows(1, 2), atTheEnd);
  // And the right arrow can go no further.
  Headless_PressDebugWindow(kRightArrowX, kBarY);
  Headless_ReleaseDebugPointer();
  Pass();
  EXPECT_EQ(InkInRows(1, 2), atTheEnd);
}

// The pixels of the text area in row `row` of the view.
std::vector<uint32_t> RowPixels(int row) {
  const Headless_DebugWindow w = Headless_DebugWindowState();
  std::vector<uint32_t> out;
  const int top = kDebugTextArea.top + 1 + row * 12;
  for (int y = top; y < top + 12; ++y) {
    for (int x = kDebugTextArea.left; x < kDebugTextArea.right; ++x) {
      out.push_back(w.pixels[static_cast<size_t>(y) * w.width + x]);
    }
  }
  return out;
}

TEST_F(DebugWindowTest, TheSidewaysPlaceHoldsWhileTheLongLinesComeAndGo) {
  Start({"Test_Of_Main", "Use_Debug_Window"});
  const std::string longLine =
      "0123456789 ABCDEFGHIJ abcdefghij 0123456789 KLMNOPQRST klmnopqrst 0123456789";
  Log(longLine + "\r\n");
  Pass();
  const std::vector<uint32_t> atStart = RowPixels(0);
  Headless_TurnDebugWheelSideways(2);  // 36 pixels right, well short of the line's end
  Pass();
  const std::vector<uint32_t> scrolled = RowPixels(0);
  ASSERT_NE(scrolled, atStart);

  // Forty short lines push the long one out of the view (35 rows); the same line logged
  // again shows on the last row at the same place, and so does the first, scrolled back to.
  std::string shortLines;
  for (int i = 0; i < 40; ++i) shortLines += "x\r\n";
  Log(shortLines);
  Pass();
  Log(longLine + "\r\n");
  Pass();
  EXPECT_EQ(RowPixels(34), scrolled);
  Headless_TurnDebugWheel(14);
  Pass();
  EXPECT_EQ(RowPixels(0), scrolled);

  // A shown tail of short lines only (the long ones left its 2,000 bytes) shows them from
  // their start; the next long line shows at the author's place again.
  shortLines.clear();
  for (int i = 0; i < 700; ++i) shortLines += "x\r\n";
  Log(shortLines);
  Pass();
  EXPECT_GT(InkInRows(34, 35), 0);
  Log(longLine + "\r\n");
  Pass();
  EXPECT_EQ(RowPixels(34), scrolled);
}

TEST_F(DebugWindowTest, TheVerticalBarScrollsBackThroughTheLog) {
  Start({"Test_Of_Main", "Use_Debug_Window"});
  // Sixty lines, only the last one inked: it stands on the view's last row.
  std::string log;
  for (int i = 0; i < 59; ++i) log += "\r\n";
  Log(log + "XXXX\r\n");
  Pass();
  ASSERT_GT(InkInRows(0, 60), 0);
  const int x = (kDebugVerticalBar.left + kDebugVerticalBar.right) / 2;
  // The up arrow: one line back, and the last line leaves the view; the down arrow brings it
  // back; a click low on the track pages forward to the end.
  Headless_PressDebugWindow(x, kDebugVerticalBar.top + 3);
  Headless_ReleaseDebugPointer();
  Pass();
  EXPECT_EQ(InkInRows(0, 60), 0);
  Headless_PressDebugWindow(x, kDebugVerticalBar.bottom - 3);
  Headless_ReleaseDebugPointer();
  Pass();
  EXPECT_GT(InkInRows(0, 60), 0);
  // The thumb dragged to the top of its track, then the track clicked below it.
  Headless_PressDebugWindow(x, kDebugVerticalBar.bottom - kDebugScrollBarThickness - 2);
  Headless_MoveDebugPointer(x, 0);
  Pass();
  Headless_ReleaseDebugPointer();
  EXPECT_EQ(InkInRows(0, 60), 0);
  for (int i = 0; i < 3; ++i) {
    Headless_PressDebugWindow(x, kDebugVerticalBar.bottom - kDebugScrollBarThickness - 1);
    Headless_ReleaseDebugPointer();
    Pass();
  }
  EXPECT_GT(InkInRows(0, 60), 0);
  // Back again; then the log grows: its refresh shows the end, the new line in view.
  Headless_PressDebugWindow(x, kDebugVerticalBar.top + 3);
  Headless_ReleaseDebugPointer();
  Pass();
  ASSERT_EQ(InkInRows(0, 60), 0);
  Log("YYYY\r\n");
  Pass();
  EXPECT_GT(InkInRows(0, 60), 0);
}

TEST(DebugWindowFooter, SpeaksTheGamesLanguageAndTheLabelLeavesTheButtonFree) {
  struct Case {
    int language;
    const char *title, *label, *button;
  };
  const Case cases[] = {
      {0, "デバッグウィンドウ", " F3:デバッグウィンドウ切換", "ログ保存"},
      {1, "Debug Window", " F3:Toggle Debug Window", "Save Log"},
  };
  ScopedShellLinks links(/*realTestPlayTools=*/true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    Harness_TempFolder folder("debug_window_language");
    Harness_RunningGame game(folder.path());
    Writer_GameFolder data = Writer_GameFolder::Minimal();
    data.gameDat.bytes[Game_BasicData::kByteLanguage] = static_cast<uint8_t>(c.language);
    ASSERT_TRUE(data.Write(folder.path()));
    ASSERT_TRUE(game.Start(Headless_Config{}, {"Test_Of_Main", "Use_Debug_Window"}));
    game.Pass();
    const Headless_DebugWindow window = Headless_DebugWindowState();
    const Game_DebugWindowFooter& f = DebugWindowFooter();
    EXPECT_EQ(window.title, c.title);
    EXPECT_EQ(f.label, c.label);
    EXPECT_EQ(f.button, c.button);
    // Clicks land on the button as drawn; the label's text stays inside its box, which ends
    // where the button begins, and the button's text inside the button, in the window.
    EXPECT_EQ(window.buttonLeft, f.saveButton.left);
    EXPECT_EQ(window.buttonRight, f.saveButton.right);
    EXPECT_LT(f.labelText.right, f.labelBox.right);
    EXPECT_LE(f.labelBox.right, f.saveButton.left);
    EXPECT_GE(f.buttonText.left, f.saveButton.left);
    EXPECT_LE(f.buttonText.right, f.saveButton.right);
    EXPECT_LE(f.saveButton.right, kDebugWindowWidth);
    // In the picture: the label's ink within its measured text and its box, none between
    // them and the button's text.
    const int labelEnd = std::min(f.labelText.right, f.labelBox.right - 1);
    int labelInk = 0, strayInk = 0;
    for (int y = f.labelBox.top; y < f.saveButton.bottom; ++y) {
      for (int x = 0; x < f.buttonText.left; ++x) {
        const bool ink = (window.pixels[static_cast<size_t>(y) * window.width + x] & 0xFF) < 128;
        (x < labelEnd ? labelInk : strayInk) += ink ? 1 : 0;
      }
    }
    EXPECT_GT(labelInk, 0);
    EXPECT_EQ(strayInk, 0);
  }
}

TEST_F(DebugWindowTest, TheSwitchesOpenTheToolsWhereTheyApply) {
  struct Case {
    std::vector<std::string> words;
    bool windowed;
    bool openAtStart, testPlay;
  };
  const Case cases[] = {
      {{"Test_Of_Main"}, true, false, true},
      {{"Use_Debug_Window"}, true, true, false},
      {{"Test_Of_Main", "Use_Debug_Window"}, true, true, true},
      {{"Test_Of_Main", "Use_Debug_Window"}, false, false, true},  // full screen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.size() * 10 + c.windowed);
    Harness_TempFolder folder("testplay_switches");
    Harness_RunningGame game(folder.path());
    ASSERT_TRUE(Game().Write(folder.path()));
    if (!c.windowed) {
      std::ofstream(folder.path() + "/Game.ini") << "[DEFAULT]\r\nWindowModeFlag=0\r\n";
    }
    Headless_Config config;
    config.script = Keys({{2, {kKeyF3}}, {4, {kKeyF7}}});
    ASSERT_TRUE(game.Start(config, c.words));
    EXPECT_EQ(Headless_DebugWindowState().open, c.openAtStart);
    EXPECT_EQ(G().TestPlayMode, c.testPlay ? 1 : 0);
    for (int i = 0; i < 2; ++i) game.Pass();
    EXPECT_EQ(G().GameScreen.statusLineMode, c.testPlay ? 1 : 0);
    // F3 toggles only in test play.
    EXPECT_EQ(Headless_DebugWindowState().open, c.testPlay ? !c.openAtStart : c.openAtStart);
  }
}

}  // namespace
