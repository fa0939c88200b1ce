// The file layer over a temporary folder: case-insensitive lookup, "\" paths, the program
// folder, reads and seeks at the edges, sorted wildcard searches, and an archive provider.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <strings.h>
#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/file_archive.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh folder under the system temp folder, named by process id and test name,
// so parallel runs and tests do not share files. The sizes written in SetUp (Game.dat 10 bytes,
// b.png 2, A.PNG 1, readme.txt 0) are the numbers the tests below check.
class FileLayerTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ =
        fs::temp_directory_path() / ("file_layer_" + std::to_string(::getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything left by an earlier run that ended before TearDown.
    fs::remove_all(root_);
    fs::create_directories(root_ / "Data" / "BasicData");
    fs::create_directories(root_ / "Data" / "Picture");
    Write("Data/BasicData/Game.dat", "0123456789");
    Write("Data/Picture/b.png", "bb");
    Write("Data/Picture/A.PNG", "a");
    Write("Data/Picture/c.Png.bak", "c");
    Write("Data/Picture/readme.txt", "");
    // The current folder is saved before File_SetProgramFolder because the tests rely on it
    // becoming root_ (FullPathAndCurrentFolder checks that), and TearDown puts it back.
    saved_ = File_GetCurrentDir();
    ASSERT_TRUE(File_SetProgramFolder(root_.string()));
  }
  void TearDown() override {
    // Cleared first, so a FakeArchive living on a test's stack is not left registered when an
    // ASSERT returns from that test early.
    File_SetArchiveProvider(nullptr);
    File_SetCurrentDir(saved_);
    fs::remove_all(root_);
  }
  void Write(const std::string& rel, const std::string& bytes) {
    std::ofstream(root_ / rel, std::ios::binary) << bytes;
  }
  // Collects every match of a search, with "/" added to folder names; a first result of -1 means
  // nothing matched, and File_FindNext gives 0 while it yields another entry.
  std::vector<std::string> FindAll(const std::string& pattern) {
    std::vector<std::string> names;
    File_FindInfo info;
    int32_t h = File_FindFirst(pattern, info);
    if (h == -1) return names;
    do names.push_back(info.name + (info.isDirectory ? "/" : ""));
    while (File_FindNext(h, info) == 0);
    EXPECT_EQ(File_FindClose(h), 0);
    return names;
  }

  fs::path root_;
  std::string saved_;
};

TEST_F(FileLayerTest, PathsMatchRealFoldersWithoutRegardToCase) {
  for (const char* path : {"Data/BasicData/Game.dat", "data\\basicdata\\GAME.DAT",
                           "DATA/./BasicData/../BasicData/game.dat"}) {
    SCOPED_TRACE(path);
    // The exact name, a "\" path in other case, and a path with "." and ".." segments all reach
    // the same 10-byte file.
    EXPECT_EQ(File_GetSize(path), 10);
  }
  EXPECT_EQ(File_GetSize((root_ / "DATA/BASICDATA/GAME.DAT").string()), 10);
  EXPECT_EQ(File_GetSize("Data/BasicData/Missing.dat"), -1);
  // A folder is not a file, so its size is -1.
  EXPECT_EQ(File_GetSize("Data/BasicData"), -1);  // a folder is no file
  // Folders that exist take their on-disk case (Data/Picture); a last name not on disk is kept as
  // written.
  EXPECT_EQ(File_NativePath("data/picture/NEW.txt"), (root_ / "Data/Picture/NEW.txt").string());

  // A listing made before a file appears must not hide it.
  EXPECT_EQ(File_GetSize("Data/Picture/late.PNG"), -1);
  Write("Data/Picture/Late.png", "123");
  EXPECT_EQ(File_GetSize("Data/Picture/late.PNG"), 3);
}

