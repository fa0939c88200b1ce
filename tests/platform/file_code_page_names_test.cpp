// Game folders unpacked from a zip made on a Japanese system, names left in code-page-932
// bytes: a "\" byte in the program folder's name (the second byte of ソ, 表, 十...) separates
// nothing, while a "\" of game data still does.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/file_guard.h"

namespace fs = std::filesystem;

namespace file_code_page_names_test {
namespace {

// 十 and 表示ソ in code page 932: each holds a 0x5C byte.
const std::string kTen = "\x8f\x5c";
const std::string kGameFolder = "arc_\x95\x5c\x8e\xa6\x83\x5c";

class FileCodePageNamesTest : public testing::Test {
 protected:
  void SetUp() override {
    base_ =
        fs::temp_directory_path() / ("file_cp932_" + std::to_string(::getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(base_);
    root_ = (base_ / kTen / kGameFolder).string();
    fs::create_directories(root_ + "/Data/BasicData");
    Write("Data/BasicData/Game.dat", "0123456789");
    saved_ = File_GetCurrentDir();
    ASSERT_TRUE(File_SetProgramFolder(root_));
  }
  void TearDown() override {
    File_SetGameFolders({});
    File_SetCurrentDir(saved_);
    fs::remove_all(base_);
  }
  void Write(const std::string& relative, const std::string& bytes) {
    const fs::path path = fs::path(root_) / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  fs::path base_;
  std::string root_;  // the program folder, no trailing "/"
  std::string saved_;
};

TEST_F(FileCodePageNamesTest, TheProgramFolderKeepsItsBackslashBytes) {
  EXPECT_EQ(File_GetCurrentDir(), root_ + "/");
  const std::string gameDat = root_ + "/Data/BasicData/Game.dat";
  for (const std::string& path :
       {gameDat, root_ + "/Data\\BasicData\\Game.dat", std::string("Data\\BasicData\\Game.dat"),
        root_ + "/Data/../Data/BasicData/Game.dat"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(File_GetFullPath(path), gameDat);
    EXPECT_EQ(File_GetSize(path), 10);
  }
  // The folder above the program folder keeps its bytes too, and so do the game folders
  // named while the current folder lies elsewhere.
  const std::string above = (base_ / kTen).string();
  EXPECT_EQ(File_GetFullPath(above + "/x\\y"), above + "/x/y");
  ASSERT_TRUE(File_SetCurrentDir(saved_));
  const std::vector<std::string> folders{root_ + "/"};
  File_SetGameFolders(folders);
  EXPECT_EQ(File_GetSize(root_ + "/Data\\BasicData\\game.dat"), 10);
  EXPECT_TRUE(File_IsInsideGameFolder(gameDat));
  EXPECT_FALSE(File_IsInsideGameFolder(above + "/x"));
  File_FindInfo info;
  const int32_t search = File_FindFirst(root_ + "/Data/BasicData/*.dat", info);
  ASSERT_GT(search, 0);
  EXPECT_EQ(info.name, "Game.dat");
  File_FindClose(search);
}

}  // namespace
}  // namespace file_code_page_names_test
