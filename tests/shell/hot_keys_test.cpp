// The hot keys on the headless window model (one 1920 x 1080 display): window size steps,
// frame skip, status line, screen mode, the reset key, the test-play keys and reload, the
// Windows key, the screenshot and the copy of a selected text.
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/file_write.h"
#include "platform/gfx.h"
#include "platform/timer.h"
#include "platform/win.h"
#include "presentation/game_picture_list.h"
#include "running_game_fixture.h"
#include "shell/hot_keys.h"
#include "support/failing_writes.h"
#include "writers/data_file_writer.h"
#include "writers/event_writer.h"
#include "writers/map_writer.h"

namespace {

class HotKeysTest : public RunningGameTest {};

TEST_F(HotKeysTest, F4StepsTheWindowUpThenFillsTheScreenThenReturns) {
  Start(Game(), Keys({{1, {kKeyF4}}, {3, {kKeyF4}}, {5, {kKeyF4}}}));
  Game_Globals& g = G();
  Pass();
  EXPECT_DOUBLE_EQ(Win_GetSizeRate(), 2.0);  // 640 x 2.01 and 480 x 2.01 fit
  EXPECT_EQ(g.WindowMaximized, 0);
  Pass(2);  // 640 x 3.01 > 1920: a borderless window filling the screen
  EXPECT_EQ(g.WindowMaximized, 1);
  EXPECT_TRUE(Win_IsMaximized());
  Pass(2);
  EXPECT_EQ(g.WindowMaximized, 0);
  EXPECT_DOUBLE_EQ(Win_GetSizeRate(), 1.0);
  EXPECT_EQ(g.WindowModeFlag, 1);
}

TEST_F(HotKeysTest, F5CyclesTheFrameSkipAndF8TheStatusLine) {
  Start(Game(), Keys({{1, {kKeyF5, kKeyF8}}, {3, {kKeyF5, kKeyF8}}, {5, {kKeyF5}}}));
  Game_Globals& g = G();
  const float steps[3] = {0.5f, 0.25f, 1.0f};
  for (int pass = 0; pass < 3; ++pass) {
    Pass(pass == 0 ? 1 : 2);
    EXPECT_EQ(g.FrameSkipIndex, (pass + 1) % 3);
    EXPECT_EQ(g.GameSystem.frameStep, steps[pass]);
    if (pass == 0) {
      EXPECT_EQ(g.GameScreen.statusLineMode, 1);
    }
    if (pass == 1) {
      EXPECT_EQ(g.GameScreen.statusLineMode, 0);
    }
  }
  // A refresh not drawn yet toggles as the mode it asks for.
  g.GameInput.f5Pressed = false;
  for (auto [mode, next] : {std::pair{-10, 1}, {-11, 0}}) {
    g.GameScreen.statusLineMode = mode;
    g.GameInput.f8Pressed = true;
    HandleHotKeys();
    EXPECT_EQ(g.GameScreen.statusLineMode, next) << mode;
  }
}

TEST_F(HotKeysTest, F12ResetsUnlessTheSettingForbidsIt) {
  Start(Game(), Keys({{1, {kKeyF12}}, {3, {kKeyF12}}}));
  Game_Globals& g = G();
  g.F12_Reset = 0;
  g.PictureList.pictures.emplace_back();
  Pass();
  EXPECT_EQ(g.GameScreen.runState, 1);
  EXPECT_EQ(g.ResetHistory, 0);
  g.F12_Reset = 1;
  Pass(2);
  EXPECT_EQ(g.GameScreen.runState, 0);
  EXPECT_TRUE(g.GameScreen.resetPending);
  EXPECT_EQ(g.GameVariables.GetSystemVariable(120), 1);
  EXPECT_TRUE(g.PictureList.pictures.empty());
  EXPECT_TRUE(g.GraphicCache.handleLists.empty());
}

// Inside an error box a picture command may still be walking the list: F12 there resets at
// once in everything a game can see (the reset history, the run state) but leaves the
// pictures and images to the reset pass, which releases them after the command is gone.
TEST_F(HotKeysTest, F12InsideAnErrorBoxLeavesThePicturesToTheResetPass) {
  Start(Game(), Keys({}));
  Game_Globals& g = G();
  g.F12_Reset = 1;
  g.PictureList.pictures.emplace_back();
  Pass();
  g.GameInput.f12Pressed = true;
  HandleHotKeys(/*nested=*/true);  // as the error box calls it
  EXPECT_EQ(g.GameScreen.runState, 0);
  EXPECT_TRUE(g.GameScreen.resetPending);
  EXPECT_EQ(g.GameVariables.GetSystemVariable(120), 1);
  EXPECT_EQ(g.PictureList.pictures.size(), 1u);  // the reset pass clears it
}

TEST_F(HotKeysTest, F11SwitchesTheScreenModeOutsideTestPlay) {
  Start(Game(), Keys({{1, {kKeyF11}}, {3, {kKeyF11}}, {5, {kKeyF11}}}));
  Game_Globals& g = G();
  Pass();  // a window becomes a borderless one filling the screen
  EXPECT_EQ(g.WindowMaximized, 1);
  Pass(2);  // ... and back
  EXPECT_EQ(g.WindowMaximized, 0);
  EXPECT_DOUBLE_EQ(Win_GetSizeRate(), 1.0);
  Pass();
  g.WindowModeFlag = 0;  // full screen: back to a window, the graphics restored
  g.GameScreen.tilesChanged = false;
  Pass();
  EXPECT_EQ(g.WindowModeFlag, 1);
  EXPECT_TRUE(Win_IsWindowed());
  EXPECT_TRUE(g.GameScreen.tilesChanged);
  EXPECT_EQ(links_.pictureReloads, std::vector<int>{1});
}

TEST_F(HotKeysTest, TestPlayF11ReloadsTheDataAndShiftF11SwitchesTheMode) {
  Start(Game(), Keys({{2, {kKeyF11}}, {4, {kKeyShift, kKeyF11}}}), /*testPlay=*/true);
  Game_Globals& g = G();
  Pass();
  // The map's file is edited while the game runs, and the view moved.
  Writer_GameFolder edited = Game();
  edited.maps[0].map.Cell(0, 3, 4) = 7;
  ASSERT_TRUE(
      WriteBytesToFile(Path("Data/") + edited.maps[0].fileName, WriteMapFile(edited.maps[0].map)));
  g.GameMap.scrollX = 44;
  g.SoundManager.bgmSpeed = 150;  // a level the fresh sound tables set back
  // The main context shows a message when F11 comes: the reload lets go of its window.
  g.GameSystem.MainInterpreter.RunOwnCopy(
      {EventCommand({101}, {"Before the reload"}), EventCommand({-1})});
  Pass();  // F11: the notice, then the reload
  EXPECT_EQ(g.GameScreen.messageOwner, nullptr);
  EXPECT_TRUE(g.GameScreen.pendingMessage.empty());
  EXPECT_EQ(g.GameSystem.MainInterpreter.commands(), nullptr);
  EXPECT_EQ(g.GameMap.mapData.Cell(0, 3, 4), 7);
  EXPECT_EQ(g.GameMap.scrollX, 44);
  EXPECT_TRUE(g.GameScreen.resetPending);
  EXPECT_EQ(g.GameScreen.hotKeyValue, 1);
  EXPECT_EQ(g.WindowMaximized, 0);  // never a change of screen mode
  EXPECT_EQ(g.SoundManager.bgmSpeed, 100);
  bool notice = false;
  for (const RecordedText& t : text_->drawn) notice |= t.text == "・マップファイル";
  EXPECT_TRUE(notice);
  Pass();
  EXPECT_FALSE(g.GameScreen.resetPending);  // the frame finished it as after a load
  EXPECT_EQ(g.GameScreen.hotKeyValue, 0);
  Pass();  // Shift + F11
  EXPECT_EQ(g.WindowMaximized, 1);
}

TEST_F(HotKeysTest, TestPlayKeysReachTheirTools) {
  Start(Game(), Keys({{1, {kKeyF3, kKeyF7}}, {3, {kKeyF3, kKeyF9}}}), /*testPlay=*/true);
  Pass();
  EXPECT_EQ(G().DebugWindowOpen, 1);
  EXPECT_EQ(links_.pictureListCount, 1);
  Pass(2);
  EXPECT_EQ(G().DebugWindowOpen, 0);
  EXPECT_EQ(links_.variableListCount, 1);
}

TEST_F(HotKeysTest, TheWindowsKeyRestoresTheGraphicsWhenBackInFullScreen) {
  Start(Game(), Keys({{1, {kKeyWindows}}}));
  Game_Globals& g = G();
  g.WindowModeFlag = 0;
  Win_SetSizeRate(2.0);
  g.GameScreen.tilesChanged = false;
  Pass();
  EXPECT_EQ(g.WindowsKeyPending, 1);
  EXPECT_FALSE(g.GameScreen.tilesChanged);
  Pass();
  EXPECT_EQ(g.WindowsKeyPending, 0);
  EXPECT_DOUBLE_EQ(Win_GetSizeRate(), 1.0);
  EXPECT_TRUE(g.GameScreen.tilesChanged);
}

TEST_F(HotKeysTest, F2CopiesTheChoiceUnderTheCursor) {
  Start(Game());
  Pass();
  Game_Globals& g = G();
  // A choice window open with its cursor on the second choice.
  g.GameScreen.choiceCursorShown = 1;
  g.GameScreen.choiceTexts[1] = "Yes";
  g.GameInput.f2Pressed = true;
  HandleHotKeys();
  EXPECT_EQ(Headless_Clipboard(), "");  // the setting is off by default
  g.SelectedText_to_ClipBoard_F2 = 1;
  HandleHotKeys();
  EXPECT_EQ(Headless_Clipboard(), "Yes");
  g.ClipBoard_Use = 0;
  g.GameScreen.choiceTexts[1] = "No";
  HandleHotKeys();
  EXPECT_EQ(Headless_Clipboard(), "Yes");

  // No choice open: the later of two overlapping string pictures under the mouse, once a
  // frame has drawn them.
  g.ClipBoard_Use = 1;
  g.GameScreen.choiceCursorShown = -1;
  Game_PictureShowArgs at;
  at.x = at.y = 10;
  g.PictureList.ShowString(1, 1, "lower text", at, false);
  g.PictureList.ShowString(2, 2, "upper text", at, false);
  Pass();
  g.GameInput.mouseX = g.GameInput.mouseY = 14;
  g.GameInput.f2Pressed = true;
  HandleHotKeys();
  EXPECT_EQ(Headless_Clipboard(), "upper text");
}

// The file name of a shot taken now, formatted by the C library from the headless clock.
std::string ShotNameNow() {
  const std::time_t when = 946684800 + static_cast<std::time_t>(Time_GetMicros() / 1000000);
  std::tm parts{};
  gmtime_r(&when, &parts);
  char name[64];
  std::strftime(name, sizeof name, "ScreenShot_%Y_%m%d_%H_%M_%S.png", &parts);
  return name;
}

TEST_F(HotKeysTest, ScreenshotIsTheBackScreenAsAPng) {
  Writer_GameFolder game = Game();
  game.gameDat.bytes[25] = 0;  // F11 only ends the notice
  Start(game, Keys({{2, {kKeyPrintScreen, kKeyF11}}}));
  Pass();
  const std::string name = ShotNameNow();
  Pass();
  const std::string path = Path(name);
  ASSERT_TRUE(std::filesystem::exists(path)) << path;
  const std::string raw = Path("shot.rgba");
  const std::string cmd = "convert '" + path + "' -depth 8 rgba:'" + raw + "' 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "ImageMagick convert not available";
  std::ifstream in(raw, std::ios::binary);
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_EQ(bytes.size(), 640u * 480u * 4u);
  // The back screen is the pass's frame with the notice's band (rows 192 to 287) over it.
  int differing = 0;
  for (int i = 0; i < 640 * 480; ++i) {
    if (i / 640 >= 192 && i / 640 < 288) continue;
    const uint32_t p = 0xFF000000u | uint32_t{bytes[i * 4]} << 16 |
                       uint32_t{bytes[i * 4 + 1]} << 8 | bytes[i * 4 + 2];
    differing += p != Gfx_GetPixel(kGfxBackScreen, i % 640, i / 640) ? 1 : 0;
  }
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(bytes[3], 255);  // no alpha: an opaque shot
}

TEST_F(HotKeysTest, HeldPrintScreenAndF11TakeOneShotAPassAndReturn) {
  std::map<int, Headless_PassInput> script;
  for (int pass = 1; pass <= 10; ++pass) script[pass].keys = {kKeyPrintScreen, kKeyF11};
  Start(Game(), script);
  Pass(10);
  int notices = 0;
  for (const RecordedText& t : text_->drawn)
    notices += t.text == "スクリーンショットを撮影しました";
  EXPECT_EQ(notices, 10);
  EXPECT_EQ(G().GameScreen.runState, 1);
}

// Shots within one second keep the name's format and take a suffix, so none replaces another.
TEST_F(HotKeysTest, ShotsInTheSameSecondEachKeepAFile) {
  std::map<int, Headless_PassInput> script;
  for (int pass = 1; pass <= 3; ++pass) script[pass].keys = {kKeyPrintScreen, kKeyF11};
  Start(Game(), script);
  const std::string name = ShotNameNow();
  Pass(3);
  ASSERT_EQ(ShotNameNow(), name) << "the passes crossed a second";
  const std::string base = name.substr(0, name.size() - 4);
  for (const std::string& shot : {name, base + "_2.png", base + "_3.png"}) {
    EXPECT_TRUE(std::filesystem::exists(Path(shot))) << shot;
  }
}

// Whether `folder` holds a temporary file of the player's writes.
bool HoldsWriteTemporary(const std::string& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (File_IsWriteTemporaryName(entry.path().filename().string())) return true;
  }
  return false;
}

