// One frame of the game: the update order by game-data version, the stop check, the finish
// of a reset or load, the counters, and the windows shown and closed by scripted keys.
#include "frame_fixture.h"
#include "interpreter/interpreter.h"
#include "interpreter/interpreter_hooks.h"
#include "map/game_player.h"
#include "platform/gfx_state.h"
#include "platform/snd.h"
#include "presentation/graphic_cache.h"
#include "support/audio_support.h"
#include "writers/event_writer.h"

namespace frame_update_test {

namespace {

constexpr int kEnterKey = 0x1C;
constexpr int32_t kPlayerHalfTileX = 9180002;  // information ID of the player's cell x
constexpr int32_t kVariable0 = 15000000;       // common event 0, self slot 0

// The variable = the player's cell x, read by the main interpreter in one frame, while the
// player's own route takes one step to the right.
int32_t CellSeenByTheInterpreter(int16_t version) {
  Game_Globals& g = G();
  g.BasicData.settingWords[Game_BasicData::kWordVersion] = version;
  Game_Player& player = g.GamePlayer;
  Game_MoveCommand right;
  right.code = 2;
  player.moveRoute.commands = {right};
  player.routeIndex = 0;
  player.tempRouteActive = 1;
  g.GameSystem.MainInterpreter.RunOwnCopy(
      {EventCommand({121, kVariable0, kPlayerHalfTileX, 0, 0x8}), EventCommand({-1})});
  return player.x;
}

class FrameOrderTest : public FrameTest, public ::testing::WithParamInterface<int> {};

TEST_P(FrameOrderTest, NewGamesMoveThePlayerBeforeTheInterpreterRuns) {
  const int16_t version = static_cast<int16_t>(GetParam());
  Start(TwoMaps());
  Frame();
  const int32_t before = CellSeenByTheInterpreter(version);
  Frame();
  const int32_t after = G().GamePlayer.x;
  ASSERT_GT(after, before);  // the route took its step in this frame
  EXPECT_EQ(G().GameVariables.GetNumber(kVariable0), version > 230 ? after : before);
}

TEST_P(FrameOrderTest, NewGamesScrollThePanoramaBeforeTheInterpreterRuns) {
  const int16_t version = static_cast<int16_t>(GetParam());
  Start(TwoMaps());
  std::vector<uint32_t> sky(640 * 480, 0xFF2040A0u);
  ASSERT_TRUE(Gfx_WritePng((folder_ / "Data" / "sky.png").string(), sky.data(), 640, 480, 640));
  Game_Globals& g = G();
  g.BasicData.settingWords[Game_BasicData::kWordVersion] = version;
  g.GameSystem.panoramaNumber = -2;
  g.GameSystem.panoramaFileName = "sky.png\n8";
  g.GameScreen.reloadPanorama = true;
  Frame();  // the first drawn frame loads the image
  ASSERT_EQ(scene().panorama.width, 640);
  // The interpreter sets the panorama's speed (system variable 67) to 10 pixels a frame.
  g.GameSystem.MainInterpreter.RunOwnCopy(
      {EventCommand({121, 9000067, 80, 0, 0xC}), EventCommand({-1})});
  Frame();
  EXPECT_EQ(scene().panorama.drawX, version > 230 ? 8 : 80);
  Frame();
  EXPECT_EQ(scene().panorama.drawX, version > 230 ? 88 : 160);
}

INSTANTIATE_TEST_SUITE_P(Versions, FrameOrderTest, ::testing::Values(230, 231));

TEST_F(FrameTest, ParallelCommonEventRunsEveryFrameFromItsFirstCommand) {
  constexpr int32_t kOwnSlot0 = 15000100;  // common event 1, self slot 0
  Writer_GameFolder game = TwoMaps();
  game.commonEvents.resize(2);
  Game_CommonEvent& parallel = game.commonEvents[1];
  parallel.trigger = 0x03;  // parallel, always
  parallel.commands = {EventCommand({121, kOwnSlot0, 1, 0, 0xC | 0x100}), Game_EventCommand{}};
  Start(game);
  Frame();
  const int32_t first = G().GameVariables.GetNumber(kOwnSlot0);
  Frame(5);
  EXPECT_EQ(G().GameVariables.GetNumber(kOwnSlot0) - first, 5);
  G().InterpreterAbort = 1;  // stops every interpreter for the frame
  Frame();
  EXPECT_EQ(G().GameVariables.GetNumber(kOwnSlot0) - first, 5);
}

TEST_F(FrameTest, StopCheckSkipsTheRestOfTheFrameButFlushesSaves) {
  Start(TwoMaps());
  Frame();
  Game_Globals& g = G();
  struct Stop {
    const char* what;
    void (*set)(Game_Globals&);
  };
  // A reset asked for during the frame (a pending reset at its start is finished first):
  // the main interpreter asks for it when it looks for an event to start.
  const auto previousStart = InterpreterHooks().startTriggeredEvent;
  bool resetDuringFrame = false;
  InterpreterHooks().startTriggeredEvent = [&](Game_Interpreter&) {
    if (resetDuringFrame) G().GameScreen.resetPending = true;
  };
  const Stop stops[] = {
      {"interpreters aborted", [](Game_Globals& gl) { gl.InterpreterAbort = 1; }},
      {"quit requested", [](Game_Globals& gl) { gl.GameScreen.runState = -1; }},
      {"reset pending", nullptr},
  };
  for (const Stop& stop : stops) {
    g.InterpreterAbort = 0;
    g.GameScreen.runState = 1;
    g.GameScreen.resetPending = false;
    resetDuringFrame = stop.set == nullptr;
    if (stop.set) stop.set(g);
    Gfx_SetDrawScreen(kGfxBackScreen);
    Gfx_DrawBox(0, 0, 640, 480, Gfx_MakeColor(200, 10, 10), 1);
    g.GameScreen.transferPending = true;
    g.GameScreen.transferMap = 0;
    g.GameScreen.transferX = 10;
    scene().drewLastPass = true;
    const int flushes = links_.flushCount;
    const int32_t counter = g.GameSystem.frameCounter;
    Frame();
    EXPECT_EQ(g.GameSystem.frameCounter, counter + 1) << stop.what;
    EXPECT_EQ(Pixel(5, 5), Gfx_MakeColor(200, 10, 10)) << stop.what << ": nothing drawn";
    EXPECT_TRUE(scene().drewLastPass) << stop.what;
    EXPECT_TRUE(g.GameScreen.transferPending) << stop.what;
    EXPECT_EQ(links_.flushCount, flushes + 1) << stop.what;
  }
  InterpreterHooks().startTriggeredEvent = previousStart;
  g.GameScreen.resetPending = false;
}

TEST_F(FrameTest, CountersWrapAndStopAtTheirFloor) {
  Start(TwoMaps());
  Frame();
  Game_Globals& g = G();
  g.FrameMultiplier = 2;
  g.GameSystem.frameCounter = 9999999;
  g.GameScreen.transitionRemaining = 3;
  Frame();
  EXPECT_EQ(g.GameSystem.frameCounter, 0);
  EXPECT_EQ(g.GameScreen.transitionRemaining, 1);
  EXPECT_EQ(g.GameScreen.transitionCounter, -1);
  Frame(10);
  EXPECT_EQ(g.GameScreen.transitionRemaining, -10);
  EXPECT_EQ(g.GameScreen.transitionCounter, -10);
  EXPECT_GE(g.GameScreen.frameTimings[0], 0);  // the pass's own processing time
}

TEST_F(FrameTest, AMessageShowsInTheFrameAndClosesOnConfirm) {
  Headless_Config config;
  config.script[12].keys = {kEnterKey};
  Start(TwoMaps(), config);
  Frame();
  Game_Globals& g = G();
  Game_Interpreter& owner = g.GameSystem.MainInterpreter;
  g.GameScreen.pendingMessage = "Hello, frame";
  g.GameScreen.messageWaitState = 1;
  g.GameScreen.messageOwner = &owner;
  owner.waitMessage = true;
  Frame(10);  // passes 2..11: the window opens and types the text out
  ASSERT_TRUE(scene().messageWindow.open);
  ASSERT_TRUE(scene().messageWindow.text.FullyShown());
  // The text's origin: x = (640 / 2) / 20, y = 480 x 9.5 / 15.
  EXPECT_GT(InkCount(16, 304, 320, 340), 20);
  EXPECT_EQ(InkCount(0, 0, 640, 300), 0);  // the empty map draws nothing
  Frame();                                 // pass 12: confirm
  EXPECT_FALSE(scene().messageWindow.open);
  EXPECT_FALSE(owner.waitMessage);
  EXPECT_TRUE(g.GameScreen.pendingMessage.empty());
  Frame();
  EXPECT_EQ(InkCount(0, 0, 640, 480), 0);
}

TEST_F(FrameTest, ChoicesUpdateBeforeTheMessageAndDrawAfterIt) {
  Start(TwoMaps());
  Frame();
  Game_Globals& g = G();
  Game_Interpreter owner;
  g.GameScreen.pendingMessage = "Which one?";
  g.GameScreen.pendingChoices = "Yes\nNo\n";
  g.GameScreen.choiceCount = 2;
  g.GameScreen.choiceCancelIndex = -1;
  g.GameScreen.choicesWithMessage = true;
  g.GameScreen.choiceIndent = 0;
  g.GameScreen.choiceOwner = &owner;
  Frame(30);
  ASSERT_TRUE(scene().messageWindow.open);
  ASSERT_TRUE(scene().choiceWindow.open);
  g.GameScreen.closeChoicesRequest = true;
  // The choice window closes first and asks the message window to close with it: both in
  // one frame only when the choice window updates first.
  Frame();
  EXPECT_FALSE(scene().choiceWindow.open);
  EXPECT_FALSE(scene().messageWindow.open);
  EXPECT_EQ(owner.branchStates[0], 2);
}

TEST_F(FrameTest, ResetFinishRegistersMusicPlayedByFileNameAgain) {
  Start(TwoMaps());
  const std::string data = (folder_ / "Data").string() + "/";
  ASSERT_TRUE(Audio_Run("sox -n -r 22050 -c 1 -b 16 " + data + "t.wav synth 1 sine 440"));
  ASSERT_TRUE(Audio_Run("oggenc -Q " + data + "t.wav -o " + data + "song.ogg"));
  ASSERT_TRUE(Audio_Run("cp " + data + "song.ogg " + data + "rain.ogg"));
  Frame();
  Game_Globals& g = G();
  const int32_t firstSpare = g.GameScreen.soundRowCount[0];
  ASSERT_GE(firstSpare, 1);
  Game_System& system = g.GameSystem;
  system.currentBgmRow = -3;  // as a save holds a sound played by file name
  system.currentBgmFile = "song.ogg";
  system.bgmVolume = 80;
  system.bgmSpeed = 120;
  system.bgmLoopStart = 1500;
  system.currentBgsRow = -3;  // by file name, but the name is empty: stopped
  g.GameScreen.resetPending = true;
  g.InterpreterAbort = 1;
  g.GameScreen.pendingMessage = "left over";
  Frame(2);
  EXPECT_FALSE(g.GameScreen.resetPending);
  EXPECT_EQ(g.InterpreterAbort, 0);
  EXPECT_EQ(g.SystemDatabase.GetString(1, firstSpare, 0), "song.ogg");
  EXPECT_EQ(g.SystemDatabase.GetNumber(1, firstSpare, 1), 80);
  EXPECT_EQ(g.SystemDatabase.GetNumber(1, firstSpare, 2), 120);
  EXPECT_EQ(g.SystemDatabase.GetNumber(1, firstSpare, 3), 1500);
  EXPECT_EQ(g.GameScreen.fileSoundRing[0], 1);
  // The music plays again from the first spare row with a 20-frame fade.
  Game_SoundManager& sound = g.SoundManager;
  EXPECT_EQ(system.currentBgmRow, firstSpare);
  EXPECT_EQ(sound.bgmFadeLength, 21);
  EXPECT_EQ(Snd_IsPlaying(sound.currentBgmHandle), 1);
  EXPECT_EQ(sound.bgmSpeed, 120);
  EXPECT_EQ(system.currentBgsRow, -1);
  EXPECT_TRUE(g.GameScreen.pendingMessage.empty());  // the message window closed
  EXPECT_EQ(g.KeepSavedAppearance, 0);
  EXPECT_EQ(scene().builtGeneration, g.GraphicCache.generation);

  // A database row plays on as it is; a spare row (played by name before) moves to the
  // first spare row of its kind.
  const int32_t firstSpareBgs = g.GameScreen.soundRowCount[1];
  g.SystemDatabase.SetString(1, 0, 0, "song.ogg");
  system.currentBgmRow = 0;
  system.currentBgsRow = firstSpareBgs + 4;
  system.currentBgsFile = "rain.ogg";
  g.GameScreen.resetPending = true;
  Frame();
  EXPECT_EQ(g.SystemDatabase.GetString(2, firstSpareBgs, 0), "rain.ogg");
  EXPECT_EQ(system.currentBgmRow, 0);
  EXPECT_EQ(system.currentBgsRow, firstSpareBgs);
  EXPECT_EQ(Snd_IsPlaying(sound.currentBgsHandle), 1);
}

TEST_F(FrameTest, ResetFinishKeepsTheSavedLooksOfEventsThatTakeANewPage) {
  constexpr int32_t kCondition = 15000000;  // common event 0, self slot 0
  Writer_GameFolder game = TwoMaps();
  Game_MapEventData event;
  event.id = 0;
  event.name = "sign";
  event.x = 5;
  event.y = 5;
  event.pages.resize(2);
  for (Game_EventPage& page : event.pages) page.options[0] = 255;  // no shadow
  event.pages[0].graphicName = "page0.png";
  event.pages[1].graphicName = "page1.png";
  event.pages[1].conditionOps[0] = 0x21;  // active, ==
  event.pages[1].conditionIds[0] = kCondition;
  event.pages[1].conditionValues[0] = 1;
  game.maps[0].map.events = {event};
  ASSERT_TRUE(game.Write(folder_.string()));
  const std::vector<uint32_t> sheet(24 * 32, 0xFF808080u);
  for (const char* name : {"page0.png", "page1.png", "saved.png"}) {
    ASSERT_TRUE(Gfx_WritePng((folder_ / "Data" / name).string(), sheet.data(), 24, 32, 24));
  }
  Start(game);
  Frame();
  Game_Globals& g = G();
  ASSERT_EQ(g.GameMap.events.size(), 1u);
  EXPECT_EQ(g.GameMap.events[0].graphicName, "page0.png");

  // A loaded save: the event's looks as saved, a variable that selects its second page.
  g.GameMap.events[0].SetGraphic("saved.png");
  g.GameVariables.SetNumber(kCondition, 1);
  g.GameMap.refreshRequested = 1;
  g.GameScreen.resetPending = true;
  Frame();
  EXPECT_EQ(g.GameMap.events[0].graphicName, "saved.png");
  EXPECT_EQ(g.KeepSavedAppearance, 0);

  // Later page changes take the page's looks again.
  g.GameVariables.SetNumber(kCondition, 0);
  g.GameMap.refreshRequested = 1;
  Frame();
  EXPECT_EQ(g.GameMap.events[0].graphicName, "page0.png");
}

// A started game with three common events, the last named "third".
class ResetFinishTest : public FrameTest {
 protected:
  void StartWithThreeCommonEvents() {
    Writer_GameFolder game = TwoMaps();
    game.commonEvents.resize(3);
    game.commonEvents[2].name = "third";
    Start(game);
    Frame();
  }
};

TEST_F(ResetFinishTest, KeepsCommonEventsWhenTheFileIsDamaged) {
  StartWithThreeCommonEvents();
  Game_Globals& g = G();
  ASSERT_EQ(g.CommonEvents.size(), 3u);
  std::filesystem::resize_file(folder_ / "Data/BasicData/CommonEvent.dat", 12);
  g.GameScreen.resetPending = true;
  Frame();
  EXPECT_EQ(g.CommonEvents.size(), 3u);
  EXPECT_EQ(g.CommonEvents[2].name, "third");
  EXPECT_FALSE(g.GameScreen.resetPending);
}

TEST_F(ResetFinishTest, IndexesTheReloadedCommonEventsAndForgetsImports) {
  StartWithThreeCommonEvents();
  Game_Globals& g = G();
  // As a `.common` import leaves them: events appended, the file and their names indexed.
  g.CommonEvents.resize(5);
  g.ImportedCommonEventMap["extra.common"] = 3;
  g.CommonEventNameMap["imported"] = 4;
  g.GameScreen.resetPending = true;
  Frame();
  ASSERT_EQ(g.CommonEvents.size(), 3u);
  EXPECT_TRUE(g.ImportedCommonEventMap.empty());
  EXPECT_EQ(g.CommonEventNameMap, (std::map<std::string, int32_t>{{"third", 2}}));
}

}  // namespace

}  // namespace frame_update_test