TEST_F(FileLayerTest, FullPathAndCurrentFolder) {
  // A relative path is joined onto the current folder (root_) with "\" turned into "/"; ".." and
  // "//" are folded by name alone, and ".." at "/" stays "/".
  EXPECT_EQ(File_GetFullPath("Data\\BasicData\\x.dat"), (root_ / "Data/BasicData/x.dat").string());
  EXPECT_EQ(File_GetFullPath("/a/b/../c//d"), "/a/c/d");
  EXPECT_EQ(File_GetFullPath("/.."), "/");
  EXPECT_EQ(File_GetCurrentDir(), root_.string() + "/");
  // Four chars cannot hold the path; length + 2 leaves room for the trailing "/" and the
  // terminator.
  char small[4];
  EXPECT_FALSE(File_GetCurrentDir(std::span<char>(small)));
  std::vector<char> big(root_.string().size() + 2);
  ASSERT_TRUE(File_GetCurrentDir(std::span<char>(big)));
  EXPECT_EQ(std::string(big.data()), root_.string() + "/");

  EXPECT_FALSE(File_SetCurrentDir("no_such_folder"));
  // After this, relative names resolve from root_/Data.
  ASSERT_TRUE(File_SetCurrentDir("data"));  // relative, case-insensitive
  EXPECT_EQ(File_GetCurrentDir(), (root_ / "Data").string() + "/");
  EXPECT_EQ(File_GetSize("BasicData/Game.dat"), 10);
}

TEST_F(FileLayerTest, ReadSeekAndEndOfFile) {
  // Open gives a handle above 0, or 0 on failure.
  int32_t h = File_OpenRead("Data/BasicData/Game.dat");
  ASSERT_GT(h, 0);
  EXPECT_EQ(File_IsArchived(h), 0);
  EXPECT_EQ(File_IsIdle(h), 1);
  char buf[16] = {};
  EXPECT_EQ(File_Read(buf, 4, h), 4);
  EXPECT_EQ(std::string(buf, 4), "0123");
  EXPECT_EQ(File_Eof(h), 0);
  // Origin 1 is the current position: 4 - 2 = 2. Seek gives 0 on success, not the new position.
  EXPECT_EQ(File_Seek(h, -2, 1), 0);
  EXPECT_EQ(File_Tell(h), 2);
  EXPECT_EQ(File_Seek(h, 100, 0), 0);  // clamped to the size
  EXPECT_EQ(File_Tell(h), 10);
  // At the end a read gives 0 bytes, and only then does File_Eof report -1.
  EXPECT_EQ(File_Read(buf, 1, h), 0);
  EXPECT_EQ(File_Eof(h), -1);
  // Origin 2 is the end: 10 - 100 is clamped to 0.
  EXPECT_EQ(File_Seek(h, -100, 2), 0);  // clamped to 0, end flag cleared
  EXPECT_EQ(File_Tell(h), 0);
  EXPECT_EQ(File_Eof(h), 0);
  EXPECT_EQ(File_Read(buf, 16, h), 10);
  // Origin 3 is none of start, current or end, so the seek fails.
  EXPECT_EQ(File_Seek(h, 0, 3), -1);
  EXPECT_EQ(File_Close(h), 0);

  // A closed handle is dead for good, and the next handle is a new number.
  EXPECT_EQ(File_Close(h), -1);
  EXPECT_EQ(File_Read(buf, 1, h), -1);
  EXPECT_EQ(File_Tell(h), -1);
  EXPECT_EQ(File_IsArchived(h), -1);
  // Handle numbers are not reused, so a stale handle can never reach a later file.
  int32_t h2 = File_OpenRead("Data/BasicData/Game.dat");
  EXPECT_GT(h2, h);
  File_Close(h2);
  EXPECT_EQ(File_OpenRead("Data/none"), 0);
  EXPECT_EQ(File_OpenRead(""), 0);

  std::vector<uint8_t> all;
  ASSERT_TRUE(File_ReadAll("DATA/basicdata/game.dat", all, 1 << 20));
  EXPECT_EQ(all.size(), 10u);
  EXPECT_FALSE(File_ReadAll("Data/none", all, 1 << 20));
  // A failed whole read leaves the vector empty, though it held 10 bytes before.
  EXPECT_TRUE(all.empty());
}

