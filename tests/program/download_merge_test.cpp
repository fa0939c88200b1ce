// A game's update downloaded into Data/_NetDownloadData under names that the game reads
// as those of its own files (another letter case): the start-up merge replaces the files the
// game reads, and the game shows the new ones; a link among the entries stays and is named
// once in the run's error log and on standard error.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "data/data_report.h"
#include "game_globals.h"
#include "harness/file_text.h"
#include "harness/running_game.h"
#include "platform/gfx_image_io.h"
#include "writers/game_folder_writer.h"

namespace download_merge_test {
namespace {

namespace fs = std::filesystem;

TEST(DownloadMergeTest, TheStartUpMergeReplacesWhatTheGameReads) {
  Harness_TempFolder base("download_merge");
  const fs::path game = fs::path(base.path()) / "game";
  ASSERT_TRUE(Writer_GameFolder::Minimal().Write(game.string()));
  const fs::path data = game / "Data";
  const fs::path net = data / "_NetDownloadData";
  fs::create_directories(data / "Picture");
  fs::create_directories(net / "picture");
  const std::vector<uint32_t> pixels(20, 0xFF00FF00u);
  ASSERT_TRUE(Gfx_WritePng((data / "Picture/hero.png").string(), pixels.data(), 3, 2, 3));
  ASSERT_TRUE(Gfx_WritePng((net / "picture/Hero.png").string(), pixels.data(), 5, 4, 5));
  fs::create_symlink(data / "Picture/hero.png", net / "link.png");

  Harness_RunningGame running(game.string());
  ::testing::internal::CaptureStderr();
  const bool started = running.Start();
  const std::string stderrText = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(started) << running.error();
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(data / "Picture"), {}),
            std::vector<fs::path>{data / "Picture/hero.png"});
  EXPECT_FALSE(fs::exists(data / "picture"));
  G().PictureList.Show(1, 1, "Picture/hero.png", Game_PictureShowArgs{}, false, false);
  const Game_Picture* picture = G().PictureList.Find(1);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->cellWidth, 5);
  const std::string told = FormatMessageText(
      LookupMessageUtf8("ダウンロードしたファイル・フォルダ「 %s "
                        "」をデータフォルダへ移せませんでした。_NetDownloadData に残します。"),
      {"link.png"});
  EXPECT_EQ(Harness_ReadFileText(game / "Game_ErrorLog.txt"), told + "\r\n");
  EXPECT_NE(stderrText.find(told), std::string::npos) << stderrText;
  EXPECT_TRUE(fs::is_symlink(net / "link.png"));
}

}  // namespace
}  // namespace download_merge_test
