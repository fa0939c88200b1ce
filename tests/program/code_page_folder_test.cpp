// A game unpacked from a zip made on a Japanese system, its names left in code-page-932
// bytes: it starts from a folder whose name, and the name of the folder above, hold a "\"
// byte (ソ, 表, 十), from its archive or its plain data folder, and the sheets, pictures and
// sounds that its data names in UTF-8 are found under their code-page-932 names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/archive_writer.h"
#include "catalogue/catalogue.h"
#include "data/archive_keys.h"
#include "data/data_report.h"
#include "game_globals.h"
#include "harness/file_text.h"
#include "harness/running_game.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "platform/gfx_image_io.h"
#include "platform/headless.h"
#include "platform/snd.h"
#include "platform/sys.h"
#include "shell/game_main.h"
#include "support/audio_support.h"
#include "writers/game_folder_writer.h"

namespace code_page_folder_test {
namespace {

namespace fs = std::filesystem;

std::string Sjis(const std::string& utf8) {
  return Char_ConvertCodePage(utf8, kCodePageUtf8, 932);
}

// `text` as the file `path`, its folders made.
void Put(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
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
// above (the game is then found beside the executable), there also with a plain data folder
// named on the command line in code-page-932 bytes.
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
  Writer_GameFolder plain = Writer_GameFolder::Minimal();
  plain.dataFolder = Sjis("表示ソ") + "/";
  ASSERT_TRUE(plain.Write(game.string()));
  fs::remove(game / "Data.orle");
  fs::remove(game / "Game.ini");
  const fs::path from = game.parent_path();
  const std::string command = "cd '" + from.string() +
                              "' && PLAYER_DEVICE=headless PLAYER_HEADLESS_PASSES=30 "
                              "timeout 120 '" +
                              (game / "player").string() + "' -f '" + Sjis("表示ソ") +
                              "' >run.log 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << Harness_ReadFileText(from / "run.log");
  EXPECT_NE(Harness_ReadFileText(game / "Game.ini").find("Start=0"), std::string::npos);
}

// Split archives beside a plain data folder, named in code-page-932 bytes: 絵 (8A 47), 表
// (95 5C) and 木 (96 D8), each last in the probing order in one of the sets. Every one is
// probed, the game starts, each archive is preloaded under the name the game gives it, and
// each archive's file is read.
TEST(CodePageArchivesTest, SplitArchivesNamedInCodePageBytesAreAllFound) {
  const std::vector<std::vector<std::string>> sets = {{"絵", "表", "木"}, {"表"}, {"木"}};
  for (const std::vector<std::string>& set : sets) {
    SCOPED_TRACE(set.front());
    Harness_TempFolder base("code_page_archives");
    const fs::path game = fs::path(base.path()) / "game";
    ASSERT_TRUE(Writer_GameFolder::Minimal().Write(game.string()));
    Game_ArchiveWriterOptions options;
    options.keyText = CurrentArchiveKeyMaterial().DefaultKeyText();
    for (const std::string& name : set) {
      const std::vector<Game_ArchiveWriterFile> files = {
          {"note.txt", std::vector<uint8_t>(name.begin(), name.end()), true, true}};
      ASSERT_TRUE(
          WriteArchiveFile((game / "Data" / (Sjis(name) + ".orle")).string(), files, options));
    }
    Harness_RunningGame running(game.string());
    Headless_Config config;
    config.passLimit = 20;
    if (!running.Start(config)) {
      ADD_FAILURE() << running.error();
      continue;
    }
    std::vector<std::string> preloaded;
    for (const std::string& name : set) {
      preloaded.push_back(G().DataPath + name + ".orle");
      std::vector<uint8_t> bytes;
      EXPECT_TRUE(File_ReadAll("Data/" + name + "/note.txt", bytes, 100)) << name;
      EXPECT_EQ(std::string(bytes.begin(), bytes.end()), name);
    }
    std::vector<std::string> seen = G().PreloadedArchives;
    std::sort(seen.begin(), seen.end());
    std::sort(preloaded.begin(), preloaded.end());
    EXPECT_EQ(seen, preloaded);
  }
}

// The player's sheet (loaded by the reset pass), a picture and a sound, in folders and files
// named in code-page-932 bytes, some of them with a "\" byte, all named in UTF-8 by the game.
TEST(CodePageNamesTest, SheetsPicturesAndSoundsAreFoundUnderTheirCodePageNames) {
  Harness_TempFolder base("code_page_names");
  const fs::path game = fs::path(base.path()) / "game";
  const fs::path data = game / "Data";
  Writer_GameFolder writer = Writer_GameFolder::Minimal();
  writer.gameDat.strings[7] = "キャラ/主人公ソ.png";
  writer.gameDat.bytes[5] = 0;  // no base chip under the player: that sheet's type is not written
  ASSERT_TRUE(writer.Write(game.string()));
  // Written under plain names by the standard tools, then renamed as the zip left them.
  const uint32_t pixels[6] = {0xFFFF0000u, 0xFFFF0000u, 0xFF00FF00u,
                              0xFF00FF00u, 0xFF0000FFu, 0xFF0000FFu};
  const std::vector<std::pair<std::string, std::string>> files = {
      {"sheet.png", "キャラ/主人公ソ.png"},
      {"picture.png", "Picture/表示.png"},
      {"sound.ogg", "効果音/ソード.ogg"},
  };
  ASSERT_TRUE(Gfx_WritePng((data / "sheet.png").string(), pixels, 3, 2, 3));
  ASSERT_TRUE(Gfx_WritePng((data / "picture.png").string(), pixels, 3, 2, 3));
  const std::string wav = (data / "sound.wav").string();
  ASSERT_TRUE(Audio_Run("sox -n -r 44100 -c 1 -b 16 " + wav + " synth 0.2 sine 440"));
  ASSERT_TRUE(Audio_Run("oggenc -Q " + wav + " -o " + (data / "sound.ogg").string()));
  for (const auto& [plain, named] : files) {
    const fs::path target = data / Sjis(named);
    fs::create_directories(target.parent_path());
    fs::rename(data / plain, target);
  }

  Harness_RunningGame running(game.string());
  Headless_Config config;
  config.passLimit = 40;  // a "not found" box would wait for a key until then
  ASSERT_TRUE(running.Start(config)) << running.error();
  running.RunTo(2);  // the map's first frame builds the player's sprite
  Game_Globals& g = G();
  const int32_t sheet = g.GraphicCache.SlotOf("キャラ/主人公ソ.png");
  ASSERT_GE(sheet, 0);
  EXPECT_GT(g.GraphicCache.Handle(sheet, 0), 0);
  g.PictureList.Show(1, 1, "Picture/表示.png", Game_PictureShowArgs{}, false, false);
  const Game_Picture* picture = g.PictureList.Find(1);
  ASSERT_NE(picture, nullptr);
  EXPECT_FALSE(picture->erased);
  EXPECT_EQ(picture->cellWidth, 3);
  EXPECT_EQ(picture->cellHeight, 2);
  g.SoundManager.PlayFile(2, 0, 0, 100, 100, 0, "効果音/ソード.ogg");
  const int32_t sound = g.SoundManager.fileSoundCache[1]["Data/効果音/ソード.ogg"];
  EXPECT_GT(sound, 0);
  EXPECT_GT(Snd_GetFrequency(sound), 0);
  running.RunTo(4);
  EXPECT_FALSE(fs::exists(game / "Game_ErrorLog.txt"))
      << Harness_ReadFileText(game / "Game_ErrorLog.txt");
}

// Files a game downloaded into Data/_NetDownloadData, named in code-page-932 bytes as a zip
// made on a Japanese system leaves them (表, 能 and ソ end in a "\" byte, 木 in 0xD8), beside
// plain ones: one start moves every one into the data folder. One that cannot be moved (a
// folder stands in its place) is named in UTF-8 on standard error and in Game_ErrorLog.txt,
// and every other one is still moved; once its way is clear, the next start moves it too and
// removes the download folder.
TEST(CodePageDownloadTest, TheStartUpMergeMovesEveryEntryOrNamesIt) {
  Harness_TempFolder base("code_page_download");
  const fs::path game = fs::path(base.path()) / "game";
  ASSERT_TRUE(Writer_GameFolder::Minimal().Write(game.string()));
  const fs::path data = game / "Data";
  const fs::path net = data / "_NetDownloadData";
  const std::vector<std::string> files = {"表示ソ能.png", "表/木.png",       "表/a.txt",
                                          "表/木/十.txt", "Picture/new.png", "b.txt"};
  for (const std::string& name : files) Put(net / Sjis(name), name);
  Put(net / Sjis("表/ソ木.txt"), "blocked");
  fs::create_directories(data / Sjis("表/ソ木.txt") / "inner");

  ScopedGlobals globals;
  G().ProgramFolder = game.string() + "/";
  Headless_Start(Headless_Config{});
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(StartUp({}), 0);
  const std::string stderrText = ::testing::internal::GetCapturedStderr();
  for (const std::string& name : files) {
    EXPECT_EQ(Harness_ReadFileText(data / Sjis(name)), name) << name;
  }
  EXPECT_EQ(Harness_ReadFileText(net / Sjis("表/ソ木.txt")), "blocked");
  const std::string told = FormatMessageText(
      LookupMessageUtf8("ダウンロードしたファイル・フォルダ「 %s "
                        "」をデータフォルダへ移せませんでした。_NetDownloadData に残します。"),
      {"表/ソ木.txt"});
  EXPECT_EQ(Harness_ReadFileText(game / "Game_ErrorLog.txt"), told + "\r\n");
  EXPECT_NE(stderrText.find(told), std::string::npos) << stderrText;
  Sys_End();

  fs::remove_all(data / Sjis("表/ソ木.txt"));
  Headless_Start(Headless_Config{});
  ASSERT_EQ(StartUp({}), 0);
  EXPECT_EQ(Harness_ReadFileText(data / Sjis("表/ソ木.txt")), "blocked");
  EXPECT_FALSE(fs::exists(net));
  EXPECT_FALSE(fs::exists(game / "Game_ErrorLog.txt"));
  Sys_End();
}

// The game's own fonts named in code-page-932 bytes: one stored in the game folder is
// registered, under its UTF-8 name; a link that leads out of the game folder is refused
// whatever its name, "表.ttf" with its "\" byte as much as a plain one (that name was checked
// as a path that does not exist, and then opened through the link).
TEST(CodePageFontTest, TheFontScanOpensOnlyWhatItCheckedInsideTheGameFolder) {
  const fs::path font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!fs::exists(font)) GTEST_SKIP() << "no DejaVu font installed";
  Harness_TempFolder base("code_page_font");
  const fs::path game = fs::path(base.path()) / "game";
  const fs::path outside = fs::path(base.path()) / "outside";
  ASSERT_TRUE(Writer_GameFolder::Minimal().Write(game.string()));
  fs::create_directories(outside);
  fs::copy_file(font, outside / "font.ttf");
  fs::copy_file(font, game / Sjis("木.ttf"));
  fs::create_symlink(outside / "font.ttf", game / Sjis("表.ttf"));
  fs::create_symlink(outside / "font.ttf", game / "plain.ttf");
  fs::create_symlink(outside / "font.ttf", game / "Data" / Sjis("ソ.ttc"));

