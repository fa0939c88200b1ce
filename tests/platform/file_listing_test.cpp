// Kept folder listings: after every kind of change, by the player or by another program, the
// case-insensitive lookup and the searches answer what a fresh listing of the folder would;
// a quiet folder is listed once however often it is asked.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/file.h"
#include "platform/file_safe.h"
#include "platform/file_write.h"

namespace fs = std::filesystem;

namespace file_listing_test {

std::string Folded(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return s;
}

// What the lookup must give for `name` in `folder`, worked out from a listing made now:
// the exact name when it exists, else the first in byte order of the names that differ only
// in case, else the name as given.
std::string FreshNativePath(const fs::path& folder, const std::string& name) {
  struct stat st;
  if (lstat((folder / name).c_str(), &st) == 0) return (folder / name).string();
  std::vector<std::string> same;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string real = entry.path().filename().string();
    if (Folded(real) == Folded(name)) same.push_back(real);
  }
  std::sort(same.begin(), same.end());
  return (folder / (same.empty() ? name : same.front())).string();
}

// The names of `folder` listed now, in the searches' order.
std::vector<std::string> FreshNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const std::string fa = Folded(a), fb = Folded(b);
    return fa != fb ? fa < fb : a < b;
  });
  return names;
}

// Sets the folder's modification time an hour back, as if nothing had touched it since.
void MakeQuiet(const fs::path& folder) {
  struct timespec times[2];
  clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= 3600;
  times[1] = times[0];
  ASSERT_EQ(utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
}

class FileListingTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ =
        fs::temp_directory_path() / ("file_listing_" + std::to_string(::getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "Data" / "Picture");
    for (const char* name : {"Hero.png", "b.PNG", "tree.Png", "Notes.txt"}) Put(name, "x");
    saved_ = File_GetCurrentDir();
    ASSERT_TRUE(File_SetProgramFolder(root_.string()));
  }
  void TearDown() override {
    File_SetCurrentDir(saved_);
    fs::remove_all(root_);
  }
  fs::path Pictures() const { return root_ / "Data" / "Picture"; }

 public:
  // Another program's write: straight to the disk, the file layer not told.
  void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(Pictures() / name, std::ios::binary) << bytes;
  }

 protected:
  // Every name asked in every case, and the searches, against a fresh listing.
  void ExpectFreshAnswers(const std::vector<std::string>& asked) {
    for (const std::string& name : asked) {
      for (const std::string& form : {name, Folded(name)}) {
        SCOPED_TRACE(form);
        EXPECT_EQ(File_NativePath("data/PICTURE/" + form), FreshNativePath(Pictures(), form));
      }
    }
    std::vector<std::string> listed;
    ASSERT_TRUE(File_ListPlainFolder("Data/Picture", listed));
    EXPECT_EQ(listed, FreshNames(Pictures()));
    // Searches for everything, for a wildcard and for each plain name asked.
    std::vector<std::string> patterns{"*.*", "*.PNG"};
    for (const std::string& name : asked) patterns.push_back(Folded(name));
    for (const std::string& pattern : patterns) {
      SCOPED_TRACE(pattern);
      std::vector<std::string> found;
      File_FindInfo info;
      const int32_t h = File_FindFirst("DATA/picture/" + pattern, info);
      if (h > 0) {
        do found.push_back(info.name);
        while (File_FindNext(h, info) == 0);
        File_FindClose(h);
      }
      std::vector<std::string> expected;
      if (pattern == "*.*") expected = {".", ".."};
      for (const std::string& n : FreshNames(Pictures())) {
        if (File_MatchWildcard(n, pattern)) expected.push_back(n);
      }
      EXPECT_EQ(found, expected);
    }
  }

  fs::path root_;
  std::string saved_;
};

struct Change {
  const char* what;
  std::function<void(FileListingTest&)> make;
  std::vector<std::string> asked;  // names whose answers the change may alter
};

