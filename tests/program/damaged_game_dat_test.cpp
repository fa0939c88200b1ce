// What a player is told about Game.dat at start-up: a damaged file in Data/BasicData is named
// and called damaged (start-up then goes on with the defaults), and "not found" is said only
// when there is no file at all. Start-up and the first reset pass, in-process, headless.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "game_globals.h"
#include "harness/running_game.h"
#include "platform/headless.h"
#include "writers/game_folder_writer.h"

namespace damaged_game_dat_test {

namespace fs = std::filesystem;

namespace {

class DamagedGameDatTest : public ::testing::Test {
 protected:
  fs::path GameDat() const { return fs::path(folder_.path()) / "Data" / "BasicData" / "Game.dat"; }
  void Start() {
    ASSERT_TRUE(game_.Start()) << game_.error();
    boxes_ = Headless_MessageLog();
  }
  // The boxes shown whose text holds `text`.
  int BoxesWith(const std::string& text) const {
    int n = 0;
    for (const std::string& box : boxes_) n += box.find(text) != std::string::npos ? 1 : 0;
    return n;
  }
  static std::string NotFound() {
    const std::string format = LookupMessageUtf8(
        "基本情報データ %s が見つかりません。\r\n\r\n以下のどちらかの理由が考えられます。"
        "\r\n\r\n・ファイルが存在しない。\r\n・暗号化ファイルとGame.exeのバージョンが異なる。");
    return format.substr(format.find("%s") + 2);  // what follows the path
  }
  static std::string Damaged() {
    return LookupMessageUtf8(
        "基本情報データ Game.dat が破損しているか、この実行ファイルが古くて読み込めません");
  }

  Harness_TempFolder folder_{"damaged_game_dat"};
  Harness_RunningGame game_{folder_.path()};
  std::vector<std::string> boxes_;
};

TEST_F(DamagedGameDatTest, ADamagedFileIsNamedAndCalledDamaged) {
  ASSERT_TRUE(Writer_GameFolder::Minimal().Write(folder_.path()));
  fs::resize_file(GameDat(), 100);
  Start();
  ASSERT_EQ(boxes_.size(), 1u) << ::testing::PrintToString(boxes_);
  EXPECT_EQ(BoxesWith(Damaged()), 1);
  EXPECT_EQ(BoxesWith(GameDat().string()), 1);
  EXPECT_EQ(BoxesWith(NotFound()), 0);
  EXPECT_EQ(boxes_[0].rfind(std::string(LookupMessageUtf8("読み込みエラー")) + ": ", 0), 0u);
  // The game goes on with the default settings.
  EXPECT_EQ(G().GameScreen.runState, 1);
  EXPECT_EQ(G().ScreenWidth, 640);
}

TEST_F(DamagedGameDatTest, NoFileAtAllIsNotFound) {
  ASSERT_TRUE(Writer_GameFolder::Minimal().Write(folder_.path()));
  fs::remove(GameDat());
  Start();
  // The data folder's file at start-up, the program folder's stand-in at the reset.
  EXPECT_EQ(BoxesWith(NotFound()), 2);
  EXPECT_EQ(BoxesWith(GameDat().string()), 1);
  EXPECT_EQ(BoxesWith(Damaged()), 0);
}

}  // namespace

}  // namespace damaged_game_dat_test
