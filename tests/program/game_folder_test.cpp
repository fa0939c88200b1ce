// A game folder cannot reach outside itself: the start-up merge of "_NetDownloadData", the
// write of Game.ini, and data files, images and damaged-file renames named with ".." or
// through links all stay inside, while the same game runs from a folder without tricks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "data/data_report.h"
#include "data/map_data.h"
#include "game_globals.h"
#include "harness/file_text.h"
#include "platform/file.h"
#include "platform/gfx_image_io.h"
#include "platform/headless.h"
#include "platform/log.h"
#include "platform/sys.h"
#include "shell/game_main.h"
#include "writers/data_file_writer.h"
#include "writers/game_folder_writer.h"
#include "writers/map_writer.h"

namespace fs = std::filesystem;

namespace {

// A 1 x 1 opaque PNG at `path`.
void WritePixelPng(const fs::path& path) {
  const uint32_t red = 0xFFFF0000u;
  ASSERT_TRUE(Gfx_WritePng(path.string(), &red, 1, 1, 1));
}

class GameFolderTest : public ::testing::Test {
 protected:
  GameFolderTest() {
    base_ = fs::path(::testing::TempDir()) /
            ("game_folder_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(base_);
    game_ = base_ / "game";
    outside_ = base_ / "outside";
    fs::create_directories(game_);
    fs::create_directories(outside_ / "sub");
    Put(outside_ / "keep.txt", "mine");
    Put(outside_ / "sub" / "deep.txt", "mine too");
    globals_->ProgramFolder = game_.string() + "/";
    EXPECT_TRUE(Writer_GameFolder::Minimal().Write(game_.string()));
    Headless_Config config;
    config.passLimit = 5;
    Headless_Start(config);
  }
  ~GameFolderTest() override {
    SetDataTerminateHook(nullptr);
    Sys_End();
    fs::remove_all(base_);
  }
  static void Put(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  void ExpectOutsideUntouched() {
    EXPECT_EQ(Harness_ReadFileText(outside_ / "keep.txt"), "mine");
    EXPECT_EQ(Harness_ReadFileText(outside_ / "sub" / "deep.txt"), "mine too");
  }

  ScopedGlobals globals_;
  fs::path base_, game_, outside_;
};

TEST_F(GameFolderTest, TheDownloadMergeNeverFollowsALinkOut) {
  // The download folder itself is a link out; so is a folder inside a real one, and a data
  // file that a downloaded one would replace.
  fs::create_symlink(outside_, game_ / "Data" / "_NetDownloadData");
  ASSERT_EQ(StartUp({}), 0);
  ExpectOutsideUntouched();
  EXPECT_FALSE(fs::exists(game_ / "Data" / "keep.txt"));

  fs::remove(game_ / "Data" / "_NetDownloadData");
  const fs::path net = game_ / "Data" / "_NetDownloadData";
  Put(net / "Picture" / "new.png", "png");
  fs::create_symlink(outside_, net / "LinkOut");
  ASSERT_EQ(StartUp({}), 0);
  ExpectOutsideUntouched();
  EXPECT_EQ(Harness_ReadFileText(game_ / "Data" / "Picture" / "new.png"), "png");
  EXPECT_FALSE(fs::exists(game_ / "Data" / "LinkOut"));
  EXPECT_TRUE(fs::is_symlink(net / "LinkOut"));  // left where it was, so the folder stays

  // A data file that a downloaded one would replace is a link out: the move stops there.
  Put(net / "victim.txt", "downloaded");
  fs::create_symlink(outside_ / "keep.txt", game_ / "Data" / "victim.txt");
  ASSERT_EQ(StartUp({}), 0);
  ExpectOutsideUntouched();
  EXPECT_EQ(Harness_ReadFileText(net / "victim.txt"), "downloaded");
}

TEST_F(GameFolderTest, WritingGameIniNeverWritesThroughALink) {
  fs::create_symlink(outside_ / "keep.txt", game_ / "Game.ini.tmp");
  ASSERT_EQ(StartUp({}), 0);
  ExpectOutsideUntouched();
  EXPECT_NE(Harness_ReadFileText(game_ / "Game.ini").find("Start=0"), std::string::npos);
  for (const auto& entry : fs::directory_iterator(game_)) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "Data" || name == "Game.ini" || name == "Game.ini.tmp") << name;
  }
}

// Start-up sweeps only what a crash of the player left, and only once the folder is known
// to hold a game: a user's file in the form other programs' temporaries take survives a start
// in a folder without a game (which fails) and in the game folder, where the player's own
// leftovers go, in the folder itself and in that of the save slots. One of the player's form
// that a live writer holds stays too.
TEST_F(GameFolderTest, StartUpSweepsOnlyThePlayersOwnLeftoversInAGameFolder) {
  const struct {
    fs::path folder;
    std::string users;
    std::string leftover;
  } places[] = {
      {"", ".draft.md.1234567890abcdef.tmp", ".Game.ini.rpg_player-0123456789abcdef.tmp"},
      {"Save", ".SaveData01.sav.1234567890abcdef.tmp",
       ".SaveData01.sav.rpg_player-0123456789abcdef.tmp"},
  };
  const fs::path empty = base_ / "no_game";
  for (const fs::path& game : {empty, game_}) {
    for (const auto& p : places) {
      Put(game / p.folder / p.users, "mine");
      Put(game / p.folder / p.leftover, "half a file");
    }
  }
  const fs::path held = game_ / "Save" / ".SaveData02.sav.rpg_player-fedcba9876543210.tmp";
  Put(held, "being written");
  const int writer = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::flock(writer, LOCK_EX), 0);

