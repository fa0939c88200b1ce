// Moving a download folder's contents into the data folder: each entry lands on the entry
// the game's lookup reads under its name (ASCII case folded, a name in UTF-8 and in
// code-page-932 bytes one name), so that no second file or folder of one game name is made;
// what stays behind is named.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/file.h"
#include "platform/file_move.h"

namespace fs = std::filesystem;

namespace file_move_test {
namespace {

std::string Sjis(const std::string& utf8) {
  return Char_ConvertCodePage(utf8, kCodePageUtf8, 932);
}

class FileMoveTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ =
        fs::temp_directory_path() / ("file_move_" + std::to_string(::getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
    saved_ = File_GetCurrentDir();
    ASSERT_TRUE(File_SetProgramFolder(root_.string()));
  }
  void TearDown() override {
    File_SetCurrentDir(saved_);
    fs::remove_all(root_);
  }
  void Put(const fs::path& relative, const std::string& text) {
    const fs::path path = root_ / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  // Every file below `relative`, as its path on disk below it, in byte order.
  std::vector<std::string> FilesBelow(const fs::path& relative) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root_ / relative)) {
      if (!entry.is_regular_file()) continue;
      files.push_back(entry.path().lexically_relative(root_ / relative));
    }
    std::sort(files.begin(), files.end());
    return files;
  }
  std::string Read(const std::string& gamePath) {
    std::vector<uint8_t> bytes;
    if (!File_ReadAll(gamePath, bytes, 100)) return "<unreadable>";
    return std::string(bytes.begin(), bytes.end());
  }

  fs::path root_;
  std::string saved_;
};

TEST_F(FileMoveTest, AnEntryReplacesWhatTheGameReadsUnderItsName) {
  struct Case {
    const char* what;
    std::vector<std::string> before;  // files of the data folder, as on disk
    std::vector<std::string> moved;   // files of the download folder, as on disk
    std::string read;                 // a game name of what was moved
    std::vector<std::string> after;   // files of the data folder afterwards, in byte order
  };
  const std::vector<Case> cases = {
      {"a folder and a file in another case",
       {"Picture/hero.png"},
       {"picture/Hero.png"},
       "Picture/HERO.png",
       {"Picture/hero.png"}},
      {"a file in another case",
       {"Picture/Map.png"},
       {"Picture/map.png"},
       "picture/map.png",
       {"Picture/Map.png"}},
      {"code-page bytes over UTF-8", {"表示.png"}, {Sjis("表示.png")}, "表示.png", {"表示.png"}},
      {"UTF-8 over code-page bytes",
       {Sjis("表示.png")},
       {"表示.png"},
       "表示.png",
       {Sjis("表示.png")}},
      {"a folder over its code-page twin",
       {Sjis("表") + "/a.png"},
       {"表/a.png", "表/b.png"},
       "表/b.png",
       {Sjis("表") + "/a.png", Sjis("表") + "/b.png"}},
      // Both stored: the lookup reads the one in UTF-8, which is replaced.
      {"over twins",
       {"表示.png", Sjis("表示.png")},
       {Sjis("表示.png")},
       "表示.png",
       {Sjis("表示.png"), "表示.png"}},
      // Two names the game reads as one: one file made, not two.
      {"twins in the download", {}, {"Map.png", "MAP.png"}, "map.png", {"MAP.png"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string game = "g" + std::to_string(++n);
    for (const std::string& name : c.before) Put(fs::path(game) / "Data" / name, "old");
    for (const std::string& name : c.moved) Put(fs::path(game) / "Net" / name, "new");
    fs::create_directories(root_ / game / "Data");
    std::vector<std::string> unmoved;
    ASSERT_TRUE(File_MoveFolderContents(game + "/Net", game + "/Data", unmoved));
    EXPECT_EQ(unmoved, std::vector<std::string>{});
    EXPECT_EQ(Read(game + "/Data/" + c.read), "new");
    EXPECT_EQ(FilesBelow(fs::path(game) / "Data"), c.after);
    EXPECT_EQ(FilesBelow(fs::path(game) / "Net"), std::vector<std::string>{});
  }
}

// A link among the entries and a file whose name a folder takes stay, each named; the rest
// moves.
TEST_F(FileMoveTest, WhatStaysIsNamed) {
  Put("Net/a.png", "new");
  Put("Net/b.png", "new");
  Put("Net/sub/c.png", "new");
  fs::create_symlink(root_ / "Net/b.png", root_ / "Net/link.png");
  fs::create_symlink(root_ / "Net/sub", root_ / "Net/sub/loop");
  fs::create_directories(root_ / "Data/A.png");
  std::vector<std::string> unmoved;
  ASSERT_TRUE(File_MoveFolderContents("Net", "Data", unmoved));
  EXPECT_EQ(unmoved, (std::vector<std::string>{"a.png", "link.png", "sub/loop"}));
  EXPECT_EQ(FilesBelow("Data"), (std::vector<std::string>{"b.png", "sub/c.png"}));
  EXPECT_TRUE(fs::is_symlink(root_ / "Net/link.png"));
  EXPECT_TRUE(fs::is_symlink(root_ / "Net/sub/loop"));
  EXPECT_TRUE(fs::is_regular_file(root_ / "Net/a.png"));
}

}  // namespace
}  // namespace file_move_test
