/*
 * Tests the Game.ini settings in three layers. ParseGameIni and IniAtoi turn text into a
 * Game_IniSettings record, and FormatGameIni writes a record back as fixed template bytes.
 * ReadGameIni and WriteGameIni move settings between the file in the program folder and the
 * globals. The fixture gives each file test a fresh global set and an empty folder of its own, and
 * restarts the headless platform so its message log starts empty. Failed writes must leave the old
 * file as it was and log exactly one message box.
 */
#include "shell/game_ini.h"
#include "harness/file_text.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "game_globals.h"
#include "platform/file_write.h"
#include "platform/headless.h"
#include "support/failing_writes.h"

namespace fs = std::filesystem;

namespace {

// The file is opened in binary mode so the CRLF bytes are kept as given. The stream is a
// temporary, so the file is flushed and closed by the end of the statement.
void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// A fresh program folder with the globals pointing at it.
class GameIniTest : public ::testing::Test {
 protected:
  // Language 0 makes the box texts and the SEandBGM comment come out in the Japanese form unless a
  // test changes it. Restarting the headless platform here is why the message-log checks see only
  // this test's boxes.
  void SetUp() override {
    globals_->UiLanguage = 0;
    Headless_Start(Headless_Config{});
    // The process id and the test name keep parallel runs and separate tests out of each other's
    // folders. remove_all clears anything left there by an earlier run.
    folder_ = fs::path(::testing::TempDir()) /
              ("game_ini_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    globals_->ProgramFolder = folder_.string() + "/";
  }
  void TearDown() override {
    // Owner permissions come back before removal, because a test may leave the folder read-only
    // and remove_all could then not delete its entries.
    fs::permissions(folder_, fs::perms::owner_all);
    fs::remove_all(folder_);
  }
  fs::path Ini() const { return folder_ / "Game.ini"; }

  // Constructed before SetUp runs, so every assignment to globals_ in SetUp and the tests goes to
  // a set of this test's own.
  ScopedGlobals globals_;
  fs::path folder_;
};

// Each case is compared as a whole record, defaults plus the listed changes.
// "Start=\r\nFrameSkip=2" gives Start 0 because atoi skips the line break and stops at the F.
// "Start=\r\n7" gives 7 for the same reason. A value too large for int saturates to 2147483647.
// Lines without a known key are ignored, and the first Start wins over a later one.
TEST(GameIniParse, Lines) {
  struct Case {
    const char* text;
    Game_IniSettings expected;
  };
  // Starts from a default-built record and applies one change, so each expected value differs from
  // the defaults only in the named fields.
  auto with = [](auto change) {
    Game_IniSettings s;
    change(s);
    return s;
  };
  const Case cases[] = {
      {"", Game_IniSettings{}},
      {"Start = 1\r\n", with([](auto& s) { s.Start = 1; })},
      {"WindowModeFlag=0\r\n", with([](auto& s) { s.WindowModeFlag = 0; })},
      {"Proxy=host\r\nProxyPort=8080", with([](auto& s) {
         s.Proxy = "host";
         s.ProxyPort = "8080";
       })},
      {"Proxy=a b\tc\r\n", with([](auto& s) { s.Proxy = "ab\tc"; })},  // spaces go, tabs stay
      {"SEandBGM=3  # 0:SE･BGMなし\r\n", with([](auto& s) { s.SEandBGM = 3; })},
      {"Start=\r\nFrameSkip=2\r\n", with([](auto& s) {  // atoi runs on into the next line
         s.Start = 0;
         s.FrameSkip = 2;
       })},
      {"Start=\r\n7\r\n", with([](auto& s) { s.Start = 7; })},
      {"SoftModeFlag=-1\n", with([](auto& s) { s.SoftModeFlag = -1; })},
      {"junk line\nF12_Reset=0\n===\nDisplay_Number=2x\n\x01\xff\n", with([](auto& s) {
         s.F12_Reset = 0;
         s.Display_Number = 2;
       })},
      {"Start=1\nStart=2\n", with([](auto& s) { s.Start = 1; })},  // the first occurrence
      {"[DEFAULT]\r\r\nProxy=\r\n", Game_IniSettings{}},
      {"Display_Number=99999999999\n", with([](auto& s) { s.Display_Number = 2147483647; })},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseGameIni(c.text), c.expected) << c.text;
}

// Each text is checked against std::atoi: signs, leading whitespace including vertical tab and
// form feed, trailing junk, the int limits, leading zeros, and "1e5", which gives 1. Out-of-range
// texts are checked on their own, because std::atoi does not define a result for them; IniAtoi
// saturates to the limits.
TEST(GameIniParse, AtoiAgreesWithTheCLibrary) {
  const char* texts[] = {"0", "12", "-7",         "+5",          " \t\r\n42x", "--1", "- 1",
                         "",  "x1", "2147483647", "-2147483648", "007",        "1e5", "\v\f3"};
  for (const char* t : texts) EXPECT_EQ(IniAtoi(t), std::atoi(t)) << t;
  EXPECT_EQ(IniAtoi("99999999999999999999"), 2147483647);
  EXPECT_EQ(IniAtoi("-99999999999999999999"), -2147483648);
}

// Every key is written in a fixed order under [DEFAULT] with CRLF endings, including those left at
// their defaults (WindowModeFlag=1, SEandBGM=3, ScreenShotFlag=1 and others). Parsing the output
// gives back the same record in both languages.
TEST(GameIniFormat, ExactBytesOfTheTemplate) {
  ScopedGlobals japanese;
  japanese->UiLanguage = 0;
  Game_IniSettings s;
  s.Start = 1;
  s.SoftModeFlag = -1;
  s.Proxy = "proxy.example";
  s.ProxyPort = "8080";
  s.Display_Number = 2;
  EXPECT_EQ(FormatGameIni(s),
            "[DEFAULT]\r\nStart=1\r\nSoftModeFlag=-1\r\nWindowModeFlag=1\r\n"
            "SEandBGM=3  # 0:SE･BGMなし 1:SEのみ 2:BGMのみ 3:SE+BGMあり\r\nFrameSkip=0\r\n"
            "Proxy=proxy.example\r\nProxyPort=8080\r\nScreenShotFlag=1\r\nF12_Reset=1\r\n"
            "Display_Number=2\r\nOld_DirectX_Use=0\r\nClipBoard_Use=1\r\n"
            "MainText_to_ClipBoard=0\r\nSelectedText_to_ClipBoard_F2=0\r\n");
  EXPECT_EQ(ParseGameIni(FormatGameIni(s)), s);
  japanese->UiLanguage = 1;  // only the comment differs in English
  EXPECT_NE(
      FormatGameIni(s).find("\r\nSEandBGM=3  # 0:No Sound 1:Only SE 2:Only BGM 3:SE+BGM ON\r\n"),
      std::string::npos);
  EXPECT_EQ(ParseGameIni(FormatGameIni(s)), s);
}

// With no file, each output is overwritten by its default (0, 0, 1, 3, 0), not left at 9. The
// Proxy global is emptied though it held "old". GameIniRead is set even though nothing was read.
TEST_F(GameIniTest, MissingFileGivesDefaultsAndMarksTheRead) {
  int start = 9, soft = 9, window = 9, sound = 9, skip = 9;
  globals_->Proxy = "old";
  ReadGameIni(start, soft, window, sound, skip);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(soft, 0);
  EXPECT_EQ(window, 1);
  EXPECT_EQ(sound, 3);
  EXPECT_EQ(skip, 0);
  EXPECT_EQ(globals_->Proxy, "");
  EXPECT_EQ(globals_->ClipBoard_Use, 1);
  EXPECT_TRUE(globals_->GameIniRead);
}

// A Game.ini that only claims to be huge (sparse, no disk) is unreadable: every setting takes
// its default, and nothing is allocated for it.
TEST_F(GameIniTest, AHugeFileGivesTheDefaults) {
  WriteFile(Ini(), "[DEFAULT]\r\nStart=1\r\nWindowModeFlag=0\r\n");
  // 40 << 30 is 40 GiB. The extension is sparse, and the real bytes still say Start=1 and
  // WindowModeFlag=0, yet the expected results are the defaults, so the size alone makes the read
  // give up.
  fs::resize_file(Ini(), int64_t{40} << 30);
  int start = 9, soft = 9, window = 9, sound = 9, skip = 9;
  ReadGameIni(start, soft, window, sound, skip);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(window, 1);
  EXPECT_EQ(sound, 3);
}

TEST_F(GameIniTest, RoundTripThroughTheFile) {
  Game_Globals& g = *globals_;
  g.SoftModeFlag = 1;
  g.WindowModeFlag = 0;
  g.SEandBGM = 2;
  g.Proxy = "host";
  g.ProxyPort = "3128";
  g.ScreenShotFlag = 0;
  g.F12_Reset = 0;
  g.Display_Number = 3;
  g.Old_DirectX_Use = 1;
  g.ClipBoard_Use = 0;
  g.MainText_to_ClipBoard = 1;
  g.SelectedText_to_ClipBoard_F2 = 1;
  // Start and FrameSkip come from the arguments (1 and 2), the rest from the globals. 1 means
  // success, and the temporary file must be gone once the write is in place.
  ASSERT_EQ(WriteGameIni(1, 2), 1);
  EXPECT_FALSE(fs::exists(folder_ / "Game.ini.tmp"));

  // A second set nested over the first leaves the globals at their defaults, so every expected
  // value below can only come from the file.
  ScopedGlobals fresh;
  fresh->ProgramFolder = folder_.string() + "/";
  int start = 0, soft = 0, window = 0, sound = 0, skip = 0;
  ReadGameIni(start, soft, window, sound, skip);
  EXPECT_EQ(start, 1);
  EXPECT_EQ(soft, 1);
  EXPECT_EQ(window, 0);
  EXPECT_EQ(sound, 2);
  EXPECT_EQ(skip, 2);
  EXPECT_EQ(fresh->Proxy, "host");
  EXPECT_EQ(fresh->ProxyPort, "3128");
  EXPECT_EQ(fresh->ScreenShotFlag, 0);
  EXPECT_EQ(fresh->F12_Reset, 0);
  EXPECT_EQ(fresh->Display_Number, 3);
  EXPECT_EQ(fresh->Old_DirectX_Use, 1);
  EXPECT_EQ(fresh->ClipBoard_Use, 0);
  EXPECT_EQ(fresh->MainText_to_ClipBoard, 1);
  EXPECT_EQ(fresh->SelectedText_to_ClipBoard_F2, 1);
}

TEST_F(GameIniTest, SoftModeMinusOneIsTakenFromTheFileOnEveryWrite) {
  // The file holds SoftModeFlag -1 and SEandBGM 0. After the read, the write keeps -1 but writes
  // SEandBGM from the global's 3. A second write still finds -1, so the value survives repeated
  // writes.
  WriteFile(Ini(), "SoftModeFlag = -1\r\nSEandBGM=0\r\n");
  int start, soft, window, sound, skip;
  ReadGameIni(start, soft, window, sound, skip);
  ASSERT_EQ(soft, -1);
  globals_->SoftModeFlag = soft;
  ASSERT_EQ(WriteGameIni(0, 0), 1);
  EXPECT_NE(Harness_ReadFileText(Ini()).find("\r\nSoftModeFlag=-1\r\n"), std::string::npos);
  EXPECT_NE(Harness_ReadFileText(Ini()).find("\r\nSEandBGM=3  #"),
            std::string::npos);  // from the global
  ASSERT_EQ(WriteGameIni(0, 0), 1);
  EXPECT_EQ(ParseGameIni(Harness_ReadFileText(Ini())).SoftModeFlag, -1);
}

TEST_F(GameIniTest, FailedWriteKeepsTheOldFileAndShowsTheBox) {
  // Root ignores folder permissions, so the refused write this case needs would not happen.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  const std::string old = "Start=0\r\nProxy=keep\r\n";
  WriteFile(Ini(), old);
  // Read and execute only: the old file stays readable, but nothing new can be created in the
  // folder.
  fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(WriteGameIni(1, 0), 0);
  fs::permissions(folder_, fs::perms::owner_all);
  EXPECT_EQ(Harness_ReadFileText(Ini()), old);
  ASSERT_EQ(Headless_MessageLog().size(), 1u);
}

// A write the system refuses is told by its cause, as a save and a screenshot are: a disk
// that fills while the file is written, the file-size limit, a folder that may not be
// written. The cause is a third line under the box's own two (the second is no fault but a
// general hint, so it stays); the old file stays whole.
TEST_F(GameIniTest, AWriteTheSystemRefusesIsToldByItsCause) {
  struct Case {
    const char* name;
    std::function<std::shared_ptr<void>(const fs::path& folder)> refuse;
    int language;
    const char* box;
  };
  // Turns on failing writes after a count of 10 and returns an owner of a null pointer. shared_ptr
  // still runs the custom deleter for a null pointer, so dropping the owner turns the failures off
  // with -1.
  const auto diskFull = [](const fs::path&) {
    File_FailWritesAfterForTests(10);
    return std::shared_ptr<void>(nullptr, [](void*) { File_FailWritesAfterForTests(-1); });
  };
  const Case cases[] = {
      {"disk full", diskFull, 0,
       "書き込みエラー: Game.iniに書き込めませんでした。\r\nアクセス権限などをご確認下さい。\r\n"
       "ディスクの空き容量が足りません。"},
      {"file-size limit", [](const fs::path&) { return std::make_shared<FileSizeLimit>(64); }, 0,
       "書き込みエラー: Game.iniに書き込めませんでした。\r\nアクセス権限などをご確認下さい。\r\n"
       "ファイルサイズの上限を超えました。"},
      {"folder not writable",
       [](const fs::path& folder) { return std::make_shared<ReadOnlyFolder>(folder.string()); }, 0,
       "書き込みエラー: Game.iniに書き込めませんでした。\r\nアクセス権限などをご確認下さい。\r\n"
       "書き込みの権限がありません。"},
      {"disk full, in English", diskFull, 1,
       "Writing Error: Could not write to Game.ini.\r\nPlease check the access permissions.\r\n"
       "There is not enough free space on the disk."},
  };
  const std::string old = "Start=0\r\nProxy=keep\r\n";
  WriteFile(Ini(), old);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    globals_->UiLanguage = c.language;
    // Each case restarts the headless platform, so the log holds only that case's box.
    Headless_Start(Headless_Config{});
    {
      // The refusal is destroyed at the block's end, before the file is read back, so the
      // read-back itself is not refused.
      const std::shared_ptr<void> refusal = c.refuse(folder_);
      EXPECT_EQ(WriteGameIni(0, 0), 0);
    }
    EXPECT_EQ(Headless_MessageLog(), std::vector<std::string>{c.box});
    EXPECT_EQ(Harness_ReadFileText(Ini()), old);
  }
}

TEST_F(GameIniTest, AWriteThatCannotRenameLeavesTheOldFileWhole) {
  // A folder in the file's place makes the final rename fail after the data was written.
  fs::create_directories(Ini());
  WriteFile(Ini() / "inside", "x");
  // The data can still be written to the temporary file; only the rename onto a non-empty folder
  // fails. The function then returns 0, removes the temporary file, and logs the box with just its
  // two lines, since no third-line cause applies.
  EXPECT_EQ(WriteGameIni(0, 0), 0);
  EXPECT_TRUE(fs::is_directory(Ini()));
  EXPECT_FALSE(fs::exists(folder_ / "Game.ini.tmp"));
  EXPECT_EQ(
      Headless_MessageLog(),
      std::vector<std::string>{
          "書き込みエラー: Game.iniに書き込めませんでした。\r\nアクセス権限などをご確認下さい。"});
}

}  // namespace
