// The game-folder check of the file layer: every way out ("..", absolute names, links to
// files and folders outside, dangling links) is refused for reads and searches, and every
// way that stays inside passes.
#include "platform/file_guard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/file_archive.h"

namespace fs = std::filesystem;

namespace {

class FileGuardTest : public testing::Test {
 protected:
  void SetUp() override {
    base_ =
        fs::temp_directory_path() / ("file_guard_" + std::to_string(::getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(base_);
    game_ = base_ / "game";
    fs::create_directories(game_ / "Data" / "Picture");
    fs::create_directories(base_ / "outside");
    Put(game_ / "Data" / "Picture" / "in.png", "in");
    Put(base_ / "outside" / "evil.png", "evil");
    fs::create_symlink(base_ / "outside", game_ / "Data" / "LinkOut");
    fs::create_symlink(base_ / "outside" / "evil.png", game_ / "Data" / "evil.png");
    fs::create_symlink(game_ / "Data" / "Picture", game_ / "Data" / "LinkIn");
    fs::create_symlink(base_ / "outside" / "none.png", game_ / "Data" / "dangling.png");
    saved_ = File_GetCurrentDir();
    ASSERT_TRUE(File_SetProgramFolder(game_.string()));
    const std::vector<std::string> folders{game_.string() + "/"};
    File_SetGameFolders(folders);
  }
  void TearDown() override {
    File_SetGameFolders({});
    File_SetCurrentDir(saved_);
    fs::remove_all(base_);
  }
  static void Put(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
  }

  fs::path base_, game_;
  std::string saved_;
};

TEST_F(FileGuardTest, PathsAreJudgedByTheirRealLocation) {
  const std::string game = game_.string();
  const std::pair<std::string, bool> cases[] = {
      {"Data/Picture/in.png", true},
      {"DATA\\picture\\IN.PNG", true},
      {game + "/Data/Picture/in.png", true},
      {"Data/Picture/../Picture/in.png", true},  // a ".." that stays inside
      {"Data/LinkIn/in.png", true},              // a link that points inside
      {"Data/Picture/new.png", true},            // not there yet, inside
      {"", true},                                // the program folder itself
      {"Data/../../outside/evil.png", false},
      {"../outside/evil.png", false},
      {base_.string() + "/outside/evil.png", false},
      {"/etc/passwd", false},
      {"Data/LinkOut/evil.png", false},  // through a folder link
      {"Data/LinkOut/new.png", false},   // a file about to be made through it
      {"Data/evil.png", false},          // a file link
      {"Data/dangling.png", false},      // creating through it would land outside
      {"/", false},
  };
  for (const auto& [path, inside] : cases) EXPECT_EQ(File_IsInsideGameFolder(path), inside) << path;
}

TEST_F(FileGuardTest, ReadsAndSearchesOutsideTheGameFolderFail) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(File_ReadAll("Data/Picture/in.png", bytes, 1 << 20));
  EXPECT_FALSE(File_ReadAll("Data/../../outside/evil.png", bytes, 1 << 20));
  EXPECT_FALSE(File_ReadAll("Data/evil.png", bytes, 1 << 20));
  EXPECT_EQ(File_GetSize("Data/LinkOut/evil.png"), -1);
  EXPECT_EQ(File_OpenRead("Data/LinkOut/evil.png"), 0);
  EXPECT_EQ(File_OpenPlain("../outside/evil.png"), nullptr);
  File_FindInfo info;
  EXPECT_EQ(File_FindFirst("Data/LinkOut/*", info), -1);
  EXPECT_EQ(File_FindFirst("../outside/*.png", info), -1);
  const int32_t search = File_FindFirst("Data/Picture/*.png", info);
  ASSERT_NE(search, -1);
  File_FindClose(search);

  // With no game folder named (before start-up), the file layer reads anywhere.
  File_SetGameFolders({});
  EXPECT_TRUE(File_ReadAll("Data/../../outside/evil.png", bytes, 1 << 20));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "evil");
}

TEST_F(FileGuardTest, AGameFolderReachedThroughALinkStillHoldsItsFiles) {
  const fs::path alias = base_ / "alias";
  fs::create_symlink(game_, alias);
  const std::vector<std::string> folders{alias.string()};
  File_SetGameFolders(folders);
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(File_ReadAll((alias / "Data/Picture/in.png").string(), bytes, 1 << 20));
  EXPECT_TRUE(File_ReadAll("Data/Picture/in.png", bytes, 1 << 20));
  EXPECT_FALSE(File_ReadAll((alias / "Data/evil.png").string(), bytes, 1 << 20));
}

// The check by name alone, which the archive search uses to stay out of the folders above
// the game: the folder as named or through its link, in any letter case, and nothing that
// merely starts with its name.
TEST_F(FileGuardTest, NamesInsideTheGameFolderWithoutTouchingTheDisk) {
  const fs::path alias = base_ / "alias";
  fs::create_symlink(game_, alias);
  const std::vector<std::string> folders{alias.string()};
  File_SetGameFolders(folders);
  const std::string game = game_.string(), link = alias.string(), base = base_.string();
  const std::pair<std::string, bool> cases[] = {
      {link, true},           {link + "/Data/none.png", true},
      {game + "/Data", true}, {link + "/DATA/X", true},
      {base, false},          {base + "/outside", false},
      {game + "x", false},    {"/", false},
  };
  for (const auto& [path, inside] : cases) {
    EXPECT_EQ(File_IsNamedInsideGameFolder(path), inside) << path;
  }
  std::string upper = link;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_TRUE(File_IsNamedInsideGameFolder(upper + "/Data"));
  File_SetGameFolders({});
  EXPECT_TRUE(File_IsNamedInsideGameFolder(base));
}

}  // namespace
