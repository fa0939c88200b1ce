// Game folders unpacked from a zip made on a Japanese system, names left in code-page-932
// bytes: a "\" byte in the program folder's name (the second byte of ソ, 表, 十...) separates
// nothing, while a "\" of game data still does; and a name that game data gives in UTF-8 is
// found under its code-page bytes when it is not there as such, never through a link out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/file.h"
#include "platform/file_guard.h"
#include "platform/file_move.h"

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
  // Stamps the folders from Data down to the one holding `file` as changed now, at the start
  // of the current second (a time with no fraction may come from a clock of whole seconds,
  // so their listings are read again for every question), or an hour ago (so they are kept).
  void StampFolders(const fs::path& file, bool justChanged) {
    struct timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_nsec = 0;
    if (!justChanged) times[0].tv_sec -= 3600;
    times[1] = times[0];
    const fs::path data = fs::path(root_) / "Data";
    for (fs::path folder = file.parent_path(); folder.string().size() >= data.string().size();
         folder = folder.parent_path()) {
      ASSERT_EQ(utimensat(AT_FDCWD, folder.c_str(), times, 0), 0) << folder;
    }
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
  const std::string splitRoot = (base_ / "\x8f/arc_\x95/\x8e\xa6\x83/Data/x").string();
  EXPECT_EQ(File_GetFullPath(root_ + "/Data\\x"), splitRoot);
  const std::vector<std::string> named{root_};
  File_SetDiskNamedFolders(named);
  EXPECT_EQ(File_GetFullPath(root_ + "/Data\\x"), root_ + "/Data/x");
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
      {"Picture/한.png", "Picture/한.png", 949, true},       // the game's own code page
      {"Picture/한.png", "Picture/한.png", 932, false},      // a character 932 lacks
      {"Picture/표.png", "Picture/표.png", 949, true},       // C7 A5 is UTF-8 too (U+01E5)
      {"Picture/표.png", "Picture/표.png", 932, false},      // 932 gives "?.png" for it
      {"표/그림.png", "표/그림.png", 949, true},             // a folder so stored
      {"Picture/café.png", "PICTURE/CAFé.png", 1252, true},  // a one-byte code page
  };
  for (const StoredName& c : cases) {
    const std::string stored = Char_ConvertCodePage(c.stored, kCodePageUtf8, c.codePage);
    Write("Data/" + stored, c.stored);
    File_SetNameCodePage(c.codePage);
    // Asked while the folders are read for every question, and again with their listings kept.
    for (bool justChanged : {true, false}) {
      SCOPED_TRACE(std::string(c.asked) + (justChanged ? ", just changed" : ", kept"));
      StampFolders(fs::path(root_) / "Data" / stored, justChanged);
      std::vector<uint8_t> bytes;
      EXPECT_EQ(File_ReadAll(std::string("Data/") + c.asked, bytes, 100), c.found);
      if (c.found) {
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.stored);
        EXPECT_EQ(File_NativePath(std::string("Data/") + c.asked), root_ + "/Data/" + stored);
      }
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

// The names of a search or a listing, in order.
std::vector<std::string> Found(const std::string& pattern) {
  std::vector<std::string> names;
  File_FindInfo info;
  const int32_t search = File_FindFirst(pattern, info);
  if (search < 0) return names;
  do names.push_back(info.name);
  while (File_FindNext(search, info) == 0);
  File_FindClose(search);
  return names;
}

std::vector<std::string> Listed(const std::string& folder) {
  std::vector<std::string> names;
  EXPECT_TRUE(File_ListPlainFolder(folder, names)) << folder;
  return names;
}

// The native paths of a listing, as the disk names each entry.
std::vector<std::string> ListedNative(const std::string& folder) {
  std::vector<std::string> names;
  std::vector<std::string> native;
  EXPECT_TRUE(File_ListPlainFolder(folder, names, &native)) << folder;
  EXPECT_EQ(native.size(), names.size());
  return native;
}

// Searches and listings give every name in UTF-8, decoded from the code page where the disk
// holds its bytes (表 95 5C, ソ 83 5C, 木 96 D8), so that a "\" byte splits nothing and each
// name leads back to its file.
TEST_F(FileCodePageNamesTest, SearchesAndListingsGiveNamesInTheGameForm) {
  Write("Data/Picture/" + Sjis("表示.png"), "1");
  Write("Data/Picture/" + Sjis("木.png"), "2");
  Write("Data/Picture/a.png", "3");
  Write("Data/" + Sjis("画像ソ") + "/" + Sjis("剣.png"), "4");
  const std::vector<std::string> pictures{"a.png", "木.png", "表示.png"};
  EXPECT_EQ(Found("Data/Picture/*.png"), pictures);
  EXPECT_EQ(Listed("Data/Picture"), pictures);
  const std::string folder = root_ + "/Data/Picture/";
  EXPECT_EQ(ListedNative("Data/Picture"),
            (std::vector<std::string>{folder + "a.png", folder + Sjis("木.png"),
                                      folder + Sjis("表示.png")}));
  EXPECT_EQ(Found("Data/Picture/?.png"), (std::vector<std::string>{"a.png", "木.png"}));
  EXPECT_EQ(Found("Data/Picture/表示.PNG"), std::vector<std::string>{"表示.png"});
  EXPECT_EQ(Found("Data/Picture/木.png"), std::vector<std::string>{"木.png"});
  EXPECT_EQ(Found("Data/画像ソ/*"), (std::vector<std::string>{".", "..", "剣.png"}));
  EXPECT_EQ(Listed("Data"), (std::vector<std::string>{"BasicData", "Picture", "画像ソ"}));
  for (const std::string& name : pictures) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(File_ReadAll("Data/Picture/" + name, bytes, 10)) << name;
  }
  // Another code page decodes the same bytes otherwise (C7 D1: ﾇﾑ in 932, 한 in 949): a
  // listing kept of a quiet folder is read again.
  const std::string korean = "Data/Korean/" + Char_ConvertCodePage("한.png", kCodePageUtf8, 949);
  Write(korean, "5");
  StampFolders(fs::path(root_) / korean, false);
  EXPECT_EQ(Found("Data/Korean/*.png"), std::vector<std::string>{"ﾇﾑ.png"});
  File_SetNameCodePage(949);
  EXPECT_EQ(Found("Data/Korean/*.png"), std::vector<std::string>{"한.png"});
}

