// The one atomic write: content, permissions, links in the way, failures that leave the old
// file and no temporary behind, and the game-folder check.
#include "platform/file_write.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "harness/file_text.h"
#include "platform/file.h"
#include "platform/file_guard.h"

namespace fs = std::filesystem;

namespace {

class FileWriteTest : public testing::Test {
 protected:
  void SetUp() override {
    base_ =
        fs::temp_directory_path() / ("file_write_" + std::to_string(::getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(base_);
    game_ = base_ / "game";
    fs::create_directories(game_ / "Save");
    fs::create_directories(base_ / "outside");
    saved_ = File_GetCurrentDir();
    ASSERT_TRUE(File_SetProgramFolder(game_.string()));
  }
  void TearDown() override {
    File_SetGameFolders({});
    File_SetCurrentDir(saved_);
    fs::remove_all(base_);
  }
  static void Put(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
  }
  // Every name in the folder, sorted: a temporary file left behind shows up here.
  static std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path base_, game_;
  std::string saved_;
};

TEST_F(FileWriteTest, ReplacesTheWholeFileAndKeepsItsPermissions) {
  const fs::path target = game_ / "Save" / "SaveData01.sav";
  Put(target, "an old and longer content");
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  EXPECT_TRUE(File_WriteAtomic("save\\SAVEDATA01.sav", "new"));  // found as reads find it
  EXPECT_EQ(Harness_ReadFileText(target), "new");
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(Names(game_ / "Save"), std::vector<std::string>{"SaveData01.sav"});

  EXPECT_TRUE(File_WriteAtomic("Save/empty.txt", std::string_view()));
  EXPECT_TRUE(fs::exists(game_ / "Save" / "empty.txt"));
  EXPECT_EQ(fs::file_size(game_ / "Save" / "empty.txt"), 0u);
}

TEST_F(FileWriteTest, ALinkInTheWayIsReplacedNeverWrittenThrough) {
  const fs::path victim = base_ / "outside" / "victim.txt";
  Put(victim, "precious");
  // A link at the target's own name, and at the name a fixed temporary file once had.
  fs::create_symlink(victim, game_ / "Game.ini");
  fs::create_symlink(victim, game_ / "Game.ini.tmp");
  EXPECT_TRUE(File_WriteAtomic("Game.ini", "[DEFAULT]\r\n"));
  EXPECT_EQ(Harness_ReadFileText(victim), "precious");
  EXPECT_FALSE(fs::is_symlink(game_ / "Game.ini"));
  EXPECT_EQ(Harness_ReadFileText(game_ / "Game.ini"), "[DEFAULT]\r\n");
  EXPECT_EQ(Names(game_), (std::vector<std::string>{"Game.ini", "Game.ini.tmp", "Save"}));
}

TEST_F(FileWriteTest, AFailedWriteLeavesTheOldFileAndNoTemporary) {
  Put(game_ / "Save" / "keep.txt", "old");
  EXPECT_FALSE(File_WriteAtomic("Missing/x.txt", "x"));  // no such folder
  EXPECT_FALSE(File_WriteAtomic("Save/", "x"));          // a folder name
  fs::create_directory(game_ / "Save" / "folder");
  EXPECT_FALSE(File_WriteAtomic("Save/folder", "x"));  // the rename over a folder fails
  EXPECT_EQ(Names(game_ / "Save"), (std::vector<std::string>{"folder", "keep.txt"}));
  if (geteuid() != 0) {  // root writes into a read-only folder all the same
    ASSERT_EQ(chmod((game_ / "Save").c_str(), 0500), 0);
    EXPECT_FALSE(File_WriteAtomic("Save/keep.txt", "new"));
    ASSERT_EQ(chmod((game_ / "Save").c_str(), 0700), 0);
    EXPECT_EQ(Harness_ReadFileText(game_ / "Save" / "keep.txt"), "old");
  }
}

TEST_F(FileWriteTest, RefusesTargetsOutsideTheGameFolder) {
  fs::create_symlink(base_ / "outside", game_ / "LinkOut");
  const std::vector<std::string> folders{game_.string()};
  File_SetGameFolders(folders);
  EXPECT_FALSE(File_WriteAtomic("../outside/a.txt", "x"));
  EXPECT_FALSE(File_WriteAtomic("LinkOut/a.txt", "x"));
  EXPECT_FALSE(File_WriteAtomic((base_ / "outside" / "a.txt").string(), "x"));
  EXPECT_TRUE(Names(base_ / "outside").empty());
  EXPECT_TRUE(File_WriteAtomic("Save/a.txt", "x"));
}

}  // namespace