class ShotFailureTest : public HotKeysTest {
 protected:
  // Starts a game whose Print Screen is held, with F11 to end the notice, in the odd passes.
  void StartShooting() {
    Writer_GameFolder game = Game();
    game.gameDat.bytes[25] = 0;  // F11 only ends the notice
    std::map<int, Headless_PassInput> script;
    for (int pass = 1; pass <= 9; pass += 2) script[pass].keys = {kKeyPrintScreen, kKeyF11};
    Start(game, script);
  }
  // Takes the next shot (and a free pass after it) and expects the notice to tell the shot
  // was not written, naming the file, then the general hint and `cause`, and never as taken.
  void ExpectShotRefused(const std::string& cause) {
    const std::string name = ShotNameNow();
    text_->drawn.clear();
    Pass(2);
    EXPECT_FALSE(std::filesystem::exists(Path(name)));
    std::vector<std::string> lines;
    for (const RecordedText& t : text_->drawn) {
      EXPECT_NE(t.text, "スクリーンショットを撮影しました");
      lines.push_back(t.text);
    }
    const std::vector<std::string> told = {name + "に書き込めませんでした。",
                                           "アクセス権限などをご確認下さい。", cause};
    const auto found = std::search(lines.begin(), lines.end(), told.begin(), told.end());
    ASSERT_NE(found, lines.end()) << cause;
    // One under another at the step of the first two, the cause still inside the band that
    // ends at 0.6 of the 480 lines.
    const RecordedText* first = &text_->drawn[found - lines.begin()];
    EXPECT_GT(first[1].y, first[0].y);
    EXPECT_EQ(first[2].y - first[1].y, first[1].y - first[0].y);
    EXPECT_LE(first[2].y + 12, 288);
    EXPECT_FALSE(HoldsWriteTemporary(folder_.path()));
  }
};

// A shot that cannot be written is told as such, naming the file and the cause the system
// gave, never as taken: a full disk (as the writes' test seam makes one), the file-size limit,
// no permission to write the folder.
TEST_F(ShotFailureTest, AShotThatCannotBeWrittenNamesTheCause) {
  StartShooting();
  File_FailWritesAfterForTests(0);
  ExpectShotRefused("ディスクの空き容量が足りません。");
  File_FailWritesAfterForTests(-1);
  {
    const FileSizeLimit limit(1024);
    ExpectShotRefused("ファイルサイズの上限を超えました。");
  }
  {
    const ReadOnlyFolder readOnly(folder_.path());
    ASSERT_TRUE(readOnly.holds()) << "the folder stays writable to this thread";
    ExpectShotRefused("書き込みの権限がありません。");
  }
}

// The same on a real full disk: the game on a small file system of its own, filled to the
// last block (skipped where the tests may not mount one).
TEST_F(ShotFailureTest, AShotOnAFullDiskSaysTheDiskIsFull) {
  const SmallFileSystem disk(folder_.path(), 4 << 20);
  if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
  StartShooting();
  ASSERT_TRUE(disk.Fill("filler"));
  ExpectShotRefused("ディスクの空き容量が足りません。");
}

}  // namespace
