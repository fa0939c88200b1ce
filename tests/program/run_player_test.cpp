// The whole program, start-up to exit, on the headless device over game folders made by
// our writers.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "archive/archive_writer.h"
#include "catalogue/catalogue.h"
#include "data/data_report.h"
#include "game_globals.h"
#include "harness/file_text.h"
#include "interpreter/game_random.h"
#include "platform/file.h"
#include "platform/file_guard.h"
#include "platform/headless.h"
#include "platform/midi_worker.h"
#include "platform/sys.h"
#include "platform/timer.h"
#include "save/game_replay.h"
#include "shell/command_line.h"
#include "shell/frame_rate.h"
#include "shell/game_main.h"
#include "shell/game_scene.h"
#include "shell/screen_setup.h"
#include "writers/game_folder_writer.h"

namespace fs = std::filesystem;

namespace {

class RunPlayerTest : public ::testing::Test {
 protected:
  RunPlayerTest() {
    folder_ = fs::path(::testing::TempDir()) /
              ("run_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    globals_->ProgramFolder = folder_.string() + "/";
  }
  ~RunPlayerTest() override {
    Sys_End();
    fs::remove_all(folder_);
  }
  void StartDevice(int passes) {
    Headless_Config config;
    config.passLimit = passes;
    Headless_Start(config);
  }

  fs::path folder_;
  ScopedGlobals globals_;
};

}  // namespace

TEST_F(RunPlayerTest, RunsAWriterMadeGameAndLeavesThroughItsExitPath) {
  ASSERT_TRUE(Writer_GameFolder::Minimal().Write(folder_.string()));
  StartDevice(90);
  const std::vector<std::string> words;
  EXPECT_EQ(RunPlayer(words), 0);
  EXPECT_GE(Headless_Pass(), 90);
  // About 1.5 s at 60 passes a second on the virtual clock.
  EXPECT_GE(G().GameScreen.measuredFps, 54);
  EXPECT_LE(G().GameScreen.measuredFps, 62);
  EXPECT_EQ(G().GameSystem.secondsClock, 1);
  EXPECT_NE(Harness_ReadFileText(folder_ / "Game.ini").find("Start=0"), std::string::npos);
  EXPECT_EQ(G().GameScreen.runState, 1);  // the window closed while the game ran
  EXPECT_EQ(G().GameScreen.transferMap, 0);
  EXPECT_EQ(G().GameScreen.transferX, 4);  // tile 2, in half tiles
  EXPECT_EQ(G().GameScreen.transferY, 6);
}

TEST_F(RunPlayerTest, MissingDataStopsWithTheErrorBoxAndKeepsGameIni) {
  const std::string settings = "[DEFAULT]\r\nSoftModeFlag=1\r\nDisplay_Number=2\r\n";
  std::ofstream(folder_ / "Game.ini", std::ios::binary) << settings;
  StartDevice(10);
  const std::vector<std::string> words;
  EXPECT_EQ(RunPlayer(words), 1);
  const std::vector<std::string> boxes = Headless_MessageLog();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().rfind("Error!", 0), 0u) << boxes.back();
  EXPECT_EQ(Harness_ReadFileText(folder_ / "Game.ini"), settings);
}

