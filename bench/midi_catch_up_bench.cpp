// The catch-up before a start position in a song of many system exclusive messages: 2,000 GS
// data sets a second (none a reset), 40,000 before 20 s. How long after the request the
// synthesizer first holds a note of the song played from 20 s (goal: in the first 1,024-frame
// block, as from the song's start), with the slowest mix block meanwhile (goal: under 10 ms)
// and the first block's wall time (the MIDI worker's work, which the headless mix waits for);
// and the catch-up's own work from the file, with what it hands on.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "midi_catch_up_timing.h"
#include "mix_timing.h"
#include "platform/headless.h"
#include "platform/midi.h"
#include "platform/midi_smf.h"
#include "platform/snd.h"
#include "writers/midi_file_writer.h"

namespace midi_catch_up_bench {

namespace {

// 1,000 ticks a second (500 a quarter at 500,000 us), 21 s: at each tick two GS data sets,
// among the reverb and chorus levels and the sixteen parts' levels and pans; at each whole
// second a piano note on channel 0 for half a second.
std::vector<uint8_t> DataSetSong() {
  std::vector<Writer_MidiEvent> events = {{0, MidiTempoBytes(500000)}};
  std::vector<uint32_t> addresses = {0x400133, 0x40013A};
  for (uint32_t block = 0; block < 16; ++block) {
    addresses.push_back(0x401019 | block << 8);  // the part's level
    addresses.push_back(0x40101C | block << 8);  // its pan
  }
  for (uint32_t t = 0; t < 21000; ++t) {
    for (uint32_t k = 0; k < 2; ++k) {
      const uint32_t n = 2 * t + k;
      events.push_back({t, MidiGsDataSetBytes(addresses[n % addresses.size()],
                                              {static_cast<uint8_t>(n % 128)})});
    }
    if (t % 1000 == 0) events.push_back({t, {0x90, static_cast<uint8_t>(60 + t / 1000 % 12), 100}});
    if (t % 1000 == 500) events.push_back({t, {0x80, static_cast<uint8_t>(60 + t / 1000 % 12), 0}});
  }
  return WriteMidiFile(500, {std::move(events)});
}

constexpr int64_t kStartMs = 20000;

// Counters: `first_note_ms`, to the end of the 1,024-frame block (21.3 ms) in which the
// synthesizer first holds a note (8,554 where it held none in 8.5 s); `worst_block_ms`, the slowest
// block's CPU time until then and for a second after; `first_block_wall_ms`, the least first
// block's wall time over the iterations (the first also loads the piano).
void BM_MidiFirstNoteAfterDataSets(benchmark::State& state) {
  Headless_Start({});
  Snd_SetVolumeCurve(0);
  std::string error;
  if (!Midi_Open(Midi_FindSoundFont(), error) || !Midi_Load()) {
    state.SkipWithError(error.empty() ? "the MIDI player did not load" : error.c_str());
    return;
  }
  Midi_AddListFromMemory(DataSetSong(), 1);
  Midi_GetLengthMs(1);              // read on the worker before the request
  constexpr int kMostBlocks = 400;  // 8.5 s
  int blocks = 0;
  double worst = 0.0, firstWall = 1e9;
  for (auto _ : state) {
    Midi_Play(1, kStartMs, 0);
    int heard = 0;
    for (int block = 1; block <= kMostBlocks && (heard == 0 || block <= heard + 47); ++block) {
      const auto wall = std::chrono::steady_clock::now();
      const double t0 = ThreadCpuSeconds();
      Headless_MixAudio(1024);
      const double took = ThreadCpuSeconds() - t0;
      if (block == 1) {
        firstWall = std::min(
            firstWall,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count());
      } else {
        worst = std::max(worst, took);
      }
      if (heard == 0 && !Midi_Inspect().notes.empty()) heard = block;
    }
    blocks = heard > 0 ? heard : kMostBlocks + 1;
    Midi_Stop();
  }
  Midi_ClearList();
  state.counters["first_note_ms"] = blocks * 1024 * 1000.0 / kSndOutputRate;
  state.counters["worst_block_ms"] = worst * 1e3;
  state.counters["first_block_wall_ms"] = firstWall * 1e3;
}
BENCHMARK(BM_MidiFirstNoteAfterDataSets)->Iterations(2)->Unit(benchmark::kMillisecond);

// The catch-up as the MIDI worker takes it from the file: our walk of the song to 20 s, its
// 40,000 data sets taken and what they leave handed on (counter `handed_on`).
void BM_MidiCatchUpOfDataSets(benchmark::State& state) {
  const std::vector<uint8_t> song = DataSetSong();
  Bench_CatchUpFromFile(state, song, Midi_MsToTicks(Midi_ReadSong(song), kStartMs));
}
BENCHMARK(BM_MidiCatchUpOfDataSets)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace midi_catch_up_bench