// Code-page bytes that read as UTF-8 too (ﾃｨ is C3 A8, è in UTF-8; ﾌｧﾌｧ two combining
// cedillas): a search or an open finds the file under either reading, and the listing gives
// the one the game knows it by: its code-page reading where the UTF-8 one holds a character
// the game's code page has not. A UTF-8 name of that code page (ア) keeps its own, and a
// reading that another name has first (ﾃｩ) is that name's.
TEST_F(FileCodePageNamesTest, ANameThatReadsTwiceIsFoundUnderBoth) {
  struct Stored {
    std::string onDisk;
    std::string listed;
    std::vector<std::string> alsoFoundAs;  // beside its bytes as UTF-8
  };
  const std::vector<Stored> stored = {
      {Sjis("ﾌｧﾌｧ.png"), "ﾌｧﾌｧ.png", {"ﾌｧﾌｧ.png", "ﾌｧﾌｧ.PNG"}},
      {Sjis("ﾃｨ.png"), "ﾃｨ.png", {"ﾃｨ.png"}},
      {"ア.png", "ア.png", {"繧｢.png"}},  // E3 82 A2: 繧 and ｢ in code page 932
      {Sjis("ﾃｩ.png"), "é.png", {}},
      {"ﾃｩ.png", "ﾃｩ.png", {}},
  };
  for (const Stored& s : stored) Write("Data/Picture/" + s.onDisk, s.listed);
  const std::vector<std::string> listed = {"é.png", "ア.png", "ﾃｨ.png", "ﾃｩ.png", "ﾌｧﾌｧ.png"};
  // Asked while the folder is read for every question, and again with its listing kept.
  for (bool justChanged : {true, false}) {
    SCOPED_TRACE(justChanged ? "just changed" : "kept");
    StampFolders(fs::path(root_) / "Data/Picture/a.png", justChanged);
    EXPECT_EQ(Listed("Data/Picture"), listed);
    EXPECT_EQ(Found("Data/Picture/*.png"), listed);
    for (const Stored& s : stored) {
      std::vector<std::string> readings = s.alsoFoundAs;
      readings.push_back(s.onDisk);
      for (const std::string& reading : readings) {
        SCOPED_TRACE(reading);
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(File_ReadAll("Data/Picture/" + reading, bytes, 100));
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), s.listed);
        EXPECT_EQ(Found("Data/Picture/" + reading), std::vector<std::string>{s.listed});
      }
    }
    EXPECT_EQ(Found("Data/Picture/ﾌ*"), std::vector<std::string>{"ﾌｧﾌｧ.png"});
    EXPECT_EQ(Found("Data/Picture/ﾃ?.png"), (std::vector<std::string>{"ﾃｨ.png", "ﾃｩ.png"}));
    EXPECT_EQ(Found("Data/Picture/è*"), std::vector<std::string>{"ﾃｨ.png"});
  }
  // A folder so named is found under its code-page reading too.
  Write("Data/" + Sjis("ﾃｨ") + "/in.txt", "in");
  EXPECT_EQ(Found("Data/ﾃｨ/*.txt"), std::vector<std::string>{"in.txt"});
  EXPECT_EQ(Listed("Data"), (std::vector<std::string>{"BasicData", "Picture", "ﾃｨ"}));
}