// A Game.ini larger than any settings file (the player's keys, then 70 KB of comments) is
// refused: the game runs with the defaults, says so on standard error and in the run's error
// log, and neither start-up nor the exit writes the file, so nothing of it is lost.
TEST_F(RunPlayerTest, AGameIniTooLargeToReadIsNeverWrittenBack) {
  ASSERT_TRUE(Writer_GameFolder::Minimal().Write(folder_.string()));
  std::string settings = "[DEFAULT]\r\nWindowModeFlag=0\r\nSEandBGM=1\r\nF12_Reset=0\r\n";
  while (settings.size() < 70 * 1024) settings += "; the player's notes on the settings\r\n";
  std::ofstream(folder_ / "Game.ini", std::ios::binary) << settings;
  std::ofstream(folder_ / "Game_ErrorLog.txt", std::ios::binary) << "the last run's errors\r\n";
  StartDevice(30);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunPlayer(std::vector<std::string>{}), 0);
  const std::string stderrText = ::testing::internal::GetCapturedStderr();
  const std::string after = Harness_ReadFileText(folder_ / "Game.ini");
  EXPECT_TRUE(after == settings) << "rewritten as " << after.substr(0, 200);
  EXPECT_EQ(G().WindowModeFlag, 1);
  EXPECT_EQ(G().SEandBGM, 3);
  EXPECT_EQ(G().F12_Reset, 1);
  const std::string note = LookupMessageUtf8(
      "Game.iniが大きすぎるため読み込めませんでした。初期設定で起動し、Game.iniは書き換えません。");
  EXPECT_NE(stderrText.find(note), std::string::npos) << stderrText;
  EXPECT_EQ(Harness_ReadFileText(folder_ / "Game_ErrorLog.txt"), note + "\r\n");
}

TEST_F(RunPlayerTest, ResetPassBringsEveryGameObjectBackToItsDefaults) {
  Writer_GameFolder game = Writer_GameFolder::Minimal();
  game.gameDat.strings[7] = "CharaChip/hero.png";
  game.gameDat.bytes[8] = 1;  // a step moves two half tiles
  ASSERT_TRUE(game.Write(folder_.string()));
  StartDevice(1000);  // a stray error box would end with the budget, not hang
  ASSERT_EQ(StartUp({}), 0);
  Game_Scene scene;
  ASSERT_TRUE(ResetPass(scene, true));
  Game_Globals& g = G();
  g.VariableDatabase.typeData[0].rows[0].numberCells[0] = 77;  // changed by the game
  g.GameSystem.typingSpeed = 5;
  g.GameMap.mapId = 5;
  g.GameScreen.pendingMessage = "left over";
  g.GamePlayer.SetGraphic("other$.png");  // a one-image graphic
  g.GamePlayer.x = 30;
  const uint32_t clears = g.GraphicCache.generation;
  g.GameScreen.runState = 0;
  ASSERT_TRUE(ResetPass(scene, false));
  EXPECT_EQ(g.GamePlayer.graphicName, "CharaChip/hero.png");  // the player is drawn again
  EXPECT_EQ(g.GamePlayer.sheetLayout, 0);
  EXPECT_EQ(g.GamePlayer.x, Game_Player(g.BasicData).x);
  EXPECT_EQ(g.GamePlayer.stepSize, 2);
  EXPECT_GT(g.GraphicCache.generation, clears);  // no slot survives the deleted graphics
  EXPECT_EQ(g.VariableDatabase.typeData[0].rows[0].numberCells[0], 0);
  EXPECT_EQ(g.GameSystem.typingSpeed, 120);
  EXPECT_EQ(g.GameMap.mapId, -1);
  EXPECT_TRUE(g.GameScreen.pendingMessage.empty());
  EXPECT_EQ(g.GameScreen.runState, 1);
}

TEST_F(RunPlayerTest, KeysOfPassZeroAnswerABoxBeforeTheFirstPassAndTheShotIsAlwaysWritten) {
  // The player's graphic is missing: the frame loop's entry, before pass 1, raises an error
  // box that Enter scripted for pass 0 answers; entering the map in pass 1 raises it again,
  // answered by Enter in pass 1. That pass draws a frame but the run ends before it is
  // presented; the shot holds it all the same.
  Writer_GameFolder game = Writer_GameFolder::Minimal();
  game.gameDat.strings[7] = "CharaChip/missing.png";
  ASSERT_TRUE(game.Write(folder_.string()));
  Headless_Config config;
  config.passLimit = 1;
  config.shotPath = (folder_ / "shot.png").string();
  config.script[0].keys = {0x1C};
  config.script[1].keys = {0x1C};
  Headless_Start(config);
  const std::vector<std::string> words;
  EXPECT_EQ(RunPlayer(words), 0);
  EXPECT_FALSE(Headless_IsStuck());
  EXPECT_NE(Harness_ReadFileText(folder_ / "Game_ErrorLog.txt").find("CharaChip/missing.png"),
            std::string::npos);
  EXPECT_TRUE(fs::exists(folder_ / "shot.png"));
}

