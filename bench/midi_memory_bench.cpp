// What a MIDI song costs in memory: FluidSynth's parse of one pass (its player reads the whole
// file in its first block), the resident memory it adds and its CPU time, per channel event, per
// track, per system exclusive message of two bytes and per byte of a long one, per text event,
// per meta event it keeps nothing of, per byte of the file, and for a song of nothing (the
// player and its driver).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "mix_timing.h"
#include "platform/midi_fluid.h"
#include "platform/midi_pass.h"
#include "process_memory.h"
#include "writers/midi_file_writer.h"

namespace midi_memory_bench {

namespace {

int IgnoreEvent(void*, fluid_midi_event_t*) {
  return FLUID_OK;
}
int IgnoreTick(void*, int) {
  return FLUID_OK;
}

struct CostedSong {
  std::vector<uint8_t> bytes;
  double units = 1;  // of what is measured in it
  const char* unit = "";
};

// `count` events of one tick each, each `bytes`.
std::vector<uint8_t> EventsSong(int count, const std::vector<uint8_t>& bytes) {
  std::vector<Writer_MidiEvent> events;
  events.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) events.push_back({static_cast<uint32_t>(i), bytes});
  return WriteMidiFile(480, {std::move(events)});
}

CostedSong SongOfKind(int kind) {
  switch (kind) {
    case 0:
      return {WriteMidiNotesSong(1, 2000000, 1), 2000000, "channel event"};
    case 1:
      return {WriteMidiNotesSong(127, 1, 1), 127, "track of one event"};
    case 2: {
      std::vector<uint8_t> data(999, 0x10);
      data[0] = 0x7D;  // non-commercial
      return {EventsSong(20000, MidiSysexBytes(data)), 20000.0 * 1000, "byte of 1 KB sysex"};
    }
    case 3:
      return {EventsSong(1000000, MidiSysexBytes({0x7D})), 1000000, "sysex of 2 bytes"};
    case 4:
      return {EventsSong(1000000, {0xFF, 0x01, 0x02, 'a', 'b'}), 1000000, "text of 2 bytes"};
    case 5:
      return {EventsSong(1000000, {0xFF, 0x58, 0x04, 4, 2, 24, 8}), 1000000, "time signature"};
    case 6: {
      // A chunk the player skips, after the track.
      std::vector<uint8_t> song = WriteMidiNotesSong(1, 2, 1);
      const size_t junk = 32u << 20;
      song.insert(song.end(), {'J', 'U', 'N', 'K', 0x02, 0x00, 0x00, 0x00});
      song.resize(song.size() + junk, 0x55);
      return {std::move(song), static_cast<double>(junk), "byte of the file"};
    }
    default:
      return {WriteMidiNotesSong(1, 2, 1), 1, "song of two notes"};
  }
}

void BM_MidiPassMemory(benchmark::State& state) {
  Midi_Fluid fluid;
  std::string error;
  if (!Midi_OpenFluid(fluid, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const CostedSong song = SongOfKind(static_cast<int>(state.range(0)));
  double bytes = 0, parse = 0, free = 0;
  for (auto _ : state) {
    malloc_trim(0);  // what earlier passes freed is not used again unseen
    const double before = ResidentKilobytes();
    auto pass = std::make_unique<Midi_Pass>(fluid);
    const double t0 = ThreadCpuSeconds();
    pass->Open(song.bytes, 1.0f, &IgnoreEvent, &IgnoreTick, nullptr);
    pass->Play();
    const double t1 = ThreadCpuSeconds();
    const double after = ResidentKilobytes();
    pass.reset();
    const double t2 = ThreadCpuSeconds();
    bytes = std::max(bytes, (after - before) * 1024.0);
    parse = std::max(parse, t1 - t0);
    free = std::max(free, t2 - t1);
    state.SetIterationTime(t1 - t0);
  }
  state.SetLabel(std::string("per ") + song.unit);
  state.counters["bytes"] = bytes / song.units;
  state.counters["parse_ns"] = parse * 1e9 / song.units;
  state.counters["free_ns"] = free * 1e9 / song.units;
  state.counters["file_MB"] = static_cast<double>(song.bytes.size()) / (1 << 20);
}
BENCHMARK(BM_MidiPassMemory)
    ->DenseRange(0, 7)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace midi_memory_bench
