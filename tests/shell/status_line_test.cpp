// The window title as the status line: the start-up gauge, the game's title, the size
// notice after a window-size change, the frame-rate titles in and outside test play, and
// the pieces of the test-play report.
#include "shell/status_line.h"
#include "platform/timer.h"
#include "platform/win.h"
#include "running_game_fixture.h"

namespace {

const std::string kTitleLine = "Garden II 　　 F4:画面変更 / F8:情報変更";
const std::string kStartTitle = "Garden II　 　 F4:画面変更 / F8:情報変更";

std::string Gauge(int full) {
  std::string text = "起動中です、初期化処理を行っています ";
  for (int i = 0; i < 4; ++i) text += i < full ? "■ " : "□ ";
  return text + "  ";
}

std::string Notice(int seconds) {
  return "画面が停止した場合は「F4:元サイズ」か「F11：全画面化」を押してプレイを続けてください。["
         "消去まで " +
         std::to_string(seconds) + " 秒]";
}

std::string Repeat(const std::string& sign, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += sign;
  return s;
}

TEST(StatusLineNumbers, PassTimeBarsAndReplayClock) {
  ScopedGlobals globals;
  globals->UiLanguage = 0;
  EXPECT_EQ(PassTimeText(12345), "12.3ms" + Repeat("|", 10));
  EXPECT_EQ(PassTimeText(40000), "40.0ms" + Repeat("|", 10) + Repeat("■", 5) + Repeat("★", 2));
  EXPECT_EQ(PassTimeText(999), "0.9ms");
  for (int64_t micros : {100000, 250000, 9999999}) {
    const std::string text = PassTimeText(micros);
    const std::string bar = text.substr(text.find("ms") + 2);
    int signs = 0;
    for (size_t i = 0; i < bar.size(); ++i) {
      if ((static_cast<unsigned char>(bar[i]) & 0xC0) != 0x80) ++signs;
    }
    EXPECT_EQ(signs, 21) << micros;
  }
  EXPECT_EQ(ReplayClockText(7500), "00:02:05");
  EXPECT_EQ(ReplayClockText(216000 + 3600 + 60), "01:01:01");
}

TEST(StatusLineTitle, LongTitlesAreCutAtACharacterBoundary) {
  ScopedGlobals globals;
  Headless_Start({});
  std::string title(kMaxTitleBytes - 1, 'a');
  title += "日本";
  SetStatusTitle(title);
  const std::vector<std::string> log = Headless_TitleLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], std::string(kMaxTitleBytes - 1, 'a'));
  SetStatusTitle(title);  // the same text again: the window is not told
  EXPECT_EQ(Headless_TitleLog().size(), 1u);
}

class StatusLineTest : public RunningGameTest {};

TEST_F(StatusLineTest, OneStartShowsTheGaugeThenTheGameTitle) {
  Start(Game(), Keys({{3, {kKeyF12}}}));
  Pass();
  EXPECT_EQ(NewTitles(), (std::vector<std::string>{kStartTitle, Gauge(0), Gauge(1), Gauge(2),
                                                   Gauge(3), Gauge(4), kTitleLine}));
  Pass(2);  // F12: the reset pass shows its steps again
  ASSERT_EQ(G().GameScreen.runState, 0);
  ASSERT_TRUE(ResetPass(game_.scene(), false));
  Pass();
  EXPECT_EQ(NewTitles(), (std::vector<std::string>{Gauge(2), Gauge(3), Gauge(4), kTitleLine}));
}

TEST_F(StatusLineTest, TestPlayReportsEveryFifthDrawnFrameWithTheMouseInGamePixels) {
  Writer_GameFolder game = Game();
  game.gameDat.bytes[Game_BasicData::kByteTileSize] = 16;  // 20 x 15 tiles: 320 x 240
  std::map<int, Headless_PassInput> script;
  script[1].moveMouse = true;
  script[1].mouseX = 300;  // screen pixels of the doubled 320 x 240 game
  script[1].mouseY = 200;
  Start(game, script, /*testPlay=*/true);
  ASSERT_EQ(G().ScreenScale, 2);
  NewTitles();
  for (int pass = 1; pass <= 4; ++pass) {
    Pass();
    EXPECT_TRUE(NewTitles().empty()) << "pass " << pass;
  }
  Pass();
  const std::vector<std::string> titles = NewTitles();
  ASSERT_EQ(titles.size(), 1u);
  EXPECT_TRUE(titles[0].starts_with("FPS[描画")) << titles[0];
  EXPECT_NE(titles[0].find("ﾏｳｽX150 Y100/"), std::string::npos) << titles[0];
  EXPECT_NE(titles[0].find("<NoSkip>"), std::string::npos) << titles[0];
}

TEST_F(StatusLineTest, SizeNoticeCountsDownAndF8EndsIt) {
  Start(Game(), Keys({{2, {kKeyF4}}, {9, {kKeyF8}}}));
  Pass();
  NewTitles();
  Pass();  // F4: the window doubles
  ASSERT_DOUBLE_EQ(Win_GetSizeRate(), 2.0);
  Pass();
  for (int waited = 0; waited < 3; ++waited) {
    Time_Wait(1000);
    Pass();
  }
  EXPECT_EQ(NewTitles(), (std::vector<std::string>{Notice(3), Notice(2), Notice(1), kTitleLine}));

  // The user resizes the window: the notice again, ended at once by F8 (pass 9).
  Headless_ResizeWindow(1.5);
  Pass(4);
  const std::vector<std::string> titles = NewTitles();
  ASSERT_EQ(titles.size(), 2u);
  EXPECT_EQ(titles[0], Notice(3));
  EXPECT_TRUE(titles[1].starts_with("[描画FPS")) << titles[1];
}

TEST_F(StatusLineTest, FrameRateTitleOutsideTestPlayChangesOnlyWithItsValues) {
  Start(Game(), Keys({{2, {kKeyF8}}}));
  Pass(3);
  NewTitles();
  Pass(3);
  EXPECT_TRUE(NewTitles().empty());  // same mode, rates and skip
  Time_Wait(1000);                   // a second ends: the drawn rate is counted anew
  Pass();
  const std::vector<std::string> titles = NewTitles();
  ASSERT_EQ(titles.size(), 1u);
  const int32_t drawn = G().StatusLine.drawnFps;
  EXPECT_GT(drawn, 0);
  EXPECT_TRUE(titles[0].starts_with("[描画FPS" + std::to_string(drawn) + "/内部FPS")) << titles[0];
  EXPECT_NE(titles[0].find("[高スペック用/なめらか(F5で変更)]"), std::string::npos);
  EXPECT_EQ(G().GameSystem.frameRateValue, drawn);  // system variable 32
}

}  // namespace