TEST_F(RunPlayerTest, AFileThatIsNoArchiveBesideAPlainDataFolderEndsTheStart) {
  ASSERT_TRUE(Writer_GameFolder::Minimal().Write(folder_.string()));
  std::ofstream(folder_ / "Data/junk.orle") << "not an archive";
  StartDevice(5);
  EXPECT_EQ(StartUp({}), -1);
  const std::vector<std::string> boxes = Headless_MessageLog();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].rfind("Error!", 0), 0u) << boxes[0];
  EXPECT_NE(boxes[0].find("Data/junk.orle"), std::string::npos) << boxes[0];
}

TEST_F(RunPlayerTest, ADamagedFileAtAResetIsShownInAMessageBoxBeforeTheEnd) {
  ASSERT_TRUE(Writer_GameFolder::Minimal().Write(folder_.string()));
  // CommonEvent.dat with a seed byte but a wrong checksum: damaged.
  const fs::path events = folder_ / "Data/BasicData/CommonEvent.dat";
  std::string bytes = Harness_ReadFileText(events);
  ASSERT_GT(bytes.size(), 10u);
  unsigned sum = 0;
  for (size_t i = 10; i < bytes.size(); ++i) sum += static_cast<uint8_t>(bytes[i]);
  bytes[0] = 7;
  bytes[2] = static_cast<char>(sum + 1);
  std::ofstream(events, std::ios::binary) << bytes;
  std::vector<int> exits;
  SetDataTerminateHook([&](int code) { exits.push_back(code); });
  StartDevice(10);
  const std::vector<std::string> words;
  EXPECT_EQ(RunPlayer(words), 1);
  SetDataTerminateHook(nullptr);
  EXPECT_EQ(exits, std::vector<int>{1});
  EXPECT_TRUE(fs::exists(folder_ / "Data/BasicData/CommonEvent.dat.broken"));
  // The error box stays quiet during a reset: the message box speaks instead.
  const std::vector<std::string> boxes = Headless_MessageLog();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].rfind("Error!: ", 0), 0u) << boxes[0];
  EXPECT_NE(boxes[0].find("CommonEvent.dat"), std::string::npos) << boxes[0];
}

// The player's graphic is a file that only claims 40 GB (sparse, no disk): the load is
// refused from its size with the access-error box, and the game runs on to its end.
TEST_F(RunPlayerTest, AnImageLargerThanAnyImageIsReportedAndTheGameRunsOn) {
  Writer_GameFolder game = Writer_GameFolder::Minimal();
  game.gameDat.strings[7] = "CharaChip/huge.png";
  ASSERT_TRUE(game.Write(folder_.string()));
  fs::create_directories(folder_ / "Data/CharaChip");
  std::ofstream(folder_ / "Data/CharaChip/huge.png", std::ios::binary) << "\x89PNG\r\n";
  fs::resize_file(folder_ / "Data/CharaChip/huge.png", int64_t{40} << 30);
  StartDevice(120);
  const std::vector<std::string> words;
  EXPECT_EQ(RunPlayer(words), 0);
  const std::string log = Harness_ReadFileText(folder_ / "Game_ErrorLog.txt");
  EXPECT_NE(log.find(LookupMessageUtf8("【アクセスエラー】ファイルにアクセスできませんでした。 ")),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("CharaChip/huge.png"), std::string::npos) << log;
}