TEST_F(FileLayerTest, WildcardSearchIsSortedAndCaseInsensitive) {
  // "c.Png.bak" is left out because the pattern must match the whole name, not a prefix.
  EXPECT_EQ(FindAll("data/PICTURE/*.png"), (std::vector<std::string>{"A.PNG", "b.png"}));
  EXPECT_EQ(FindAll("Data\\Picture\\*"),
            (std::vector<std::string>{"./", "../", "A.PNG", "b.png", "c.Png.bak", "readme.txt"}));
  EXPECT_EQ(FindAll("Data/Picture/?.pNg"), (std::vector<std::string>{"A.PNG", "b.png"}));
  // The six are ".", "..", and the four files.
  EXPECT_EQ(FindAll("Data/Picture/*.*").size(), 6u);
  EXPECT_EQ(FindAll("Data/*"), (std::vector<std::string>{"./", "../", "BasicData/", "Picture/"}));
  EXPECT_EQ(FindAll("data/basicdata/GAME.DAT"), (std::vector<std::string>{"Game.dat"}));
  EXPECT_TRUE(FindAll("Data/Picture/*.jpg").empty());
  EXPECT_TRUE(FindAll("Data/Nowhere/*").empty());
  // A trailing "/" leaves an empty pattern, which matches no name.
  EXPECT_TRUE(FindAll("Data/Picture/").empty());

  File_FindInfo info;
  int32_t h = File_FindFirst("Data/BasicData/Game.dat", info);
  ASSERT_NE(h, -1);
  EXPECT_EQ(info.size, 10);
  EXPECT_FALSE(info.isDirectory);
  // The files were written when SetUp ran, so both dates are recent.
  EXPECT_GE(info.lastWrite.year, 2020);
  EXPECT_GE(info.creation.year, 2020);
  EXPECT_EQ(File_FindNext(h, info), -1);
  EXPECT_EQ(File_FindClose(h), 0);
  // Closing twice, or stepping a closed search, fails with -1.
  EXPECT_EQ(File_FindClose(h), -1);
  EXPECT_EQ(File_FindNext(h, info), -1);
}

// A file that only claims a size (a sparse one costs no disk) is refused from its size before
// anything is allocated; a named pipe or a device is no file to read and never blocks.
TEST_F(FileLayerTest, WholeReadsHoldToTheirLimitAndOpenOnlyRegularFiles) {
  const fs::path sparse = root_ / "Data" / "Picture" / "huge.png";
  std::ofstream(sparse, std::ios::binary) << "\x89PNG";
  // 40 << 30 bytes is 40 GiB claimed, few written; the vector starts non-empty to show a refusal
  // clears it.
  fs::resize_file(sparse, int64_t{40} << 30);
  std::vector<uint8_t> bytes{1};
  EXPECT_EQ(File_ReadWhole("Data/Picture/huge.png", 1 << 20, bytes), File_ReadResult::TooLarge);
  EXPECT_TRUE(bytes.empty());
  const int32_t file = File_OpenRead("Data/Picture/huge.png");
  ASSERT_GT(file, 0);
  EXPECT_EQ(File_ReadWholeOpen(file, 1 << 20, bytes), File_ReadResult::TooLarge);
  File_Close(file);
  // The limit is inclusive: 2 bytes fit a limit of 2, not of 1.
  EXPECT_EQ(File_ReadWhole("Data/Picture/b.png", 2, bytes), File_ReadResult::Read);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{'b', 'b'}));
  EXPECT_EQ(File_ReadWhole("Data/Picture/b.png", 1, bytes), File_ReadResult::TooLarge);
  EXPECT_EQ(File_ReadWhole("Data/Picture/none.png", 1, bytes), File_ReadResult::Unreadable);

  ASSERT_EQ(mkfifo((root_ / "Data" / "Picture" / "pipe.png").c_str(), 0600), 0);
  EXPECT_EQ(File_OpenRead("Data/Picture/pipe.png"), 0);
  EXPECT_EQ(File_GetSize("Data/Picture/pipe.png"), -1);
  EXPECT_EQ(File_ReadWhole("Data/Picture/pipe.png", 1 << 20, bytes), File_ReadResult::Unreadable);
  // A character device is refused like the pipe.
  EXPECT_EQ(File_OpenRead("/dev/zero"), 0);
}

