// MIDI songs as they start and come round, on the SDL2 device's terms (its mix never waits for
// the MIDI module's worker): the slowest mix block (1,024 frames, the mixing thread's CPU time)
// from a song's request until it has played a second, for a 4 MB song of 1,000,000 controller
// changes and an 800 KB one of 200,000 (FluidSynth's player reads the whole file in its first
// block), and the slowest block around the moment a song of 190,000 events comes round (its
// player read the file again there); goal: under 10 ms, half a block's 21.3 ms. And the longest
// the game thread waits in a MIDI call while a mix thread renders blocks as an audio device
// asks for them, as the big song starts (goal: under 10 ms). And what a fork costs the game
// thread as a song starts (goal: what it costs without one).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mix_timing.h"
#include "platform/headless.h"
#include "platform/midi.h"
#include "platform/snd.h"
#include "platform/snd_mixer.h"
#include "writers/midi_file_writer.h"

namespace midi_bench {

namespace {

// A format-0 file: `changes` expression changes (controller 11) one a tick across the sixteen
// channels, after a flute's A4, at 500,000 us a quarter and `division` ticks a quarter (960 a
// second at 480, 10,000 at 5,000), ending with a last change 1,000 ticks after the others.
std::vector<uint8_t> ControllerSong(int changes, int division) {
  std::vector<Writer_MidiEvent> events = {
      {0, MidiTempoBytes(500000)}, {0, {0xC0, 0x49}}, {0, {0x90, 0x45, 0x64}}};
  for (int i = 0; i < changes; ++i) {
    events.push_back(
        {static_cast<uint32_t>(i + 1),
         {static_cast<uint8_t>(0xB0 | (i % 16)), 0x0B, static_cast<uint8_t>(i % 128)}});
  }
  events.push_back({static_cast<uint32_t>(changes + 1000), {0xB0, 0x0B, 0x40}});
  return WriteMidiFile(division, {std::move(events)});
}

// The headless device, mixing as the SDL2 device does (never waiting for the MIDI worker).
bool StartLikeTheWindow(benchmark::State& state) {
  Headless_Start({});
  Snd_SetVolumeCurve(0);
  {
    std::lock_guard<std::mutex> lock(Snd_Mixer::Get().mutex);
    Snd_Mixer::Get().repeatable = false;
  }
  std::string error;
  if (!Midi_Open(Midi_FindSoundFont(), error) || !Midi_Load()) {
    state.SkipWithError(error.empty() ? "the MIDI player did not load" : error.c_str());
    return false;
  }
  return true;
}

void EndLikeTheWindow() {
  Midi_Stop();
  Midi_ClearList();
  Headless_Start({});  // the headless device's own mixing again
}

// The slowest of `blocks` mix blocks of 1,024 frames, in ms of the mixing thread's CPU time.
double SlowestBlock(int blocks, bool sleep = true) {
  double slowest = 0.0;
  for (int b = 0; b < blocks; ++b) {
    const double t0 = ThreadCpuSeconds();
    Headless_MixAudio(1024);
    slowest = std::max(slowest, ThreadCpuSeconds() - t0);
    // Time for the worker, as between an audio device's blocks.
    if (sleep) std::this_thread::sleep_for(std::chrono::milliseconds(21));
  }
  return slowest * 1e3;
}

// Arg: the controller changes of the song (1,000,000: 4 MB; 200,000: 800 KB).
void BM_MidiWorstBlockOfASongsStart(benchmark::State& state) {
  if (!StartLikeTheWindow(state)) return;
  Midi_AddListFromMemory(ControllerSong(static_cast<int>(state.range(0)), 480), 1);
  Midi_AddListFromMemory(ControllerSong(4, 480), 2);
  double worst = 0.0;
  for (auto _ : state) {
    Midi_Play(2, 0, 0);  // another song first, as a game plays one after another
    SlowestBlock(8);
    Midi_Play(1, 0, 0);
    const double slowest = SlowestBlock(48);  // a second
    state.SetIterationTime(slowest / 1e3);
    worst = std::max(worst, slowest);
  }
  state.counters["worst_block_ms"] = worst;
  state.counters["goal_ms"] = 10;
  EndLikeTheWindow();
}
BENCHMARK(BM_MidiWorstBlockOfASongsStart)
    ->Arg(1000000)
    ->Arg(200000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A song of 190,000 changes at 10,000 a second (19 s; at most 10,000 events a second loop):
// the slowest block from two seconds before it comes round to two after.
void BM_MidiWorstBlockWhereABigSongComesRound(benchmark::State& state) {
  if (!StartLikeTheWindow(state)) return;
  Midi_AddListFromMemory(ControllerSong(190000, 5000), 1);
  double worst = 0.0;
  for (auto _ : state) {
    Midi_Play(1, 0, 0);
    SlowestBlock(48);
    SlowestBlock(16 * 47, false);  // to two seconds before the end
    const double slowest = SlowestBlock(4 * 47);
    if (Midi_Inspect().restarts != 1) {
      state.SkipWithError("the song did not come round once");
      break;
    }
    state.SetIterationTime(slowest / 1e3);
    worst = std::max(worst, slowest);
  }
  state.counters["worst_block_ms"] = worst;
  state.counters["goal_ms"] = 10;
  EndLikeTheWindow();
}
BENCHMARK(BM_MidiWorstBlockWhereABigSongComesRound)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The game asks for the 4 MB song, then for its position every millisecond for a second,
// while a thread mixes a block every 21.3 ms; wall time, so run it on two cores.
void BM_MidiGameWaitAsABigSongStarts(benchmark::State& state) {
  if (!StartLikeTheWindow(state)) return;
  Midi_AddListFromMemory(ControllerSong(1000000, 480), 1);
  double worst = 0.0;
  for (auto _ : state) {
    Bench_LongestCall call;
    {
      Bench_MixThread mixer;
      call([] { Midi_Play(1, 0, 0); });
      for (int polls = 0; polls < 1000; ++polls) {
        call([] { benchmark::DoNotOptimize(Midi_GetPositionMs()); });
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    const double longest = call.seconds;
    state.SetIterationTime(longest);
    worst = std::max(worst, longest);
  }
  state.counters["worst_wait_ms"] = worst * 1e3;
  state.counters["goal_ms"] = 10;
  EndLikeTheWindow();
}
BENCHMARK(BM_MidiGameWaitAsABigSongStarts)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A format-0 file: on each of the sixteen channels an instrument of its own plays an A4 for a
// second: programs 73 (the flute) to 118, three apart, and the drums on channel 10.
std::vector<uint8_t> SixteenInstrumentSong() {
  std::vector<Writer_MidiEvent> events = {{0, MidiTempoBytes(500000)}};
  for (int channel = 0; channel < 16; ++channel) {
    const auto c = static_cast<uint8_t>(channel);
    if (channel != 9) {
      events.push_back(
          {0, {static_cast<uint8_t>(0xC0 | c), static_cast<uint8_t>(73 + channel * 3)}});
    }
    events.push_back({0, {static_cast<uint8_t>(0x90 | c), 0x45, 0x64}});
    events.push_back({480, {static_cast<uint8_t>(0x80 | c), 0x45, 0x00}});
  }
  return WriteMidiFile(480, {std::move(events)});
}

// What a fork costs the game thread while a song starts, as SDL's URL opener forks (the debug
// window's button): the wall time of fork() and of the child's end (it ends at once, as that
// child does once it has started the opener), while a thread mixes as an audio device asks for
// blocks, on a module just opened. Arg 1: 5 ms before the fork a song of sixteen instruments
// is asked for, and the worker loads them (the piano's too); Arg 0: the song has loaded them
// before the fork (so that the process holds as much), and none is starting. Goal: the same
// with a song starting as without. Counter `fork_ms`: the mean of fork() alone, without the
// child's end.
void BM_MidiForkWhileASongStarts(benchmark::State& state) {
  const bool songStarts = state.range(0) != 0;
  const std::vector<uint8_t> song = SixteenInstrumentSong();
  Headless_Start({});
  {
    std::lock_guard<std::mutex> lock(Snd_Mixer::Get().mutex);
    Snd_Mixer::Get().repeatable = false;  // the SDL2 device's mix, which never waits
  }
  double worst = 0.0, forkOnly = 0.0;
  for (auto _ : state) {
    // A module just opened, so that the song's instruments are not yet loaded.
    Midi_Close();
    std::string error;
    if (!Midi_Open(Midi_FindSoundFont(), error) || !Midi_Load()) {
      state.SkipWithError(error.empty() ? "the MIDI player did not load" : error.c_str());
      break;
    }
    Midi_AddListFromMemory(song, 1);
    double seconds = 0.0;
    {
      Bench_MixThread mixer;
      Midi_Play(1, 0, 0);
      if (songStarts) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      } else {
        Midi_Inspect();  // once the worker is done
      }
      const auto t0 = std::chrono::steady_clock::now();
      const pid_t child = fork();
      if (child == 0) _exit(0);
      forkOnly += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      if (child > 0) waitpid(child, nullptr, 0);
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.SetIterationTime(seconds);
    worst = std::max(worst, seconds);
  }
  state.counters["worst_ms"] = worst * 1e3;
  state.counters["fork_ms"] = forkOnly * 1e3 / static_cast<double>(state.iterations());
  Midi_Stop();
  Midi_Close();
  Headless_Start({});  // the headless device's own mixing again
}
BENCHMARK(BM_MidiForkWhileASongStarts)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace midi_bench
