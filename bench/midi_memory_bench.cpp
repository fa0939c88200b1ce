// What a MIDI song costs in memory: FluidSynth's parse of one pass (its player reads the whole
// file in its first block), the resident memory it adds (and its peak while it parses) and its
// CPU time, per channel event, per track, per system exclusive message of two bytes and per
// byte of a long one, per text event, per tempo change, per meta event it keeps nothing of, per
// byte of a long track name and of another long meta event, per byte of the file, and for a
// song of nothing (the player and its driver).
//
// The peak resident memory of playing a big looping song through the module on the headless
// device, from its handing over (its file, which the worker reads) until two seconds after it
// came round from three before its end (its first pass and the next read, passes freed and
// read at the loop): a song of 64 tracks of 262,144 events (64 MB, 16.8 million events), which
// the module refuses, the biggest that read their next pass ahead (64 tracks of 23,500 events)
// and that hold one pass (of 43,500), and a song of 5,000 notes whose track has a 60 MB name.
// Goal: the process under 400 MB. Also the longest mix block, which waits on the headless
// device for a pass not read in time: that of a song holding one pass, read at the loop. Run
// each alone (--benchmark_filter=BM_MidiPeakMemoryOfALoopingSong/64/23500/) for the figures of
// a fresh process: memory that an earlier one freed may stay resident.
//
// And a legal song of 65,535 tracks (87 MB, 21.6 million events), from its handing over to its
// refusal: the module judges it from its counts before it would rewrite it for FluidSynth's
// player. And our scan of a song of 16,384 instruments chosen a million times.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "harness/running_game.h"
#include "mix_timing.h"
#include "platform/file.h"
#include "platform/headless.h"
#include "platform/midi.h"
#include "platform/midi_fluid.h"
#include "platform/midi_pass.h"
#include "platform/midi_smf.h"
#include "platform/snd.h"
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

constexpr int kLongMetaBytes = 16 << 20;

// A meta event of `type` with `length` bytes of data.
std::vector<uint8_t> LongMeta(uint8_t type, int length) {
  std::vector<uint8_t> bytes = {0xFF, type};
  Midi_PutVarLen(bytes, static_cast<uint32_t>(length));
  bytes.resize(bytes.size() + static_cast<size_t>(length), 'a');
  return bytes;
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
    case 8:
      return {EventsSong(1, LongMeta(0x03, kLongMetaBytes)), kLongMetaBytes,
              "byte of a track name"};
    case 9:
      return {EventsSong(1, LongMeta(0x02, kLongMetaBytes)), kLongMetaBytes, "byte of a copyright"};
    case 10: {
      std::vector<uint8_t> data(kLongMetaBytes - 1, 0x10);
      data[0] = 0x7D;
      return {EventsSong(1, MidiSysexBytes(data)), kLongMetaBytes, "byte of one long sysex"};
    }
    case 11:
      return {EventsSong(1000000, MidiTempoBytes(500000)), 1000000, "tempo change"};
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
  double bytes = 0, peakBytes = 0, parse = 0, free = 0;
  for (auto _ : state) {
    malloc_trim(0);  // what earlier passes freed is not used again unseen
    const double before = ResidentKilobytes();
    ResetPeakResident();
    auto pass = std::make_unique<Midi_Pass>(fluid);
    const double t0 = ThreadCpuSeconds();
    pass->Open(song.bytes, 1.0f, &IgnoreEvent, &IgnoreTick, nullptr);
    pass->Play();
    const double t1 = ThreadCpuSeconds();
    const double after = ResidentKilobytes();
    peakBytes = std::max(peakBytes, (PeakResidentKilobytes() - before) * 1024.0);
    pass.reset();
    const double t2 = ThreadCpuSeconds();
    bytes = std::max(bytes, (after - before) * 1024.0);
    parse = std::max(parse, t1 - t0);
    free = std::max(free, t2 - t1);
    state.SetIterationTime(t1 - t0);
  }
  state.SetLabel(std::string("per ") + song.unit);
  state.counters["bytes"] = bytes / song.units;
  state.counters["peak_bytes"] = peakBytes / song.units;
  state.counters["parse_ns"] = parse * 1e9 / song.units;
  state.counters["free_ns"] = free * 1e9 / song.units;
  state.counters["file_MB"] = static_cast<double>(song.bytes.size()) / (1 << 20);
}
BENCHMARK(BM_MidiPassMemory)
    ->DenseRange(0, 11)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// `tracks` tracks of `events` notes (WriteMidiNotesSong), or with `nameMegabytes`, one track
// of them named by a name that long.
std::vector<uint8_t> PeakSong(int tracks, int events, int nameMegabytes) {
  if (nameMegabytes == 0) return WriteMidiNotesSong(tracks, events, 7);
  std::vector<std::vector<Writer_MidiEvent>> song(1);
  song[0].push_back({0, LongMeta(0x03, nameMegabytes << 20)});
  for (int i = 0; i < events; ++i) {
    song[0].push_back(
        {static_cast<uint32_t>(7 * i), {static_cast<uint8_t>(i % 2 == 0 ? 0x90 : 0x80), 60, 64}});
  }
  return WriteMidiFile(480, std::move(song));
}

