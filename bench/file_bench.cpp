// The file layer in a large game folder: case-insensitive lookups (names in another case
// and names that are missing) and wildcard searches in a folder of 10,000 files, with the
// folder quiet, changed by another program before each round, or written by the player
// before each round. Only the lookups are timed; each round's change is not. With the second
// argument 1 the archive search is on and the folder is the game folder, as in a game: every
// lookup then also looks for the archives that could hold the file ("Data.DXA" and
// "Data/Picture.DXA") and checks that its path stays inside the game folder. And names that
// the folder holds in code page 932, found and missing.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/archive_reader.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "platform/file_archive.h"
#include "platform/file_guard.h"
#include "platform/file_write.h"

namespace fs = std::filesystem;

namespace file_bench {

constexpr int kFiles = 10000;
constexpr int kLookups = 1000;  // of each kind per round

enum Folder { kQuiet = 0, kChangedByAnother = 1, kWrittenByPlayer = 2 };

// The name "絵<n>.png" as a zip made on a Japanese system stores it: in code page 932.
std::string CodePageName(int n) {
  return Char_ConvertCodePage("絵" + std::to_string(n) + ".png", kCodePageUtf8, 932);
}

// A game folder whose "Data/Picture" holds `kFiles` files "Pic<n>.png" and, when asked,
// `kLookups` files named in code page 932 (CodePageName), made an hour old.
class LargeGame {
 public:
  explicit LargeGame(bool asGame, bool codePageNames = false) : asGame_(asGame) {
    root_ = fs::temp_directory_path() / ("file_bench_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(Pictures());
    for (int i = 0; i < kFiles; ++i) {
      std::ofstream(Pictures() / ("Pic" + std::to_string(i) + ".png")).put('x');
    }
    for (int i = 0; codePageNames && i < kLookups; ++i) {
      std::ofstream(Pictures() / CodePageName(i)).put('x');
    }
    for (const fs::path& folder : {root_, root_ / "Data", Pictures()}) {
      struct timespec times[2];
      clock_gettime(CLOCK_REALTIME, &times[0]);
      times[0].tv_sec -= 3600;
      times[1] = times[0];
      utimensat(AT_FDCWD, folder.c_str(), times, 0);
    }
    saved_ = File_GetCurrentDir();
    File_SetProgramFolder(root_.string());
    savedProvider_ = File_GetArchiveProvider();
    if (asGame_) {
      const std::string folders[] = {root_.string()};
      File_SetGameFolders(folders);
      EnableArchiveLookup(1);
    } else {
      File_SetArchiveProvider(nullptr);
    }
  }
  ~LargeGame() {
    if (asGame_) EnableArchiveLookup(0);
    File_SetArchiveProvider(savedProvider_);
    File_SetGameFolders({});
    File_SetCurrentDir(saved_);
    fs::remove_all(root_);
  }
  fs::path Pictures() const { return root_ / "Data" / "Picture"; }
  void Change(Folder how, int round) {
    if (how == kChangedByAnother) {
      const fs::path mark = Pictures() / "another.txt";
      if (round % 2 == 0) {
        std::ofstream(mark).put('x');
      } else {
        fs::remove(mark);
      }
    } else if (how == kWrittenByPlayer) {
      File_WriteAtomic("Data/Picture/Save" + std::to_string(round % 4) + ".dat", "save");
    }
  }

 private:
  bool asGame_;
  fs::path root_;
  std::string saved_;
  File_ArchiveProvider* savedProvider_ = nullptr;
};

const char* FolderLabel(int64_t how) {
  return how == kQuiet              ? "quiet"
         : how == kChangedByAnother ? "changed by another program"
                                    : "written by the player";
}

// Per round: 1,000 names in another case ("data/picture/PIC<n>.PNG", found) and 1,000
// missing names ("Data/Picture/Pic<n>.jpg"), spread over the folder.
void BM_CaseInsensitiveLookups(benchmark::State& state) {
  const Folder how = static_cast<Folder>(state.range(0));
  LargeGame game(state.range(1) != 0);
  std::vector<std::string> hits, misses;
  for (int i = 0; i < kLookups; ++i) {
    const int n = (i * 7919) % kFiles;
    hits.push_back("data/picture/PIC" + std::to_string(n) + ".PNG");
    misses.push_back("Data/Picture/Pic" + std::to_string(n) + ".jpg");
  }
  int round = 0;
  int64_t wrong = 0;
  for (auto _ : state) {
    state.PauseTiming();
    game.Change(how, round++);
    state.ResumeTiming();
    for (int i = 0; i < kLookups; ++i) {
      wrong += File_GetSize(hits[i]) != 1;
      wrong += File_GetSize(misses[i]) != -1;
    }
  }
  if (wrong != 0) state.SkipWithError("a lookup gave a wrong answer");
  state.SetLabel(std::string(FolderLabel(how)) + (state.range(1) ? ", as a game" : ""));
  state.counters["per_lookup"] = benchmark::Counter(
      2.0 * kLookups, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CaseInsensitiveLookups)
    ->ArgsProduct({{kQuiet, kChangedByAnother, kWrittenByPlayer}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Per round, as a game: 1,000 names that game data gives in UTF-8 ("Data/Picture/絵<n>.png")
// and the folder holds in code page 932, found through the listing's decoded names after the
// miss of a look at the disk under the UTF-8 name, and 1,000 such names that are missing in
// either form ("絵<n>.jpg").
void BM_CodePageNameLookups(benchmark::State& state) {
  LargeGame game(true, true);
  std::vector<std::string> hits, misses;
  for (int i = 0; i < kLookups; ++i) {
    hits.push_back("Data/Picture/絵" + std::to_string(i) + ".png");
    misses.push_back("Data/Picture/絵" + std::to_string(i) + ".jpg");
  }
  int64_t wrong = 0;
  for (auto _ : state) {
    for (int i = 0; i < kLookups; ++i) {
      wrong += File_GetSize(hits[i]) != 1;
      wrong += File_GetSize(misses[i]) != -1;
    }
  }
  if (wrong != 0) state.SkipWithError("a lookup gave a wrong answer");
  state.counters["per_lookup"] = benchmark::Counter(
      2.0 * kLookups, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CodePageNameLookups)->Unit(benchmark::kMillisecond);

// Per round: 100 searches for "pic12*.png" (111 matches each) in the quiet folder.
void BM_WildcardSearches(benchmark::State& state) {
  LargeGame game(false);
  int64_t found = 0;
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) {
      File_FindInfo info;
      const int32_t h = File_FindFirst("data/picture/pic12*.png", info);
      if (h < 0) continue;
      do ++found;
      while (File_FindNext(h, info) == 0);
      File_FindClose(h);
    }
  }
  if (found != static_cast<int64_t>(state.iterations()) * 100 * 111) {
    state.SkipWithError("a search found the wrong names");
  }
}
BENCHMARK(BM_WildcardSearches)->Unit(benchmark::kMillisecond);

}  // namespace file_bench
