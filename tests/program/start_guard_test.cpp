// The start guard around the platform's start: Game.ini holds Start=1 while the platform
// starts (unless software drawing is chosen), and a platform that cannot start ends the
// program with its message and the platform's reason, Start=0 and a failure code. A device
// whose start fails records what Game.ini held at that moment.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "data/game_basic_data.h"
#include "game_globals.h"
#include "harness/file_text.h"
#include "platform/device_backend.h"
#include "platform/headless.h"
#include "platform/msgbox.h"
#include "shell/game_main.h"
#include "writers/game_folder_writer.h"

namespace fs = std::filesystem;

namespace {

struct FailingStart {
  fs::path ini;
  std::string iniAtStart;
  std::vector<std::string> boxes;
  std::vector<std::string> buttons;  // "OK word|Cancel word" of each box
};

constexpr const char* kWindowFailure = "cannot open the window: no display answers";

// A window that never opens, and says why.
class FailingDevice final : public Device_Backend {
 public:
  explicit FailingDevice(FailingStart& record) : record_(record) {}
  bool IsHeadless() const override { return false; }
  bool Init() override {
    record_.iniAtStart = Harness_ReadFileText(record_.ini);
    initFailure = kWindowFailure;
    return false;
  }
  void End() override {}
  int ProcessMessages() override { return 0; }
  int64_t NowMicros() override { return micros_ += 1000; }
  void Wait(int ms) override { micros_ += int64_t{ms} * 1000; }
  void Present(const uint32_t*, int, int, int) override {}
  void ReadKeys(uint8_t keys[256]) override { std::fill(keys, keys + 256, 0); }
  void MousePos(int& x, int& y) override { x = y = 0; }
  void WarpMouse(int, int) override {}
  int MouseButtons() override { return 0; }
  int TakeWheel() override { return 0; }
  Device_PadRaw ReadPad(int) override { return {}; }
  bool IsActive() override { return true; }
  bool IsEnding() override { return false; }
  void WindowChanged(Device_WindowChange) override {}
  int MessageBox(std::string_view caption, std::string_view text, int,
                 const MsgBox_Labels& labels) override {
    record_.boxes.push_back(std::string(caption) + ": " + std::string(text));
    record_.buttons.push_back(labels.ok + "|" + labels.cancel);
    return 1;
  }
  bool SetClipboardText(std::string_view) override { return true; }

 private:
  FailingStart& record_;
  int64_t micros_ = 10'000'000;
};

class StartGuardTest : public ::testing::Test {
 protected:
  StartGuardTest() {
    folder_ = fs::path(::testing::TempDir()) /
              ("guard_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    EXPECT_TRUE(Writer_GameFolder::Minimal().Write(folder_.string()));
    globals_->ProgramFolder = folder_.string() + "/";
    record_.ini = folder_ / "Game.ini";
    Device_Install(std::make_unique<FailingDevice>(record_));
  }
  ~StartGuardTest() override {
    Headless_Start(Headless_Config{});  // later tests get a device that starts
    fs::remove_all(folder_);
  }

  fs::path folder_;
  FailingStart record_;
  ScopedGlobals globals_;
};

}  // namespace

TEST_F(StartGuardTest, StartIsOneWhileThePlatformStartsAndZeroAfterItFailed) {
  std::ofstream(record_.ini, std::ios::binary) << "[DEFAULT]\r\nSEandBGM=2\r\nWindowModeFlag=0\r\n";
  EXPECT_EQ(RunPlayer({}), 1);
  EXPECT_NE(record_.iniAtStart.find("Start=1"), std::string::npos) << record_.iniAtStart;
  EXPECT_NE(record_.iniAtStart.find("SEandBGM=2"), std::string::npos);  // the player's own
  const std::string after = Harness_ReadFileText(record_.ini);
  EXPECT_NE(after.find("Start=0"), std::string::npos) << after;
  EXPECT_NE(after.find("WindowModeFlag=0"), std::string::npos) << after;
  ASSERT_EQ(record_.boxes.size(), 1u);
  EXPECT_EQ(record_.boxes[0].rfind(LookupMessageUtf8("エラー"), 0), 0u) << record_.boxes[0];
}

TEST_F(StartGuardTest, TheFailureBoxKeepsItsOwnTextAndAddsTheSystemsReason) {
  EXPECT_EQ(RunPlayer({}), 1);
  const std::string own = LookupMessageUtf8(
      "起動に失敗しました。\r\nすでにGame."
      "exeが実行されている可能性があります。\r\n\r\n※タスクバー上にもGameを確認できない場合は"
      "、\r\n　Ctrl+Alt+Delの「タスクマネージャ」からGameプロセスを切ってください。");
  ASSERT_EQ(record_.boxes.size(), 1u);
  EXPECT_EQ(record_.boxes[0],
            std::string(LookupMessageUtf8("エラー")) + ": " + own + "\r\n\r\n" + kWindowFailure);
}

// A box's buttons speak the interface language, as its text does: the game's own here (a
// language byte of 2 or more reads as English).
TEST_F(StartGuardTest, TheBoxsButtonsSpeakTheGamesLanguage) {
  for (const auto& [language, words] :
       {std::pair{0, "OK|キャンセル"}, std::pair{1, "OK|Cancel"}, std::pair{2, "OK|Cancel"}}) {
    Writer_GameFolder game = Writer_GameFolder::Minimal();
    game.gameDat.bytes[Game_BasicData::kByteCodePage] = 0;
    game.gameDat.bytes[Game_BasicData::kByteLanguage] = static_cast<int8_t>(language);
    ASSERT_TRUE(game.Write(folder_.string()));
    ScopedGlobals fresh;
    fresh->ProgramFolder = folder_.string() + "/";
    record_.buttons.clear();
    EXPECT_EQ(RunPlayer({}), 1);
    EXPECT_EQ(record_.buttons, std::vector<std::string>{words}) << "language " << language;
  }
}

// In an interface language the catalogue has no rows for, every text it is asked for is
// "<ERROR STRING>"; the buttons keep the box's own words, so that they still tell OK from
// Cancel.
TEST_F(StartGuardTest, AButtonWordTheCatalogueHasNotIsTheBoxsOwn) {
  ConnectSubsystems();
  for (const auto& [language, words] : {std::pair{2, "OK|Cancel"}, std::pair{0, "OK|キャンセル"}}) {
    globals_->UiLanguage = language;
    record_.buttons.clear();
    EXPECT_EQ(MsgBox_Show("caption", "text", MsgBox_Buttons::OkCancel), MsgBox_Result::Ok);
    EXPECT_EQ(record_.buttons, std::vector<std::string>{words}) << "language " << language;
  }
}

TEST_F(StartGuardTest, SoftwareDrawingWritesNothingBeforeThePlatformStarts) {
  const std::string settings = "[DEFAULT]\r\nSoftModeFlag=1\r\n";
  std::ofstream(record_.ini, std::ios::binary) << settings;
  EXPECT_EQ(RunPlayer({}), 1);
  EXPECT_EQ(record_.iniAtStart, settings);
}
