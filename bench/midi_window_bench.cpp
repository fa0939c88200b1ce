// The demo in a real window at its first MIDI song: the game, in a child process, on the SDL2
// device in an X server of our own (Xvfb) with SDL's `disk` sound driver, plays the lake keys
// (right, talk, and the answer that starts the garden's song as MIDI at pass 175), and each
// pass of the frame loop, at 60 a second, is timed (its work, not the loop's wait) until the song
// has sounded for a second. Figures: the longest pass from the MIDI song's request on, with the
// pass it fell on, the longest of the passes before it after the window's first ten (goal:
// every pass under 50 ms; the song's font and instruments used to load in the pass that asked
// for it), and the median time from the request to the song's first sound (it starts once its
// instruments are loaded). Skipped without Xvfb.
//
// The same with a giant song asked by its file name at pass 175 in place of the answer: 64
// tracks of 262,144 events (64 MB), which the MIDI player refuses; its passes are timed for
// three seconds from the request (its file used to be read and scanned in the pass that asked
// for it).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../tests/platform/xvfb_support.h"
#include "game_globals.h"
#include "harness/running_game.h"
#include "platform/midi.h"
#include "player_process.h"
#include "writers/midi_file_writer.h"

namespace midi_window_bench {

namespace {

constexpr double kGoalMs = 50.0;
constexpr int kMidiPass = 175;  // the answer that starts the MIDI song
constexpr int kMaxPasses = 1200;
// The first passes draw the window's first frames and are left out of the passes before it.
constexpr int kSettlingPasses = 10;

// The giant song, in the demo's folder beside its music.
constexpr const char* kGiantSong = "BGM/giant.mid";
// Passes timed after the giant song's request.
constexpr int kGiantPasses = 180;

// In the child: the demo's passes in the window until the MIDI song has played a second (or,
// with `giant`, for kGiantPasses after the giant song was asked for); "longest_ms pass
// others_ms start_delay_ms" (a delay of -1: the song did not sound), or why not.
std::string TimePasses(const std::string& folder, bool giant) {
  const std::string keys = folder + "/lake_keys.txt";
  std::ofstream out(keys);
  out << "40 0xCD\n70 0x1C\n";
  if (!giant) out << kMidiPass << " 0x1C\n";
  out.close();
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", (folder + "/sound.raw").c_str(), 1);
  setenv("PLAYER_HEADLESS_KEYS", keys.c_str(), 1);
  unsetenv("PLAYER_DEVICE");
  unsetenv("PLAYER_HEADLESS_PASSES");
  Harness_RunningGame game(folder);
  if (!game.StartInWindow()) return "error " + game.error();
  using Clock = std::chrono::steady_clock;
  const auto ms = [](Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
  };
  double longest = 0.0, others = 0.0;
  int at = 0;
  Clock::time_point asked{}, started{};
  const auto first = Clock::now();
  const auto result = [&] {
    char line[128];
    std::snprintf(line, sizeof line, "%.2f %d %.2f %.1f", longest, at, others,
                  started == Clock::time_point{} ? -1.0 : ms(started - asked));
    return std::string(line);
  };
  for (int pass = 1; pass <= kMaxPasses; ++pass) {
    // Passes at the game's 60 a second, as the frame loop waits for them.
    std::this_thread::sleep_until(first + pass * std::chrono::microseconds(1000000 / 60));
    const auto start = Clock::now();
    // The event command that plays music by its file name.
    if (giant && pass == kMidiPass) G().SoundManager.PlayFile(0, 0, 0, 100, 100, 0, kGiantSong);
    game.Pass();
    const auto end = Clock::now();
    if (pass < kMidiPass) {
      if (pass > kSettlingPasses) others = std::max(others, ms(end - start));
      continue;
    }
    if (pass == kMidiPass) asked = start;
    if (ms(end - start) > longest) {
      longest = ms(end - start);
      at = pass;
    }
    // The song sounds once its player's position moves (it is 0 while the song is prepared).
    if (started == Clock::time_point{} && Midi_GetPositionMs() > 0) started = end;
    if (giant ? pass == kMidiPass + kGiantPasses
              : started != Clock::time_point{} && ms(end - started) > 1000.0) {
      return result();
    }
  }
  return giant ? result() : "error: the MIDI song did not start";
}

// Arg: 1 for the giant song.
void BM_DemoLongestFrameAtTheFirstMidiSong(benchmark::State& state) {
  if (!HaveProgram("Xvfb")) {
    state.SkipWithError("no Xvfb");
    return;
  }
  std::string error;
  const std::string& folder = player_process::DemoFolder(error);
  if (folder.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  const bool giant = state.range(0) == 1;
  if (giant) {
    const std::vector<uint8_t> song = WriteMidiNotesSong(64, 262144, 7);
    std::ofstream(folder + "/Data/" + kGiantSong, std::ios::binary)
        .write(reinterpret_cast<const char*>(song.data()),
               static_cast<std::streamsize>(song.size()));
  }
  double worst = 0.0, worstOthers = 0.0;
  int worstPass = 0;
  std::vector<double> delays;
  for (auto _ : state) {
    XServer server;
    if (!server.Start()) {
      state.SkipWithError("Xvfb did not start");
      return;
    }
    ScopedEnv display("DISPLAY", server.display());
    ScopedEnv driver("SDL_VIDEODRIVER", "x11");
    const std::string result = RunInChild([&] { return TimePasses(folder, giant); }, 120);
    double longest = 0.0, others = 0.0, delay = 0.0;
    int at = 0;
    if (std::sscanf(result.c_str(), "%lf %d %lf %lf", &longest, &at, &others, &delay) != 4) {
      state.SkipWithError(("the run failed: " + result).c_str());
      return;
    }
    state.SetIterationTime(longest / 1000.0);
    if (longest > worst) worstPass = at;
    worst = std::max(worst, longest);
    worstOthers = std::max(worstOthers, others);
    if (delay >= 0) delays.push_back(delay);
  }
  if (!delays.empty()) state.counters["song_starts_after_ms"] = player_process::Median(delays);
  state.counters["longest_from_midi_ms"] = worst;
  state.counters["at_pass"] = worstPass;
  state.counters["longest_before_ms"] = worstOthers;
  state.counters["goal_ms"] = kGoalMs;
}
BENCHMARK(BM_DemoLongestFrameAtTheFirstMidiSong)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

}  // namespace midi_window_bench
