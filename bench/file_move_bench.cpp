// The start-up merge of a download into a large data folder: 1,000 files moved into a quiet
// folder of 50,000, half of them over a file the folder holds in another letter case, half
// new to it. Each entry's place is found as the game's lookup finds its name, which takes the
// folder's listing: read once for the whole merge, since every move drops it. Only the merge
// is timed; putting the download back and the folder as it was is not.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/file_move.h"

namespace fs = std::filesystem;

namespace file_move_bench {

constexpr int kFolderFiles = 50000;
constexpr int kMoved = 1000;

void MakeQuiet(const fs::path& folder) {
  struct timespec times[2];
  clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= 3600;
  times[1] = times[0];
  utimensat(AT_FDCWD, folder.c_str(), times, 0);
}

void BM_MergeIntoALargeFolder(benchmark::State& state) {
  const fs::path root = fs::temp_directory_path() / ("file_move_bench_" + std::to_string(getpid()));
  fs::remove_all(root);
  const fs::path pictures = root / "Data" / "Picture";
  const fs::path download = root / "Net";
  fs::create_directories(pictures);
  for (int i = 0; i < kFolderFiles; ++i) {
    std::ofstream(pictures / ("Pic" + std::to_string(i) + ".png")).put('x');
  }
  std::vector<std::string> moved;
  for (int i = 0; i < kMoved / 2; ++i) {
    moved.push_back("PIC" + std::to_string(i * 97) + ".PNG");
    moved.push_back("New" + std::to_string(i) + ".png");
  }
  const std::string saved = File_GetCurrentDir();
  File_SetProgramFolder(root.string());
  std::vector<std::string> unmoved;
  int64_t wrong = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::create_directories(download);
    for (const std::string& name : moved) std::ofstream(download / name).put('y');
    MakeQuiet(pictures);
    state.ResumeTiming();
    wrong += !File_MoveFolderContents("Net", "Data/Picture", unmoved) || !unmoved.empty();
    state.PauseTiming();
    for (int i = 0; i < kMoved / 2; ++i) {
      fs::remove(pictures / ("New" + std::to_string(i) + ".png"));
    }
    state.ResumeTiming();
  }
  wrong += std::distance(fs::directory_iterator(pictures), {}) != kFolderFiles;
  if (wrong != 0) state.SkipWithError("the merge left a file or made a second one");
  File_SetCurrentDir(saved);
  fs::remove_all(root);
}
BENCHMARK(BM_MergeIntoALargeFolder)->Unit(benchmark::kMillisecond);

}  // namespace file_move_bench
