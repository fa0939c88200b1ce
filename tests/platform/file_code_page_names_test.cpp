// Game folders unpacked from a zip made on a Japanese system, names left in code-page-932
// bytes: a "\" byte in the program folder's name (the second byte of ソ, 表, 十...) separates
// nothing, while a "\" of game data still does; and a name that game data gives in UTF-8 is
// found under its code-page bytes when it is not there as such, never through a link out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/file.h"
#include "platform/file_guard.h"

namespace fs = std::filesystem;

namespace file_code_page_names_test {
namespace {

// 十 and 表示ソ in code page 932: each holds a 0x5C byte.
const std::string kTen = "\x8f\x5c";
const std::string kGameFolder = "arc_\x95\x5c\x8e\xa6\x83\x5c";

std::string Sjis(const std::string& utf8) {
  return Char_ConvertCodePage(utf8, kCodePageUtf8, 932);
}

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
    File_SetNameCodePage(kCodePageDefault);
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

// Each case: the name stored on disk (UTF-8 here, written in the code page's bytes), the name
// game data asks for, the code page, and whether it is found.
struct StoredName {
  const char* stored;
  const char* asked;
  int codePage;
  bool found;
};

TEST_F(FileCodePageNamesTest, UtfEightNamesAreFoundUnderTheirCodePageBytes) {
  const StoredName cases[] = {
      {"Picture/表示.png", "Picture/表示.png", 932, true},   // 0x5C in the name
      {"画像/ソード.png", "画像/ソード.PNG", 932, true},     // a folder too; ASCII case
      {"画像/ソード.png", "画像/ソーォ.png", 932, false},    // ド 83 68 is no ォ 83 48
      {"Picture/표.png", "Picture/표.png", 949, true},       // the game's own code page
      {"Picture/표.png", "Picture/표.png", 932, false},      // a character 932 lacks
      {"Picture/café.png", "PICTURE/CAFé.png", 1252, true},  // a one-byte code page
  };
  for (const StoredName& c : cases) {
    SCOPED_TRACE(c.asked);
    const std::string stored = Char_ConvertCodePage(c.stored, kCodePageUtf8, c.codePage);
    Write("Data/" + stored, c.stored);
    File_SetNameCodePage(c.codePage);
    std::vector<uint8_t> bytes;
    EXPECT_EQ(File_ReadAll(std::string("Data/") + c.asked, bytes, 100), c.found);
    if (c.found) {
      EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.stored);
      EXPECT_EQ(File_NativePath(std::string("Data/") + c.asked), root_ + "/Data/" + stored);
    }
    fs::remove(fs::path(root_) / "Data" / stored);
  }
  // The name as game data gives it wins where both are stored.
  Write("Data/Picture/表示.png", "utf-8");
  Write("Data/Picture/" + Sjis("表示.png"), "932");
  File_SetNameCodePage(kCodePageDefault);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(File_ReadAll("Data/Picture/表示.png", bytes, 100));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "utf-8");
}

TEST_F(FileCodePageNamesTest, ACodePageNameThatLinksOutIsRefused) {
  const fs::path outside = base_ / "outside.png";
  std::ofstream(outside, std::ios::binary) << "outside";
  fs::create_directories(fs::path(root_) / "Data/Picture");
  fs::create_symlink(outside, fs::path(root_) / "Data/Picture" / Sjis("表.png"));
  Write("Data/Picture/" + Sjis("内.png"), "inside");
  const std::vector<std::string> folders{root_ + "/"};
  File_SetGameFolders(folders);
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(File_ReadAll("Data/Picture/表.png", bytes, 100));
  EXPECT_EQ(File_OpenRead("Data/Picture/表.png"), 0);
  EXPECT_TRUE(File_ReadAll("Data/Picture/内.png", bytes, 100));
}

}  // namespace
}  // namespace file_code_page_names_test