// Each change, made after the folder's listing is kept, in a folder changed just now (the
// listing is never trusted) and in a quiet one (the change itself must be noticed).
TEST_F(FileListingTest, EveryChangeAnswersLikeAFreshListing) {
  const fs::path pictures = Pictures();
  const std::vector<Change> changes = {
      {"our atomic write",
       [](FileListingTest&) { File_WriteAtomic("Data/Picture/New.png", "n"); },
       {"new.png"}},
      {"our replacing write of a name in another case",
       [](FileListingTest&) { File_WriteAtomic("data/picture/HERO.PNG", "h"); },
       {"hero.png"}},
      {"our new empty file",
       [](FileListingTest&) { File_CreateIfAbsent("Data/Picture/Empty.dat"); },
       {"empty.dat"}},
      {"our folder", [](FileListingTest&) { File_MakeFolder("Data/Picture/Sub"); }, {"sub"}},
      {"our rename",
       [](FileListingTest&) { File_RenameAside("data/picture/TREE.png", ".old"); },
       {"tree.png", "tree.png.old"}},
      {"our delete, told",
       [pictures](FileListingTest&) {
         fs::remove(pictures / "Notes.txt");
         File_NoteChanged("Data/Picture/Notes.txt");
       },
       {"notes.txt"}},
      {"another program's new file",
       [](FileListingTest& t) { t.Put("Late.png", "l"); },
       {"late.png"}},
      {"another program's delete",
       [pictures](FileListingTest&) { fs::remove(pictures / "b.PNG"); },
       {"b.png"}},
      {"another program's rename",
       [pictures](FileListingTest&) {
         fs::rename(pictures / "Hero.png", pictures / "Villain.png");
       },
       {"hero.png", "villain.png"}},
      {"another program's name that differs only by case, first in byte order",
       [](FileListingTest& t) { t.Put("TREE.png", "T"); },
       {"tree.png"}},
      {"another program's folder",
       [pictures](FileListingTest&) { fs::create_directory(pictures / "Maps"); },
       {"maps"}},
  };
  for (bool quiet : {false, true}) {
    for (const Change& change : changes) {
      SCOPED_TRACE(std::string(change.what) + (quiet ? ", quiet folder" : ", busy folder"));
      fs::remove_all(pictures);
      fs::create_directories(pictures);
      for (const char* name : {"Hero.png", "b.PNG", "tree.Png", "Notes.txt"}) Put(name, "x");
      if (quiet) MakeQuiet(pictures);
      ExpectFreshAnswers(change.asked);  // the listing is kept now
      change.make(*this);
      ExpectFreshAnswers(change.asked);
    }
  }
}

TEST_F(FileListingTest, AQuietFolderIsListedOnce) {
  // The lookup of "data/picture/..." lists the game folder, Data and Picture.
  MakeQuiet(root_);
  MakeQuiet(root_ / "Data");
  MakeQuiet(Pictures());
  const int64_t before = File_FolderReadingsForTests();
  auto ask = [] {
    for (int i = 0; i < 20; ++i) {
      EXPECT_EQ(File_GetSize("data/picture/HERO.PNG"), 1);
      EXPECT_EQ(File_GetSize("Data/Picture/missing.png"), -1);
      File_FindInfo info;
      const int32_t h = File_FindFirst("Data/Picture/*.png", info);
      ASSERT_GT(h, 0);
      File_FindClose(h);
      std::vector<std::string> names;
      EXPECT_TRUE(File_ListPlainFolder("Data/Picture", names));
    }
  };
  ask();
  EXPECT_EQ(File_FolderReadingsForTests() - before, 3);

  // The player's own write: read again once the folder is quiet again, then kept.
  ASSERT_TRUE(File_WriteAtomic("Data/Picture/Save.dat", "s"));
  MakeQuiet(Pictures());
  ask();
  EXPECT_EQ(File_GetSize("data/picture/SAVE.DAT"), 1);
  EXPECT_EQ(File_FolderReadingsForTests() - before, 4);

  // Another program's name: found at the first miss, then kept.
  Put("Late.png", "late");
  EXPECT_EQ(File_GetSize("data/picture/LATE.PNG"), 4);
  MakeQuiet(Pictures());
  ask();
  EXPECT_EQ(File_FolderReadingsForTests() - before, 6);
}

// The movie decoder and the download work on threads of their own: lookups and writes from
// several threads at once leave every answer right.
TEST_F(FileListingTest, LookupsAndWritesFromSeveralThreads) {
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &wrong] {
      for (int i = 0; i < 50; ++i) {
        const std::string name = "T" + std::to_string(t) + "_" + std::to_string(i) + ".dat";
        if (!File_WriteAtomic("Data/Picture/" + name, name)) ++wrong;
        if (File_GetSize("data/picture/" + Folded(name)) != static_cast<int64_t>(name.size())) {
          ++wrong;
        }
        if (File_GetSize("data/picture/HERO.PNG") != 1) ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  std::vector<std::string> names;
  ASSERT_TRUE(File_ListPlainFolder("Data/Picture", names));
  EXPECT_EQ(names, FreshNames(Pictures()));
}

}  // namespace file_listing_test
