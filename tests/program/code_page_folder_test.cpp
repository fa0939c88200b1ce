// A game unpacked from a zip made on a Japanese system, its names left in code-page-932
// bytes: it starts from a folder whose name, and the name of the folder above, hold a "\"
// byte (ソ, 表, 十), from its archive or its plain data folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/archive_writer.h"
#include "data/archive_keys.h"
#include "game_globals.h"
#include "harness/file_text.h"
#include "harness/running_game.h"
#include "platform/codepage.h"
#include "platform/headless.h"
#include "platform/sys.h"
#include "shell/game_main.h"
#include "writers/game_folder_writer.h"

namespace code_page_folder_test {
namespace {

namespace fs = std::filesystem;

std::string Sjis(const std::string& utf8) {
  return Char_ConvertCodePage(utf8, kCodePageUtf8, 932);
}

// 十/表示ソ: every name on the way to the game holds a 0x5C byte.
fs::path GameFolderIn(const std::string& base) {
  return fs::path(base) / Sjis("十") / ("arc_" + Sjis("表示ソ"));
}

class CodePageFolderTest : public ::testing::TestWithParam<bool> {
 protected:
  Harness_TempFolder base_{"code_page_folder"};
};

// The game comes as Data.orle (the parameter) or as a plain Data folder.
TEST_P(CodePageFolderTest, AGameStartsFromAFolderNamedInCodePageBytes) {
  const bool archive = GetParam();
  const fs::path game = GameFolderIn(base_.path());
  ScopedGlobals globals;
  if (archive) {
    const fs::path loose = fs::path(base_.path()) / "loose";
    ASSERT_TRUE(Writer_GameFolder::Minimal().Write(loose.string()));
    Game_ArchiveWriterOptions options;
    options.keyText = CurrentArchiveKeyMaterial().DefaultKeyText();
    ASSERT_TRUE(WriteArchiveFile((game / "Data.orle").string(),
                                 CollectArchiveFolder((loose / "Data").string(), true, true),
                                 options));
  } else {
    ASSERT_TRUE(Writer_GameFolder::Minimal().Write(game.string()));
  }
  G().ProgramFolder = game.string() + "/";
  Headless_Config config;
  config.passLimit = 30;
  Headless_Start(config);
  EXPECT_EQ(RunPlayer(std::vector<std::string>{}), 0);
  EXPECT_EQ(Headless_MessageLog(), std::vector<std::string>{});
  EXPECT_GE(Headless_Pass(), 30);
  EXPECT_EQ(G().GameScreen.transferX, 4);  // the start position of the game's data
  EXPECT_NE(Harness_ReadFileText(game / "Game.ini").find("Start=0"), std::string::npos);
  EXPECT_FALSE(fs::exists(game / "Game_ErrorLog.txt"));
  Sys_End();
}

INSTANTIATE_TEST_SUITE_P(ArchiveOrFolder, CodePageFolderTest, ::testing::Bool());

// The executable itself in that folder beside Data.orle, run there, and run from the folder
// above (the game is then found beside the executable).
TEST(CodePageExecutableTest, ThePlayerInTheFolderRunsThereAndFromElsewhere) {
  Harness_TempFolder base("code_page_executable");
  const fs::path game = GameFolderIn(base.path());
  const fs::path loose = fs::path(base.path()) / "loose";
  ASSERT_TRUE(Writer_GameFolder::Minimal().Write(loose.string()));
  Game_ArchiveWriterOptions options;
  options.keyText = CurrentArchiveKeyMaterial().DefaultKeyText();
  ASSERT_TRUE(WriteArchiveFile((game / "Data.orle").string(),
                               CollectArchiveFolder((loose / "Data").string(), false, false),
                               options));
  fs::copy_file(fs::path(PLAYER_BINARY_DIR) / "player", game / "player");
  for (const fs::path& from : {game, game.parent_path()}) {
    SCOPED_TRACE(from.string());
    fs::remove(game / "Game.ini");
    const std::string command = "cd '" + from.string() +
                                "' && PLAYER_DEVICE=headless PLAYER_HEADLESS_PASSES=30 "
                                "timeout 120 '" +
                                (game / "player").string() + "' >run.log 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << Harness_ReadFileText(from / "run.log");
    EXPECT_NE(Harness_ReadFileText(game / "Game.ini").find("Start=0"), std::string::npos);
    EXPECT_FALSE(fs::exists(game / "Game_ErrorLog.txt"));
  }
}

}  // namespace
}  // namespace code_page_folder_test