// A whole read that may give way asks between the few megabytes it reads at a time: let go on,
// it reads the file whole; told to, it ends there, keeping nothing.
TEST_F(FileLayerTest, AWholeReadGivesWayWhenAsked) {
  // 9 MiB of data against a 16 MiB limit, so the read needs several chunks and the callback is
  // asked between them.
  Write("Data/song.mid", std::string(size_t{9} << 20, 'x'));
  const int32_t file = File_OpenRead("Data/song.mid");
  ASSERT_GT(file, 0);
  int asked = 0;
  std::vector<uint8_t> bytes;
  // Returning false means "do not give way".
  const auto goOn = [&] {
    ++asked;
    return false;
  };
  EXPECT_EQ(File_ReadWholeOpen(file, 16 << 20, bytes, goOn), File_ReadResult::Read);
  EXPECT_EQ(bytes, std::vector<uint8_t>(size_t{9} << 20, 'x'));
  EXPECT_GT(asked, 0);
  asked = 0;
  const auto stop = [&] {
    ++asked;
    return true;
  };
  EXPECT_EQ(File_ReadWholeOpen(file, 16 << 20, bytes, stop), File_ReadResult::Unreadable);
  EXPECT_TRUE(bytes.empty());
  // Asked exactly once: the read ends at the first question answered true.
  EXPECT_EQ(asked, 1);
  File_Close(file);
}

