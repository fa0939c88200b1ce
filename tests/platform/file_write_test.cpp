// The one atomic write: content, permissions, links in the way, failures that leave the old
// file and no temporary behind, and the game-folder check.
#include "platform/file_write.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "harness/file_text.h"
#include "platform/file.h"
#include "platform/file_guard.h"
#include "platform/file_safe.h"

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

// The names that File_WriteAtomic makes in `folder` (a crash leaves them behind).
std::vector<std::string> Temporaries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (File_IsWriteTemporaryName(name)) names.push_back(name);
  }
  return names;
}

// A game that saves without pause is killed in the middle of a save: its temporary file stays.
// The listings the game is handed never show it, and the next write into the folder (of
// another run, as after a crash) removes it.
TEST_F(FileWriteTest, AWriteCutByAKillLeavesNoTemporaryOnceTheFolderIsWrittenAgain) {
  const std::vector<uint8_t> save(4 << 20, 0x5A);
  Put(game_ / "Save" / "SaveData01.sav", "an earlier save");
  std::vector<std::string> left;
  for (int attempt = 0; attempt < 20 && left.empty(); ++attempt) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (;;) File_WriteAtomic("Save/SaveData01.sav", save);
    }
    while (Temporaries(game_ / "Save").empty()) usleep(200);
    usleep(1000 * (attempt % 5));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    left = Temporaries(game_ / "Save");
  }
  ASSERT_FALSE(left.empty()) << "no kill landed inside a write";
  std::vector<std::string> listed;
  ASSERT_TRUE(File_ListPlainFolder("Save", listed));
  EXPECT_EQ(listed, std::vector<std::string>{"SaveData01.sav"});
  File_FindInfo info;
  const int32_t search = File_FindFirst("Save/*", info);
  ASSERT_GT(search, 0);
  std::vector<std::string> found{info.name};
  while (File_FindNext(search, info) == 0) found.push_back(info.name);
  File_FindClose(search);
  EXPECT_EQ(found, (std::vector<std::string>{".", "..", "SaveData01.sav"}));

  EXPECT_TRUE(File_WriteAtomic("Save/SaveData02.sav", "next"));
  EXPECT_EQ(Names(game_ / "Save"), (std::vector<std::string>{"SaveData01.sav", "SaveData02.sav"}));
}

// Only the player's own names go, and only those no writer holds: a write of this process
// (another thread's, or a download's) holds a lock on its temporary file until it is gone.
// A name without the player's mark is someone's file, even in the form older builds used.
TEST_F(FileWriteTest, StaleTemporariesGoButHeldOnesAndOtherNamesStay) {
  const fs::path folder = game_ / "Save";
  const std::string stale = ".SaveData01.sav.rpg_player-0123456789abcdef.tmp";
  const std::string held = ".SaveData02.sav.rpg_player-fedcba9876543210.tmp";
  const std::vector<std::string> others = {
      ".SaveData01.sav.0123456789abcdef.tmp",             // the form without the mark
      ".draft.md.1234567890abcdef.tmp",                   // an editor's draft
      ".SaveData01.sav.rpg_player-.tmp",                  // no random part
      ".SaveData01.sav.rpg_player-0123456789ABCDEF.tmp",  // not our digits
      "SaveData01.sav.rpg_player-0123456789abcdef.tmp",   // no leading dot
      ".rpg_player-0123456789abcdef.tmp",                 // no target name
      ".SaveData01.sav.rpg_player-0123456789abcdef.tm",
  };
  for (const std::string& name : others) Put(folder / name, "theirs");
  Put(folder / stale, "half a save");
  Put(folder / held, "being written");
  const std::string pipe = ".SaveData03.sav.rpg_player-00000000000000ff.tmp";
  ASSERT_EQ(mkfifo((folder / pipe).c_str(), 0600), 0);
  const int writer = open((folder / held).c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(flock(writer, LOCK_EX), 0);

  File_RemoveStaleTemporaries("Save");
  std::vector<std::string> expected = others;
  expected.push_back(held);
  expected.push_back(pipe);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names(folder), expected);
  close(writer);
  // The listing the game sees holds none of the player's names, held or not, and every
  // other name.
  std::vector<std::string> listed;
  ASSERT_TRUE(File_ListPlainFolder("Save", listed));
  std::sort(listed.begin(), listed.end());
  std::vector<std::string> theirs = others;
  std::sort(theirs.begin(), theirs.end());
  EXPECT_EQ(listed, theirs);
}

}  // namespace
