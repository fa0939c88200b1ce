// The download inside the running game: where the frame polls it for new and old game
// data, a reset by command that lets it finish into the new game, a waiting map event that
// the player leaves behind, and the exit that stops it. Against a real server on 127.0.0.1.
#include "frame_fixture.h"
#include "harness/file_text.h"
#include "harness/loopback_server.h"
#include "interpreter/interpreter.h"
#include "interpreter/net_download.h"
#include "shell/game_main.h"
#include "shell/hot_keys.h"
#include "writers/event_writer.h"

namespace {

constexpr int32_t kString1 = 3000001;
constexpr int32_t kWaitForEnd = 2;

class DownloadFrameTest : public FrameTest {
 protected:
  DownloadFrameTest() { ::unsetenv("http_proxy"); }

  // The outer loop's part when a command asked for a reset.
  void ResetIfAsked() {
    if (G().GameScreen.runState != 0) return;
    G().GameScreen.resetPending = true;
    ASSERT_TRUE(ResetPass(scene(), false));
  }
  static bool WorkerEnded() { return G().NetDownload.WaitForWorker(60000); }
  // Starts the two-map game and, after its first frame, has the main context run `commands`.
  Game_Globals& StartRunning(std::vector<Game_EventCommand> commands) {
    Start(TwoMaps());
    Frame();
    G().GameSystem.MainInterpreter.RunOwnCopy(std::move(commands));
    return G();
  }
  // ... a download of a million bytes that trickles in, not waited for by any test.
  Game_Globals& StartEndlessDownload() {
    return StartRunning(
        {EventCommand({260, kWaitForEnd, 0}, {server_.Url("/trickle/1000000"), "never.bin"}),
         EventCommand({-1})});
  }

  LoopbackServer server_;
};

class DownloadPollOrderTest : public DownloadFrameTest,
                              public ::testing::WithParamInterface<int> {};

// New games poll before the interpreters run, so the waiting context goes on in the frame
// that sees the end; old games poll last, after the stop check, a frame later.
TEST_P(DownloadPollOrderTest, TheWaitingContextGoesOnInTheFrameThatPolls) {
  ASSERT_TRUE(server_.ok());
  const int version = GetParam();
  constexpr int32_t kSlot = 15000000;  // common event 0, self slot 0: any number slot
  Game_Globals& g =
      StartRunning({EventCommand({260, kWaitForEnd, 0}, {server_.Url("/data/10"), "f.bin"}),
                    EventCommand({121, kSlot, 7, 0, 0xC}), EventCommand({-1})});
  g.BasicData.settingWords[Game_BasicData::kWordVersion] = static_cast<int16_t>(version);
  Frame();
  ASSERT_TRUE(g.NetDownload.Busy());
  ASSERT_TRUE(WorkerEnded());
  Frame();
  EXPECT_EQ(g.GameVariables.GetNumber(kSlot), version > 230 ? 7 : 0);
  EXPECT_FALSE(g.NetDownload.Busy());
  Frame();
  EXPECT_EQ(g.GameVariables.GetNumber(kSlot), 7);
}

INSTANTIATE_TEST_SUITE_P(Versions, DownloadPollOrderTest, ::testing::Values(230, 231));

TEST_F(DownloadFrameTest, AResetByCommandLetsTheDownloadFinishIntoTheNewGame) {
  ASSERT_TRUE(server_.ok());
  Game_Globals& g =
      StartRunning({EventCommand({260, 0, kString1}, {server_.Url("/slowtext/300"), ""}),
                    EventCommand({174}), EventCommand({-1})});
  Frame(2);
  ASSERT_EQ(g.GameScreen.runState, 0);
  ResetIfAsked();
  EXPECT_TRUE(g.NetDownload.Busy());
  ASSERT_TRUE(WorkerEnded());
  Frame(2);
  EXPECT_FALSE(g.NetDownload.Busy());
  EXPECT_EQ(g.GameVariables.GetString(kString1), std::string(300, 'x'));
  EXPECT_EQ(g.GameVariables.GetNumber(9000048), 1);
}

TEST_F(DownloadFrameTest, AWaitingMapEventLeftBehindByATransferIsNeverWrittenTo) {
  ASSERT_TRUE(server_.ok());
  Writer_GameFolder game = TwoMaps();
  Game_MapEventData event;
  event.id = 1;
  event.x = 5;
  event.y = 5;
  Game_EventPage& page = event.pages[0];
  page.trigger = 2;  // parallel: its own context runs it
  page.commands = {EventCommand({260, kWaitForEnd, 0}, {server_.Url("/trickle/300"), "ev.bin"}),
                   EventCommand({-1})};
  game.maps[0].map.events.push_back(event);
  Start(game);
  Frame(2);
  Game_Globals& g = G();
  ASSERT_TRUE(g.NetDownload.Busy());
  g.GameScreen.transferPending = true;
  g.GameScreen.transferMap = 1;
  g.GameScreen.transferX = 4;
  g.GameScreen.transferY = 4;
  Frame();
  ASSERT_EQ(g.GameMap.mapId, 1);
  // The event's context is gone; the end of the download must not write into it.
  ASSERT_TRUE(WorkerEnded());
  Frame(2);
  EXPECT_FALSE(g.NetDownload.Busy());
  EXPECT_EQ(Harness_ReadFileText(folder_ / "ev.bin").size(), 300u);
}

TEST_F(DownloadFrameTest, TheExitStopsARunningDownloadAndLeavesNoFile) {
  ASSERT_TRUE(server_.ok());
  Game_Globals& g = StartEndlessDownload();
  Frame(3);
  ASSERT_TRUE(g.NetDownload.Busy());
  scene_.reset();
  ExitGame();
  EXPECT_FALSE(g.NetDownload.Busy());
  EXPECT_EQ(g.GameVariables.GetNumber(9000048), -1);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "never.bin"));
}

TEST_F(DownloadFrameTest, TheResetKeyStopsARunningDownloadAndLeavesNoFile) {
  ASSERT_TRUE(server_.ok());
  Game_Globals& g = StartEndlessDownload();
  Frame(3);
  ASSERT_TRUE(g.NetDownload.Busy());
  g.F12_Reset = 1;
  g.BasicData.settingBytes[26] = 1;  // the game allows the reset key
  g.GameInput.f12Pressed = true;
  HandleHotKeys();
  EXPECT_TRUE(g.GameScreen.resetPending);
  EXPECT_FALSE(g.NetDownload.Busy());
  EXPECT_EQ(g.GameVariables.GetNumber(9000048), -1);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "never.bin"));
}

}  // namespace