// The bytes code page 932 leaves undefined name files of their own: each is listed under its
// own name and read by it alone, where all five read as U+FFFD and one name read another's.
TEST_F(FileCodePageNamesTest, UndefinedBytesNameFilesOfTheirOwn) {
  const std::vector<std::pair<std::string, std::string>> stored = {
      {"\x80.png", "\u0080.png"}, {"\xA0.png", "\uF8F0.png"}, {"\xFF.png", "\uF8F3.png"}};
  std::vector<std::string> listed;
  for (const auto& [onDisk, name] : stored) {
    Write("Data/Picture/" + onDisk, name);
    listed.push_back(name);
  }
  EXPECT_EQ(Listed("Data/Picture"), listed);
  for (const auto& [onDisk, name] : stored) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(File_ReadAll("Data/Picture/" + name, bytes, 100)) << name;
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), name);
  }
  fs::remove(fs::path(root_) / "Data/Picture/\x80.png");
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(File_ReadAll("Data/Picture/\u0080.png", bytes, 100));
  EXPECT_FALSE(File_ReadAll("Data/Picture/\uFFFD.png", bytes, 100));
}

// A patch unpacked with a tool that converts names, over a game unpacked without: 表 stands
// on disk in UTF-8 and in code-page bytes. A file in either is found, the UTF-8 folder's
// first, and a search sees what a lookup would find.
TEST_F(FileCodePageNamesTest, TwinFoldersAnswerFromEither) {
  Write("Data/表/a.txt", "utf-8 a");
  Write("Data/表/c.txt", "utf-8 c");
  Write("Data/" + Sjis("表") + "/b.txt", "932 b");
  Write("Data/" + Sjis("表") + "/C.TXT", "932 c");
  Write("Data/" + Sjis("表") + "/" + Sjis("木") + "/d.txt", "932 d");
  for (const auto& [name, text] :
       std::vector<std::pair<std::string, std::string>>{{"Data/表/a.txt", "utf-8 a"},
                                                        {"Data/表/b.txt", "932 b"},
                                                        {"Data/表/c.txt", "utf-8 c"},
                                                        {"Data/表/木/d.txt", "932 d"}}) {
    SCOPED_TRACE(name);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(File_ReadAll(name, bytes, 100));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), text);
  }
  EXPECT_EQ(Found("Data/表/*.txt"), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
  EXPECT_EQ(Listed("Data/表"), (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "木"}));
  // Each from the twin that holds it, as a lookup finds it.
  const std::string utf8 = root_ + "/Data/表/";
  const std::string raw = root_ + "/Data/" + Sjis("表") + "/";
  EXPECT_EQ(ListedNative("Data/表"), (std::vector<std::string>{utf8 + "a.txt", raw + "b.txt",
                                                               utf8 + "c.txt", raw + Sjis("木")}));
  EXPECT_EQ(Found("Data/表/木/d.txt"), std::vector<std::string>{"d.txt"});
  // A new file goes where most of its path stands.
  EXPECT_EQ(File_NativePath("Data/表/new.txt"), root_ + "/Data/表/new.txt");
  EXPECT_EQ(File_NativePath("Data/表/木/new.txt"),
            root_ + "/Data/" + Sjis("表") + "/" + Sjis("木") + "/new.txt");
}

// What the merge of one folder into another could not move is named as the game sees it,
// decoded from the layer's name code page.
TEST_F(FileCodePageNamesTest, AMoveNamesWhatItCouldNotMoveInTheGameForm) {
  Write("Data/from/" + Sjis("表/ソ木.txt"), "blocked");
  Write("Data/from/" + Sjis("表示.png"), "moved");
  fs::create_directories(root_ + "/Data/to/" + Sjis("表/ソ木.txt") + "/inner");
  std::vector<std::string> unmoved;
  ASSERT_TRUE(File_MoveFolderContents("Data/from", "Data/to", unmoved));
  EXPECT_EQ(unmoved, std::vector<std::string>{"表/ソ木.txt"});
  EXPECT_TRUE(fs::exists(root_ + "/Data/to/" + Sjis("表示.png")));
  fs::remove_all(root_ + "/Data/to/" + Sjis("表"));
  const std::string korean = Char_ConvertCodePage("한.txt", kCodePageUtf8, 949);
  Write("Data/from/" + korean, "blocked");
  fs::create_directories(root_ + "/Data/to/" + korean + "/inner");
  File_SetNameCodePage(949);
  ASSERT_TRUE(File_MoveFolderContents("Data/from", "Data/to", unmoved));
  EXPECT_EQ(unmoved, std::vector<std::string>{"한.txt"});
}

// The code-page twin of a folder that links out of the game folder is neither searched nor read.
TEST_F(FileCodePageNamesTest, ATwinThatLinksOutIsNeitherSearchedNorRead) {
  const fs::path outside = base_ / "outside";
  fs::create_directories(outside);
  std::ofstream(outside / "secret.txt", std::ios::binary) << "secret";
  Write("Data/表/inside.txt", "inside");
  fs::create_directory_symlink(outside, fs::path(root_) / "Data" / Sjis("表"));
  const std::vector<std::string> folders{root_ + "/"};
  File_SetGameFolders(folders);
  EXPECT_EQ(Found("Data/表/*.txt"), std::vector<std::string>{"inside.txt"});
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(File_ReadAll("Data/表/secret.txt", bytes, 100));
  EXPECT_EQ(Found("Data/表/secret.txt"), std::vector<std::string>{});
  EXPECT_TRUE(File_ReadAll("Data/表/inside.txt", bytes, 100));
}

}  // namespace
}  // namespace file_code_page_names_test