// Named pipes under the names of the player's graphic and of a private font: neither is
// opened to wait for a writer; the graphic is reported as missing and the game runs on.
TEST_F(RunPlayerTest, NamedPipesInTheGameFolderNeverStopThePlayer) {
  Writer_GameFolder game = Writer_GameFolder::Minimal();
  game.gameDat.strings[7] = "CharaChip/pipe.png";
  ASSERT_TRUE(game.Write(folder_.string()));
  fs::create_directories(folder_ / "Data/CharaChip");
  ASSERT_EQ(mkfifo((folder_ / "Data/CharaChip/pipe.png").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((folder_ / "Pipe.ttf").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((folder_ / "Data/Pipe.ttc").c_str(), 0600), 0);
  // A player stuck in an open would never end: the alarm turns that into a failure.
  EXPECT_EXIT(
      {
        alarm(60);
        StartDevice(60);
        const std::vector<std::string> words;
        const int result = RunPlayer(words);
        const std::string log = Harness_ReadFileText(folder_ / "Game_ErrorLog.txt");
        std::_Exit(result == 0 && log.find("CharaChip/pipe.png") != std::string::npos ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// "-f" as a shell gives it: a folder beside the program's ("../Data"), an absolute one with
// the trailing "/" of tab completion, and a name with a doubled "/". Each starts the game;
// the game-folder checks still keep reads to the program and data folders.
TEST_F(RunPlayerTest, TheDataFolderSwitchJoinsPathsAsAShellGivesThem) {
  const fs::path program = folder_ / "program";
  fs::create_directories(program);
  Writer_GameFolder game = Writer_GameFolder::Minimal();
  game.gameDat.strings[0] = "Folder Game";
  ASSERT_TRUE(game.Write(folder_.string()));
  ASSERT_TRUE(game.Write(program.string()));
  std::ofstream(folder_ / "secret.txt") << "not the game's";
  struct Case {
    std::string word;
    fs::path programFolder;
  };
  const std::vector<Case> cases = {
      {"../Data", program},
      {(folder_ / "Data").string() + "/", program},
      {"Data//", program},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    G().ProgramFolder = c.programFolder.string() + "/";
    StartDevice(10);
    const std::vector<std::string> words = {"-f", c.word};
    ASSERT_EQ(StartUp(words), 0) << (Headless_MessageLog().empty() ? ""
                                                                   : Headless_MessageLog().back());
    const std::string expected =
        c.word == "Data//" ? (program / "Data").string() + "/" : (folder_ / "Data").string() + "/";
    EXPECT_EQ(G().DataPath, expected);
    EXPECT_EQ(G().BasicData.settingStrings[0], "Folder Game");
    EXPECT_NE(Harness_ReadFileText(program / "Game.ini").find("Start=0"), std::string::npos);
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(File_ReadAll(G().DataPath + "BasicData/Game.dat", bytes, 1 << 20));
    EXPECT_FALSE(File_ReadAll(G().DataPath + "../secret.txt", bytes, 1 << 20));
    // The data folder's archive beside it may be read, as the archive form of its data.
    const std::string& data = G().DataPath;
    EXPECT_TRUE(File_IsInsideGameFolder(data.substr(0, data.size() - 1) + ".orle"));
    Sys_End();
  }
}

TEST(CommandLine, WordsAsTheStartUpReadsThem) {
  struct Case {
    std::vector<std::string> words;
    bool testPlay;
    std::string dataFolder;
    bool debugWindow;
  };
  const std::vector<Case> cases = {
      {{}, false, "Data/", false},
      {{"Test_Of_Main"}, true, "Data/", false},
      {{"-f", "Game2"}, false, "Game2/", false},
      {{"-f", "Game2//"}, false, "Game2/", false},  // tab completion's "/" is not doubled
      {{"-f", "/games/Game2/"}, false, "/games/Game2/", false},
      {{"-f", "My Game"}, false, "My Game/", false},     // argv keeps spaces inside a word
      {{"-f", "\x95\x5C/"}, false, "\x95\x5C/", false},  // 表 in code-page-932 bytes ends in "\"
      {{"-f", "\x95\x5C"}, false, "\x95\x5C/", false},
      {{"-f", "Game2\\"}, false, "Game2/", false},  // a "\" of its own goes as a "/" does
      {{"-f", "Game2\\/\\"}, false, "Game2/", false},
      {{"-f", "\x95\x5C\\"}, false, "\x95\x5C/", false},          // 表, then one of its own
      {{"-f", "\xE3\x81\x82\\"}, false, "\xE3\x81\x82/", false},  // あ in UTF-8: no 82 5C in 932
      {{"-f"}, false, "/", false},
      {{"test_of_main"}, false, "Data/", false},      // case-sensitive
      {{"", "Test_Of_Main"}, false, "Data/", false},  // stops at the first empty word
      {{"Use_Debug_Window", "-f", "X"}, false, "X/", true},
  };
  for (const Case& c : cases) {
    const Game_CommandLine line = ParseCommandLine(c.words);
    EXPECT_EQ(line.testPlay, c.testPlay) << JoinCommandLine(c.words);
    EXPECT_EQ(line.dataFolder, c.dataFolder) << JoinCommandLine(c.words);
    EXPECT_EQ(line.useDebugWindow, c.debugWindow) << JoinCommandLine(c.words);
  }
  std::vector<std::string> many(40, "x");
  many.push_back("Test_Of_Main");  // the 41st word is never examined
  EXPECT_FALSE(ParseCommandLine(many).testPlay);
}

TEST(ScreenSetup, SizesScalesAndFrameSteps) {
  struct Case {
    int tileByte, w, h, standard;
    int tile, width, height, scale;
  };
  const std::vector<Case> cases = {
      {32, 640, 480, 0, 32, 640, 480, 1},   {16, 320, 240, 0, 16, 640, 480, 2},
      {48, 330, 250, 1, 48, 640, 480, 2},   {40, 851, 480, 1, 40, 848, 480, 1},
      {7, 800, 600, 0, 32, 800, 600, 1},    {32, 0, 0, 0, 32, 640, 480, 1},
      {32, 1281, 721, 1, 32, 1280, 720, 1},
  };
  for (const Case& c : cases) {
    const Game_ScreenChoice s = ChooseScreen(c.tileByte, static_cast<int16_t>(c.w),
                                             static_cast<int16_t>(c.h), c.standard, 32);
    EXPECT_EQ(s.tileSize, c.tile) << c.w << "x" << c.h;
    EXPECT_EQ(s.width, c.width) << c.w << "x" << c.h;
    EXPECT_EQ(s.height, c.height) << c.w << "x" << c.h;
    EXPECT_EQ(s.scale, c.scale) << c.w << "x" << c.h;
  }
  EXPECT_EQ(FrameMultiplierFor(60), 1);
  EXPECT_EQ(FrameMultiplierFor(30), 2);
  EXPECT_EQ(FrameMultiplierFor(0), 60);
  EXPECT_EQ(FrameMultiplierFor(-4), 60);
  EXPECT_EQ(FrameMultiplierFor(100), 1);  // never 0: counters must keep falling
}

TEST(FrameRate, CountsPassesInHalfSecondsAndWholeSeconds) {
  ScopedGlobals globals;
  Headless_Config config;
  Headless_Start(config);
  for (int i = 0; i < 70; ++i) {
    CountFrameRate(true);
    Sys_ProcessMessages();  // 1 ms each on the virtual clock
    Time_Wait(16);
  }
  // Passes of 17-18 ms: the sum of two closed half-second windows, about 60.
  EXPECT_GE(globals->GameScreen.measuredFps, 55);
  EXPECT_LE(globals->GameScreen.measuredFps, 62);
  EXPECT_EQ(globals->GameSystem.secondsClock, 1);
  Time_Wait(1500);
  CountFrameRate(false);
  EXPECT_EQ(globals->GameSystem.secondsClock, 2);  // about 2.7 s in all: whole seconds only
  Sys_End();
}

TEST_F(RunPlayerTest, CommonEventsThatCannotBeLoadedEndTheRunWithAFailureCode) {
  ASSERT_TRUE(Writer_GameFolder::Minimal().Write(folder_.string()));
  fs::remove(folder_ / "Data/BasicData/CommonEvent.dat");
  StartDevice(10);
  EXPECT_EQ(RunPlayer({}), 1);
  EXPECT_NE(Harness_ReadFileText(folder_ / "Game.ini").find("Start=0"), std::string::npos);
}

TEST_F(RunPlayerTest, AMapThatCannotBeDrawnEndsWithTheMapsExitCode) {
  Writer_GameFolder game = Writer_GameFolder::Minimal();
  game.maps[0].map.layers[0][0] = -5;  // no tile has a negative number
  ASSERT_TRUE(game.Write(folder_.string()));
  // The error box waits for a key nobody presses: the stuck guard closes the window.
  Headless_Config config;
  config.passLimit = 20;
  config.stuckLimit = 50;
  Headless_Start(config);
  // In a child process: the map's exit code is kept for the rest of the process.
  EXPECT_EXIT(std::exit(RunPlayer({})), ::testing::ExitedWithCode(1), "");
}

TEST_F(RunPlayerTest, RestartRunsTheProgramAgainWithTheSameWordsAfterItsTeardown) {
  ASSERT_TRUE(Writer_GameFolder::Minimal().Write(folder_.string()));
  StartDevice(10);
  const std::vector<std::string> words = {"-f", "Data", "Use_Debug_Window"};
  ASSERT_EQ(StartUp(words), 0);
  EXPECT_EQ(G().DebugWindowOpen, 1);
  G().FrameSkipIndex = 2;
  // The fork comes once the MIDI worker has read the sound font: the sanitizers' allocator,
  // unlike the C library's, may be left locked in the child by a thread of the parent that
  // allocated at the fork.
  MidiWorker_WaitIdle();
  EXPECT_EXIT(RestartProgram(), ::testing::ExitedWithCode(0),
              "restart requested: \"-f\" \"Data\" \"Use_Debug_Window\"");
  const std::string ini = Harness_ReadFileText(folder_ / "Game.ini");
  EXPECT_NE(ini.find("Start=0"), std::string::npos);
  EXPECT_NE(ini.find("FrameSkip=2"), std::string::npos);  // written by the restart's teardown
}

TEST_F(RunPlayerTest, CancelDuringAReplayResetsTheGameAtTheNextPass) {
  ASSERT_TRUE(Writer_GameFolder::Minimal().Write(folder_.string()));
  Headless_Config config;
  config.passLimit = 20;
  config.script[3].keys = {0x01, 0x1C, 0x2A};  // Esc (cancel) with Enter and Shift held
  Headless_Start(config);
  ASSERT_EQ(StartUp({}), 0);
  Game_Scene scene;
  ASSERT_TRUE(ResetPass(scene, true));
  Game_Globals& g = G();
  g.GameReplay.codes = {240};  // 240 passes without keys: far from its end
  g.GameReplay.values = {0};
  g.GameReplay.readPosition = 0;
  g.ReplayPlayback = true;
  scene.RunFrameLoop();
  EXPECT_EQ(Headless_Pass(), 4);
  EXPECT_EQ(g.GameScreen.runState, 0);
  EXPECT_FALSE(g.ReplayPlayback);
  EXPECT_FALSE(g.ReplayFinished);
  EXPECT_EQ(scene.frameLengthMs, 1);  // confirm with sub held fast-forwarded pass 3
  EXPECT_GT(g.GameScreen.frameStartTime, 0);
}

TEST_F(RunPlayerTest, FrameSkipFromGameIniIsClampedForTheRunAndWrittenBackAtExit) {
  ASSERT_TRUE(Writer_GameFolder::Minimal().Write(folder_.string()));
  struct Case {
    int inFile;
    float step;
    int written;
  };
  for (const Case& c : {Case{1, 0.5f, 1}, Case{5, 0.25f, 2}, Case{-3, 1.0f, 0}}) {
    std::ofstream(folder_ / "Game.ini", std::ios::binary)
        << "[DEFAULT]\r\nFrameSkip=" << c.inFile << "\r\n";
    ScopedGlobals run;
    run->ProgramFolder = folder_.string() + "/";
    StartDevice(5);
    ASSERT_EQ(StartUp({}), 0);
    Game_Scene scene;
    ASSERT_TRUE(ResetPass(scene, true));
    EXPECT_EQ(run->GameSystem.frameStep, c.step) << c.inFile;
    ExitGame();
    EXPECT_NE(
        Harness_ReadFileText(folder_ / "Game.ini").find("FrameSkip=" + std::to_string(c.written)),
        std::string::npos)
        << c.inFile;
  }
}

TEST_F(RunPlayerTest, ALeftoverStartFlagForcesWindowModeAndShowsTheHint) {
  ASSERT_TRUE(Writer_GameFolder::Minimal().Write(folder_.string()));
  std::ofstream(folder_ / "Game.ini", std::ios::binary)
      << "[DEFAULT]\r\nStart=1\r\nWindowModeFlag=0\r\n";
  StartDevice(5);
  ASSERT_EQ(StartUp({}), 0);
  EXPECT_EQ(G().WindowModeFlag, 1);
  const std::vector<std::string> boxes = Headless_MessageLog();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].rfind(LookupMessageUtf8("起動中です、初期化処理を行っています"), 0), 0u)
      << boxes[0];
  // The platform came up: the guard is cleared again.
  EXPECT_NE(Harness_ReadFileText(folder_ / "Game.ini").find("Start=0"), std::string::npos);
}

TEST_F(RunPlayerTest, AResetDuringAReplayKeepsItAndSeedsFromItsFirstValue) {
  ASSERT_TRUE(Writer_GameFolder::Minimal().Write(folder_.string()));
  StartDevice(5);
  ASSERT_EQ(StartUp({}), 0);
  Game_Scene scene;
  ASSERT_TRUE(ResetPass(scene, true));
  Game_Globals& g = G();
  // Without a replay a fresh recording starts with a marker of the current seed.
  NextRandom(2, 4242);
  g.GameScreen.runState = 0;  // a reset is asked for, as the main loop sees it
  ASSERT_TRUE(ResetPass(scene, false));
  ASSERT_FALSE(g.GameReplay.codes.empty());
  EXPECT_EQ(g.GameReplay.codes[0], kReplaySeedMarker);
  EXPECT_EQ(g.GameReplay.values[0], 4242);
  // During playback the recording stays and the generator restarts from its seed.
  g.GameReplay.codes = {kReplaySeedMarker, 240};
  g.GameReplay.values = {777, 0};
  g.ReplayPlayback = true;
  NextRandom(2, 1);
  g.GameScreen.runState = 0;
  ASSERT_TRUE(ResetPass(scene, false));
  EXPECT_EQ(g.GameReplay.codes.size(), 2u);
  EXPECT_EQ(NextRandom(1), 777u);
}

TEST_F(RunPlayerTest, ArchivesOfTwoKindsStopTheStartNamingBothInCaseFoldedOrder) {
  ASSERT_TRUE(Writer_GameFolder::Minimal().Write(folder_.string()));
  const std::vector<Game_ArchiveWriterFile> files = {{"note.txt", {'x'}}};
  Game_ArchiveWriterOptions options;
  options.variant = 300;
  ASSERT_TRUE(WriteArchiveFile((folder_ / "Data/B.orle").string(), files, options));
  options.variant = 0;
  ASSERT_TRUE(WriteArchiveFile((folder_ / "Data/a.orle").string(), files, options));
  std::ofstream(folder_ / "Data/c.orle") << "not an archive";  // never probed: a and B stop it
  StartDevice(5);
  EXPECT_EQ(StartUp({}), -1);
  const std::vector<std::string> boxes = Headless_MessageLog();
  ASSERT_EQ(boxes.size(), 1u);
  const size_t a = boxes[0].find("a.orle");
  const size_t b = boxes[0].find("B.orle");
  ASSERT_NE(a, std::string::npos) << boxes[0];
  ASSERT_NE(b, std::string::npos) << boxes[0];
  EXPECT_LT(a, b) << boxes[0];  // "a" before "B": the later one is named last
  EXPECT_FALSE(fs::exists(folder_ / "Game.ini"));
}