TEST(FileWildcard, Table) {
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  } cases[] = {
      {"A.PNG", "*.png", true},
      {"A.B.PNG", "*.PNG", true},
      {"a.png", "A.PN?", true},
      {"a.pn", "a.pn?", false},
      {"abc", "a*c", true},
      {"abc", "a*b", false},
      {"", "*", true},
      {"noext", "*.*", true},
      {"ab", "?", false},
      {"画像.png", "??.png", true},
      {"\x96\xd8.orle", "*.orle", true},  // bytes that are no UTF-8 step one at a time
      {"\x96\xd8.orle", "??.orle", true},
      {"x", "", false},
      {"aXbXc", "*X*X*", true},
      {"mississippi", "*sip*", true},
      {"abc", "abc*", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(File_MatchWildcard(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
  }
}

TEST(FileDate, LocalDateOfUnixSeconds) {
  // The test expects that Windows time to convert to Unix second 0, since the result is compared
  // with 86400 * 366 seconds alone; comparing with localtime_r makes the check hold in any time
  // zone.
  File_Date d = File_TimeToLocalDate(File_WindowsTimeToUnix(116444736000000000ULL) + 86400 * 366);
  time_t t = 86400 * 366;
  struct tm tmv;
  localtime_r(&t, &tmv);
  // Year is full, month counts from 1, and dayOfWeek uses tm_wday's numbering.
  EXPECT_EQ(d.year, tmv.tm_year + 1900);
  EXPECT_EQ(d.month, tmv.tm_mon + 1);
  EXPECT_EQ(d.day, tmv.tm_mday);
  EXPECT_EQ(d.dayOfWeek, tmv.tm_wday);
}

// An archive that holds one file, "<folder>/Data/Inside.txt", and lists it.
class FakeArchive final : public File_ArchiveProvider {
 public:
  // A stream over the three bytes "ARC".
  class Stream final : public File_Stream {
   public:
    int64_t Read(void* buffer, int64_t size) override {
      // Reads at most what is left of the 3 bytes; a read that gets 0 bytes sets the end flag.
      int64_t n = std::min<int64_t>(size, 3 - pos_);
      std::memcpy(buffer, &"ARC"[pos_], static_cast<size_t>(n));
      pos_ += n;
      atEnd_ = n == 0;
      return n;
    }
    int64_t Seek(int64_t offset, int origin) override {
      // Origin 2 counts from 3, origin 1 from pos_, any other from 0; the result is clamped to
      // 0..3 and the new position returned.
      pos_ = std::clamp<int64_t>((origin == 2 ? 3 : origin == 1 ? pos_ : 0) + offset, 0, 3);
      atEnd_ = false;
      return pos_;
    }
    int64_t Tell() const override { return pos_; }
    bool AtEnd() const override { return atEnd_; }
    bool IsArchived() const override { return true; }

   private:
    int64_t pos_ = 0;
    bool atEnd_ = false;
  };
  explicit FakeArchive(std::string folder) : folder_(std::move(folder)) {}
  bool PlainFirst() const override { return plainFirst; }
  // Records every path asked; it matches only its two paths, ignoring case, and gives nullptr for
  // all else so the plain layer is tried.
  std::unique_ptr<File_Stream> Open(std::string_view fullPath) override {
    seen.emplace_back(fullPath);
    std::string path(fullPath);
    if (strcasecmp(path.c_str(), (folder_ + "/Data/Inside.txt").c_str()) == 0 ||
        strcasecmp(path.c_str(), (folder_ + "/Data/BasicData/Game.dat").c_str()) == 0) {
      return std::make_unique<Stream>();
    }
    return nullptr;
  }
  File_ArchiveFind FindFirst(std::string_view fullPattern, File_FindInfo& first,
                             std::unique_ptr<File_Search>& search) override {
    // The 6 is the length of "/Data/"; this prefix test is case-sensitive, so patterns for other
    // folders get NoArchive and fall to the plain search.
    if (fullPattern.substr(0, folder_.size() + 6) != folder_ + "/Data/") {
      return File_ArchiveFind::NoArchive;
    }
    // NoMatch refuses the search outright, with no plain fallback.
    if (!File_MatchWildcard("Inside.txt", fullPattern.substr(folder_.size() + 6))) {
      return File_ArchiveFind::NoMatch;
    }
    first.name = "Inside.txt";
    first.size = 3;
    return File_ArchiveFind::Found;  // search left empty: nothing more matches
  }
  bool plainFirst = false;
  std::vector<std::string> seen;

 private:
  std::string folder_;
};

TEST_F(FileLayerTest, ArchiveProviderIsAskedInItsOrder) {
  FakeArchive archive(root_.string());
  File_SetArchiveProvider(&archive);

  int32_t h = File_OpenRead("data\\Inside.txt");
  ASSERT_GT(h, 0);
  // Read 8 gets the 3 archive bytes, then 0, which sets the end.
  EXPECT_EQ(File_IsArchived(h), 1);
  char buf[8];
  EXPECT_EQ(File_Read(buf, 8, h), 3);
  EXPECT_EQ(File_Read(buf, 8, h), 0);
  EXPECT_EQ(File_Eof(h), -1);
  File_Close(h);
  // The provider sees the full path with "/" and the caller's case.
  EXPECT_EQ(archive.seen.back(), root_.string() + "/data/Inside.txt");

  // Archives first: the archive's Game.dat (3 bytes) hides the plain one (10 bytes).
  EXPECT_EQ(File_GetSize("Data/BasicData/Game.dat"), 3);
  archive.plainFirst = true;
  EXPECT_EQ(File_GetSize("Data/BasicData/Game.dat"), 10);
  // A file only on disk still opens through the plain layer.
  EXPECT_EQ(File_GetSize("Data/Picture/b.png"), 2);

  // Searches: found in the archive, refused by it (no plain fallback), or not its folder.
  EXPECT_EQ(FindAll("Data/*.txt"), (std::vector<std::string>{"Inside.txt"}));
  // "Picture*" is inside the archive's folder but does not match Inside.txt, so the search is
  // refused even though the plain folder holds Picture.
  EXPECT_TRUE(FindAll("Data/Picture*").empty());
  // This pattern lies outside "<folder>/Data/", so the plain search runs and finds nothing.
  EXPECT_EQ(FindAll("*.none").size(), 0u);

  File_SetArchiveProvider(nullptr);
  // Inside.txt exists only in the archive, so without the provider it cannot be opened.
  EXPECT_EQ(File_OpenRead("Data/Inside.txt"), 0);
  EXPECT_EQ(File_GetSize("Data/BasicData/Game.dat"), 10);
}

}  // namespace