  ScopedGlobals globals;
  G().ProgramFolder = game.string() + "/";
  Headless_Start(Headless_Config{});
  ASSERT_EQ(StartUp({}), 0);
  EXPECT_EQ(G().PrivateFontFiles, std::vector<std::string>{"木.ttf"});
  Sys_End();
}

// A data folder named on the command line in code-page-932 bytes, as a shell hands over the
// name it completed: every "\" byte in it is a byte of the name, the last one too, and the
// game starts from it, as a folder inside the program folder or beside it, or as the archive
// of that name. A trailing "\" that is a character of its own is no part of the name.
TEST(CodePageDataFolderTest, AFolderGivenOnTheCommandLineKeepsItsBytes) {
  struct Case {
    std::string word;
    std::string data;  // where the data stands, from the program folder
    bool archive;
  };
  const std::vector<Case> cases = {
      {Sjis("表示ソ"), Sjis("表示ソ"), false},
      {Sjis("表") + "/", Sjis("表"), false},
      {"Data\\", "Data", false},  // a "\" of its own goes, as a "/" does
      {"../" + Sjis("十木"), "../" + Sjis("十木"), false},
      {Sjis("能"), Sjis("能"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Char_ConvertCodePage(c.word, 932, kCodePageUtf8));
    Harness_TempFolder base("code_page_data_folder");
    const fs::path game = fs::path(base.path()) / "game";
    Writer_GameFolder writer = Writer_GameFolder::Minimal();
    writer.gameDat.strings[0] = "Raw Folder Game";
    if (c.archive) {
      const fs::path loose = fs::path(base.path()) / "loose";
      ASSERT_TRUE(writer.Write(loose.string()));
      Game_ArchiveWriterOptions options;
      options.keyText = CurrentArchiveKeyMaterial().DefaultKeyText();
      fs::create_directories(game);
      ASSERT_TRUE(WriteArchiveFile((game / (c.data + ".orle")).string(),
                                   CollectArchiveFolder((loose / "Data").string(), true, true),
                                   options));
    } else {
      writer.dataFolder = c.data + "/";
      ASSERT_TRUE(writer.Write(game.string()));
    }
    ScopedGlobals globals;
    G().ProgramFolder = game.string() + "/";
    Headless_Start(Headless_Config{});
    const std::vector<std::string> words = {"-f", c.word};
    ASSERT_EQ(StartUp(words), 0) << (Headless_MessageLog().empty() ? ""
                                                                   : Headless_MessageLog().back());
    EXPECT_EQ(G().DataPath, fs::weakly_canonical(game / c.data).string() + "/");
    EXPECT_EQ(G().BasicData.settingStrings[0], "Raw Folder Game");
    Sys_End();
  }
}

}  // namespace
}  // namespace code_page_folder_test