// The headless device and the MIDI module, loaded; false (the benchmark skipped) when they
// cannot be.
bool StartMidi(benchmark::State& state) {
  Headless_Start({});
  std::string error;
  if (!Midi_Open(Midi_FindSoundFont(), error) || !Midi_Load()) {
    state.SkipWithError(error.empty() ? "the MIDI player did not load" : error.c_str());
    return false;
  }
  return true;
}

// Args: tracks, events a track, megabytes of a track name.
void BM_MidiPeakMemoryOfALoopingSong(benchmark::State& state) {
  if (!StartMidi(state)) return;
  Midi_SetMasterVolume(0);
  const Harness_TempFolder folder("midi_peak_memory");
  malloc_trim(0);
  const double start = ResidentKilobytes();
  double peak = 0, held = 0, loopWait = 0;
  int64_t restarts = 0, passes = 0;
  for (auto _ : state) {
    // Handed over as the sound manager hands a song over: its file, which the worker reads.
    const std::string path = folder.path() + "/big.mid";
    {
      const std::vector<uint8_t> song =
          PeakSong(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                   static_cast<int>(state.range(2)));
      state.counters["file_MB"] = static_cast<double>(song.size()) / (1 << 20);
      std::ofstream(path, std::ios::binary)
          .write(reinterpret_cast<const char*>(song.data()),
                 static_cast<std::streamsize>(song.size()));
    }
    malloc_trim(0);
    if (!ResetPeakResident()) {
      state.SkipWithError("the peak resident set cannot be reset here");
      return;
    }
    Midi_AddListFromFile(path, 1, "big.mid");
    Midi_Play(1, Midi_GetLengthMs(1) - 3000, 0);
    Headless_MixAudio(1024);  // the song read and started
    // To two seconds after it came round, a block at a time as an audio device asks for them:
    // the headless mix waits for a pass not read by then (one read at the loop).
    auto next = std::chrono::steady_clock::now();
    for (int block = 1; block < 5 * kSndOutputRate / 1024; ++block) {
      const auto t0 = std::chrono::steady_clock::now();
      Headless_MixAudio(1024);
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - t0;
      loopWait = std::max(loopWait, took.count());
      next += std::chrono::microseconds(1024 * 1000000 / kSndOutputRate);
      std::this_thread::sleep_until(next);
    }
    const Midi_State s = Midi_Inspect();
    state.SetIterationTime(loopWait);
    restarts = s.restarts;
    passes = s.passesRead;
    peak = PeakResidentKilobytes();
    held = ResidentKilobytes();
    Midi_Stop();
    Midi_ClearList();
    Midi_Inspect();  // what the song held is freed
  }
  state.counters["peak_MB"] = peak / 1024;
  state.counters["song_peak_MB"] = (peak - start) / 1024;
  state.counters["held_after_loop_MB"] = (held - start) / 1024;
  state.counters["longest_block_ms"] = loopWait * 1e3;
  state.counters["restarts"] = static_cast<double>(restarts);
  state.counters["passes_read"] = static_cast<double>(passes);
  state.counters["goal_MB"] = 400;
  Headless_Start({});
}
BENCHMARK(BM_MidiPeakMemoryOfALoopingSong)
    ->Args({64, 262144, 0})
    ->Args({64, 23500, 0})
    ->Args({64, 43500, 0})
    ->Args({1, 5000, 60})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// From the handing over of a legal song of 65,535 tracks of 330 notes to its refusal.
void BM_MidiSongOfManyTracksToItsRefusal(benchmark::State& state) {
  if (!StartMidi(state)) return;
  const std::vector<uint8_t> song = WriteMidiNotesSong(65535, 330, 7);
  size_t refused = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    Midi_AddListFromMemory(song, 1, "tracks.mid");
    Midi_Play(1, 0, 0);
    Midi_Inspect();  // once the worker is idle
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - t0;
    state.SetIterationTime(took.count());
    refused = Midi_TakeRefusedSongs().size();
    Midi_ClearList();
    Midi_Inspect();
  }
  state.counters["file_MB"] = static_cast<double>(song.size()) / (1 << 20);
  state.counters["refused"] = static_cast<double>(refused);
  Headless_Start({});
}
BENCHMARK(BM_MidiSongOfManyTracksToItsRefusal)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Our reader's scan of a song that chooses each of 16,384 instruments (every bank select and
// program) and then programs a million times, as the worker scans a song handed over.
void BM_MidiReadOfASongOfManyInstruments(benchmark::State& state) {
  std::vector<Writer_MidiEvent> events;
  for (int bank = 0; bank < 128; ++bank) {
    for (int program = 0; program < 128; ++program) {
      events.push_back({0, {0xB0, 0, static_cast<uint8_t>(bank)}});
      events.push_back({0, {0xC0, static_cast<uint8_t>(program)}});
    }
  }
  for (int i = 0; i < 1000000; ++i) {
    events.push_back({static_cast<uint32_t>(1 + i), {0xC0, static_cast<uint8_t>(i % 128)}});
  }
  const std::vector<uint8_t> song = WriteMidiFile(480, {std::move(events)});
  size_t presets = 0;
  for (auto _ : state) presets = Midi_ReadSong(song).presets.size();
  state.counters["presets"] = static_cast<double>(presets);
}
BENCHMARK(BM_MidiReadOfASongOfManyInstruments)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace midi_memory_bench