  G().ProgramFolder = empty.string() + "/";
  EXPECT_EQ(StartUp({}), -1);
  for (const auto& p : places) {
    EXPECT_EQ(Harness_ReadFileText(empty / p.folder / p.users), "mine");
    EXPECT_TRUE(fs::exists(empty / p.folder / p.leftover)) << p.leftover;
  }

  G().ProgramFolder = game_.string() + "/";
  ASSERT_EQ(StartUp({}), 0);
  for (const auto& p : places) {
    EXPECT_EQ(Harness_ReadFileText(game_ / p.folder / p.users), "mine");
    EXPECT_FALSE(fs::exists(game_ / p.folder / p.leftover)) << p.leftover;
  }
  EXPECT_EQ(Harness_ReadFileText(held), "being written");
  ::close(writer);
}

// Test play writes the platform's log "Log.txt": a link in its place, there at the start or
// put there between two lines, is never written through.
TEST_F(GameFolderTest, TheTestPlayLogNeverWritesThroughALink) {
  fs::create_symlink("../outside/keep.txt", game_ / "Log.txt");
  const std::vector<std::string> words = {"Test_Of_Main"};
  ASSERT_EQ(StartUp(words), 0);
  ExpectOutsideUntouched();

  fs::remove(game_ / "Log.txt");
  Log_SetEnabled(false);
  Log_SetEnabled(true);
  Log_Add("first\n");
  EXPECT_EQ(Harness_ReadFileText(game_ / "Log.txt"), "first\n");
  fs::remove(game_ / "Log.txt");
  fs::create_symlink("../outside/keep.txt", game_ / "Log.txt");
  Log_Add("appended\n");
  Log_SetEnabled(false);
  ExpectOutsideUntouched();
}

// The test-play log is the game folder's from its first line, wherever the player was
// started: a fresh file for the run, and nothing in the folder it was started from.
TEST_F(GameFolderTest, TheTestPlayLogIsTheGameFoldersFromItsFirstLine) {
  ASSERT_TRUE(File_SetCurrentDir(outside_.string()));  // the folder the player starts in
  Put(game_ / "Log.txt", "the last run\n");
  const std::vector<std::string> words = {"Test_Of_Main"};
  ASSERT_EQ(StartUp(words), 0);
  Log_SetEnabled(false);
  G().UiLanguage = Sys_GetLocaleLanguageName() == "Japanese" ? 0 : 1;  // as at the first line
  const std::string first = LookupMessageUtf8("Main 初期化開始\n");
  EXPECT_EQ(Harness_ReadFileText(game_ / "Log.txt").rfind(first, 0), 0u)
      << Harness_ReadFileText(game_ / "Log.txt");
  EXPECT_FALSE(fs::exists(outside_ / "Log.txt"));
}

TEST_F(GameFolderTest, DataNamedOutsideTheGameFolderIsNeitherReadNorRenamed) {
  // A damaged map and an image outside, named from the data folder with "..".
  Game_MapData map;
  map.mapInfo.width = 20;
  map.mapInfo.height = 15;
  map.AllocateLayers();
  Writer_MapOptions options;
  options.header.seeds = {3, 4, 5};
  std::vector<uint8_t> damaged = WriteMapFile(map, options);
  damaged[30] ^= 0x40;
  ASSERT_TRUE(WriteBytesToFile((outside_ / "Map.mps").string(), damaged));
  WritePixelPng(outside_ / "evil.png");
  fs::create_directories(game_ / "Data" / "Picture");
  WritePixelPng(game_ / "Data" / "Picture" / "good.png");
  fs::create_symlink(outside_ / "evil.png", game_ / "Data" / "Picture" / "linked.png");
  ASSERT_EQ(StartUp({}), 0);
  std::vector<int> exits;
  SetDataTerminateHook([&](int code) { exits.push_back(code); });

  EXPECT_FALSE(Game_MapData().Load("../../outside/Map.mps"));
  EXPECT_TRUE(fs::exists(outside_ / "Map.mps"));
  EXPECT_FALSE(fs::exists(outside_ / "Map.mps.broken"));
  EXPECT_TRUE(exits.empty());

  EXPECT_EQ(Gfx_Load(G().DataPath + "../../outside/evil.png", 0), -1);
  EXPECT_EQ(Gfx_Load(G().DataPath + "Picture/linked.png", 0), -1);
  EXPECT_GT(Gfx_Load(G().DataPath + "Picture/good.png", 0), 0);
  EXPECT_GT(Gfx_Load(G().DataPath + "Picture/../Picture/good.png", 0), 0);
}

}  // namespace
