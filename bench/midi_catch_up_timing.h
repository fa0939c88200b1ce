// The catch-up before a start position as the MIDI worker takes it from the file, timed: our
// walk of a song in time order to the position, every message taken, and what they leave
// handed on.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <span>

#include "platform/midi_catch_up.h"

// Each iteration catches up `song` to `tick`; counter `handed_on`, the messages handed on.
inline void Bench_CatchUpFromFile(benchmark::State& state, std::span<const uint8_t> song,
                                  int64_t tick) {
  Midi_CatchUp catchUp;
  int64_t handed = 0;
  const auto count = [&](const Midi_Message&, Midi_Sysex) { ++handed; };
  for (auto _ : state) {
    catchUp.Begin();
    catchUp.TakeSong(song, tick, count);
    catchUp.Finish();
    catchUp.Deliver(count);
  }
  state.counters["handed_on"] =
      static_cast<double>(handed) / static_cast<double>(state.iterations());
}
