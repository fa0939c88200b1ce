// What the songs of the MIDI list hold in memory once played: eight songs of 58 MB files (a
// few notes, padded by a chunk no reader takes) listed from their files and played in turn, as
// eight BGM rows would be, then a song of 1.6 KB played for a second. The figures: the process's
// peak while the eight play, its peak while the small song plays after them, and the bytes the
// songs not playing keep read. Each big song is read when it is played; those not playing keep
// at most 64 MB read (they kept all eight whole, some 464 MB). Run alone
// (--benchmark_filter=BM_MidiMemoryOfListedSongsPlayed) for the figures of a fresh process.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/file_guard.h"
#include "platform/headless.h"
#include "platform/midi.h"
#include "platform/snd.h"
#include "process_memory.h"
#include "writers/midi_file_writer.h"

namespace midi_listed_bench {

namespace {

constexpr int kBigSongs = 8;
constexpr uintmax_t kBigBytes = uintmax_t{58} << 20;

// The songs' files in a temporary folder of their own, removed at the end.
class SongFiles {
 public:
  SongFiles()
      : folder_(std::filesystem::temp_directory_path() /
                ("midi_listed_bench_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(folder_);
    const std::vector<uint8_t> notes = WriteMidiNotesSong(1, 2, 1);
    for (int i = 1; i <= kBigSongs; ++i) {
      const std::filesystem::path path = Path(i);
      {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(notes.data()),
                  static_cast<std::streamsize>(notes.size()));
        const auto junk = static_cast<uint32_t>(kBigBytes - notes.size() - 8);
        out << "JUNK" << static_cast<char>(junk >> 24) << static_cast<char>(junk >> 16)
            << static_cast<char>(junk >> 8) << static_cast<char>(junk);
      }
      std::filesystem::resize_file(path, kBigBytes);  // zeros, in a hole of the file
    }
    const std::vector<uint8_t> small = WriteMidiNotesSong(1, 400, 120);  // 1.6 KB, 50 s
    std::ofstream(Path(kBigSongs + 1), std::ios::binary)
        .write(reinterpret_cast<const char*>(small.data()),
               static_cast<std::streamsize>(small.size()));
  }
  ~SongFiles() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  SongFiles(const SongFiles&) = delete;
  SongFiles& operator=(const SongFiles&) = delete;

  std::filesystem::path Path(int song) const {
    return folder_ / ("song" + std::to_string(song) + ".mid");
  }

 private:
  std::filesystem::path folder_;
};

void BM_MidiMemoryOfListedSongsPlayed(benchmark::State& state) {
  Headless_Start({});
  File_SetGameFolders({});
  std::string error;
  if (!Midi_Open(Midi_FindSoundFont(), error) || !Midi_Load()) {
    state.SkipWithError(error.empty() ? "the MIDI player did not load" : error.c_str());
    return;
  }
  const SongFiles files;
  double start = 0, peakEight = 0, peakSmall = 0;
  int64_t kept = 0;
  for (auto _ : state) {
    for (int song = 1; song <= kBigSongs + 1; ++song) {
      const std::string path = files.Path(song).string();
      Midi_AddListFromFile(path, song, path);
    }
    malloc_trim(0);
    start = ResidentKilobytes();
    if (!ResetPeakResident()) {
      state.SkipWithError("the peak resident set cannot be reset here");
      return;
    }
    for (int song = 1; song <= kBigSongs; ++song) {
      Midi_Play(song, 0, 0);
      Headless_MixAudio(1024);  // the song read and started
    }
    Midi_Play(kBigSongs + 1, 0, 0);
    Headless_MixAudio(1024);
    peakEight = PeakResidentKilobytes();
    malloc_trim(0);
    ResetPeakResident();
    for (int block = 0; block < kSndOutputRate / 1024; ++block) Headless_MixAudio(1024);
    peakSmall = PeakResidentKilobytes();
    kept = Midi_Inspect().keptBytes;
    Midi_Stop();
    Midi_ClearList();
    Midi_Inspect();  // what the songs held is freed
  }
  state.counters["start_MB"] = start / 1024;
  state.counters["peak_eight_playing_MB"] = peakEight / 1024;
  state.counters["peak_small_playing_MB"] = peakSmall / 1024;
  state.counters["kept_not_playing_MB"] = static_cast<double>(kept) / (1 << 20);
  Headless_Start({});
}
BENCHMARK(BM_MidiMemoryOfListedSongsPlayed)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace midi_listed_bench
