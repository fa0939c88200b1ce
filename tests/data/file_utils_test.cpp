#include "data/file_utils.h"
#include "harness/file_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "catalogue/catalogue.h"
#include "database_fixture.h"
#include "platform/codepage.h"
#include "platform/headless.h"
#include "support/failing_writes.h"

namespace file_utils_test {

namespace fs = std::filesystem;

namespace {

void Put(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

std::span<const uint8_t> Bytes(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

TEST(EncodeBase64, AgreesWithTheRfc4648Vectors) {
  const std::pair<const char*, const char*> vectors[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (auto [in, out] : vectors) EXPECT_EQ(EncodeBase64(Bytes(in)), out) << in;
  const uint8_t high[] = {0xFF, 0xFE, 0x00};
  EXPECT_EQ(EncodeBase64(high), "//4A");
}

TEST(UrlEncode, KeepsFormSeparatorsAndEncodesEveryOtherByte) {
  EXPECT_EQ(UrlEncode(" &=\xC3\xA9"), "+&=%C3%A9");
  EXPECT_EQ(UrlEncode("aZ09*-._~/?"), "aZ09*-._%7E%2F%3F");
  EXPECT_EQ(UrlEncode(std::string_view("\x00\x7F", 2)), "%00%7F");
}

TEST(IsSafeDataPath, RefusesEveryWayOutOfTheGameFolder) {
  const std::pair<const char*, bool> cases[] = {
      {"Save/SaveData01.sav", true},
      {"Data\\Picture\\a.png", true},
      {"a\\\\b.txt", true},  // a doubled backslash inside passes
      {"..abc", true},       // ".." only at the start, not a step
      {"file.txt", true},
      {"C:\\x.txt", false},
      {"../x", false},
      {"a\\..\\b", false},
      {"a/../../b", false},
      {"./a", false},
      {"a/.\\b", false},
      {"%APPDATA%/x", false},
      {"//server/x", false},
      {"\\\\server", false},
      {"/etc/passwd", false},
      {"\\x", false},
      {"..", false},
      {"a..b", false},  // any ".." from the second character on
  };
  for (auto [path, safe] : cases) EXPECT_EQ(IsSafeDataPath(path), safe) << path;
}

TEST(IsMovieFileName, TakesTheFourKnownExtensionsInAnyCase) {
  const std::pair<const char*, bool> cases[] = {
      {"a.avi", true},   {"op.MP4", true}, {"x.Ogv", true}, {"m.mpg", true}, {".mp4", false},
      {"a.mpeg", false}, {"a.ogg", false}, {"mp4", false},  {"amp4", false}, {"", false},
  };
  for (auto [name, movie] : cases) EXPECT_EQ(IsMovieFileName(name), movie) << name;
}

using FileUtils = DataFolderTest;

TEST_F(FileUtils, AppendErrorLogAddsLinesWithCrLf) {
  EXPECT_TRUE(AppendErrorLog("one"));
  EXPECT_TRUE(AppendErrorLog("\xE3\x81\x82"));
  EXPECT_EQ(Harness_ReadFileText(Root() / "Game_ErrorLog.txt"), "one\r\n\xE3\x81\x82\r\n");
}

TEST_F(FileUtils, AppendErrorLogRecreatesALogItCannotOpen) {
  // A folder in the log's place cannot be opened for appending; it is removed (it is
  // empty) and the log is created afresh.
  fs::create_directory(Root() / "Game_ErrorLog.txt");
  EXPECT_FALSE(AppendErrorLog("line"));
  EXPECT_EQ(Harness_ReadFileText(Root() / "Game_ErrorLog.txt"), "line\r\n");
}

TEST_F(FileUtils, WriteTextFileWritesCrLfAndReportsFailure) {
  fs::path out = Root() / "log.txt";
  EXPECT_TRUE(WriteTextFile("a\nb\r\nc\n", out.string()));
  EXPECT_EQ(Harness_ReadFileText(out), "a\r\nb\r\nc\r\n");
  EXPECT_TRUE(reports.empty());

  const std::string hint = "に書き込めませんでした。\r\nアクセス権限などをご確認下さい。";
  fs::path bad = Root() / "missing" / "x.txt";
  EXPECT_FALSE(WriteTextFile("x", bad.string()));
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].kind, Game_DataReport::Kind::MessageBox);
  EXPECT_EQ(reports[0].caption, "書き込みエラー");
  EXPECT_EQ(reports[0].lines, std::vector<std::string>{bad.string() + hint});

  // A cause the player can act on is named under both lines (a debug log saved on a full
  // disk, a text file a command writes past the file-size limit).
  {
    const FileSizeLimit limit(4);
    EXPECT_FALSE(WriteTextFile("longer than four bytes", out.string()));
  }
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[1].lines, std::vector<std::string>{out.string() + hint +
                                                       "\r\nファイルサイズの上限を超えました。"});
  EXPECT_EQ(Harness_ReadFileText(out), "a\r\nb\r\nc\r\n");
}

TEST_F(FileUtils, MoveFolderContentsMovesFilesAndSubFoldersButNotDotFiles) {
  fs::path src = Root() / "src", dst = Root() / "dst";
  Put(src / "a.txt", "new");
  Put(src / "sub" / "b.png", "png");
  Put(src / ".hidden", "h");
  Put(dst / "a.txt", "old");
  EXPECT_TRUE(MoveFolderContents(src.string(), dst.string()));
  EXPECT_EQ(Harness_ReadFileText(dst / "a.txt"), "new");
  EXPECT_EQ(Harness_ReadFileText(dst / "sub" / "b.png"), "png");
  EXPECT_FALSE(fs::exists(src / "a.txt"));
  EXPECT_FALSE(fs::exists(src / "sub"));
  EXPECT_TRUE(fs::exists(src / ".hidden"));  // passed over, so the source stays
  EXPECT_FALSE(fs::exists(dst / ".hidden"));
}

// Names in code-page-932 bytes, as a zip made on a Japanese system leaves them (表 and ソ end
// in a "\" byte, 木 in 0xD8), move as they are. A folder that cannot be merged (a file stands
// in its place) is named in UTF-8, below the source, and every other entry is still moved.
TEST_F(FileUtils, MoveFolderContentsMovesCodePageNamesAndGoesOnPastWhatItCannotMove) {
  const auto sjis = [](const std::string& utf8) {
    return Char_ConvertCodePage(utf8, kCodePageUtf8, 932);
  };
  fs::path src = Root() / "src", dst = Root() / "dst";
  for (const char* name : {"a.txt", "表示ソ.png", "表/木.png", "表/ソ/z.txt", "木/x.txt"}) {
    Put(src / sjis(name), name);
  }
  Put(dst / sjis("表"), "a file in the folder's place");
  std::vector<std::string> unmoved;
  EXPECT_FALSE(MoveFolderContents(src.string(), dst.string(), &unmoved));
  EXPECT_EQ(unmoved, std::vector<std::string>{"表"});
  for (const char* name : {"a.txt", "表示ソ.png", "木/x.txt"}) {
    EXPECT_EQ(Harness_ReadFileText(dst / sjis(name)), name) << name;
  }
  EXPECT_EQ(Harness_ReadFileText(src / sjis("表/ソ/z.txt")), "表/ソ/z.txt");
  EXPECT_FALSE(fs::exists(src / sjis("木")));
}

TEST_F(FileUtils, MoveFolderContentsRefusesBadArguments) {
  fs::path src = Root() / "src";
  fs::create_directories(src);
  EXPECT_FALSE(MoveFolderContents("", src.string()));
  EXPECT_FALSE(MoveFolderContents((Root() / "none").string(), src.string()));
  EXPECT_FALSE(MoveFolderContents(src.string(), src.string() + "/"));
  // The same folder written in another letter case counts as the target.
  EXPECT_FALSE(MoveFolderContents((Root() / "SRC").string(), src.string()));
  EXPECT_TRUE(MoveFolderContents(src.string(), (Root() / "empty_target").string()));
}

TEST_F(FileUtils, MergeNetDownloadFolderMovesIntoTheDataFolder) {
  fs::path net = Root() / "Data" / "_NetDownloadData";
  Put(net / "Picture" / "new.png", "png");
  Put(net / "BasicData" / "Game.dat", "dat");
  MergeNetDownloadFolder();
  EXPECT_EQ(Harness_ReadFileText(Root() / "Data" / "Picture" / "new.png"), "png");
  EXPECT_EQ(Harness_ReadFileText(Root() / "Data" / "BasicData" / "Game.dat"), "dat");
  EXPECT_FALSE(fs::exists(net));
  MergeNetDownloadFolder();  // nothing left to merge
}

TEST(GetExeFolder, EndsWithASlashAndHoldsTheProgram) {
  std::string folder = GetExeFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  EXPECT_TRUE(fs::is_directory(folder));
  std::u16string wide = GetExeFolderWide();
  EXPECT_EQ(wide.size(), folder.size());  // an ASCII path here
  EXPECT_EQ(wide.back(), u'/');
}

TEST(CopyTextToClipboard, PutsATextOnTheClipboardButNeverAnEmptyOne) {
  Headless_Start(Headless_Config{});
  EXPECT_TRUE(CopyTextToClipboard("\xE9\xAD\x94\xE6\xB3\x95 text"));
  EXPECT_EQ(Headless_Clipboard(), "\xE9\xAD\x94\xE6\xB3\x95 text");
  EXPECT_FALSE(CopyTextToClipboard(""));
  EXPECT_EQ(Headless_Clipboard(), "\xE9\xAD\x94\xE6\xB3\x95 text");  // the earlier text stays
}

}  // namespace

}  // namespace file_utils_test
