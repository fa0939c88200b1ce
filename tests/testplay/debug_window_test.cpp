// The debug log window on the headless device: its place, the tail it shows as the log
// grows, opening and closing, the save button, and the command-line switches.
#include "testplay/debug_window.h"

#include <gtest/gtest.h>

#include <string>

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
  EXPECT_NE(G().DebugLogText.find("c" + notice + "\r\n\r\n"), std::string::npos);
  Pass();
  EXPECT_NE(Headless_DebugWindowState().text.find("DebugLog.txt"), std::string::npos);

  // An empty log writes an empty file.
  G().DebugLogText.clear();
  Headless_ClickDebugSave();
  Pass();
  EXPECT_EQ(Harness_ReadFileText(Path("DebugLog.txt")), "");
  EXPECT_EQ(Headless_OpenedFiles().size(), 2u);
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
