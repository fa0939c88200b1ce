// The real executable as a player starts it: the demo game, built by our writers into a
// temporary folder, run by the built `player` (or the one $PLAYER_BENCH_PLAYER names).
// Each figure is printed beside its goal:
// - start to exit after the first frame, headless, one pass: with the General MIDI sound font
//   installed and with $SOUND_FONT naming no file (goals: under 0.1 s on an idle machine, and
//   with the font at most 1.25 times the time without it);
// - the peak resident memory of that run (goal: at most 60 MB while no MIDI music plays);
// - the shared libraries the dynamic loader maps at start, as `ldd` counts them (goal: 75).
// $PLAYER_BENCH_BASELINE may name a second executable (an older build): it is run in turns
// with the first, in the same loop, and its figures carry the prefix "old_". The first frame
// in a real window is player_window_bench.cpp.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "player_process.h"

namespace player_process_bench {

namespace {

using namespace player_process;
using Clock = std::chrono::steady_clock;

constexpr double kGoalSeconds = 0.1;
constexpr double kGoalVsNoFont = 1.25;
constexpr double kGoalPeakMb = 60.0;
constexpr double kGoalLibraries = 75.0;

struct Run {
  double seconds = -1.0;  // negative: the run failed
  double peakMb = 0.0;
};

// One headless start to the exit after the first frame. With `memory`, the player runs under
// /usr/bin/time, which reports its peak resident set: a process started from this one
// directly would count this process's own memory, since the kernel keeps the largest resident
// set a process had across its exec.
Run StartToFirstFrame(const std::string& player, const std::string& folder, bool soundFont,
                      bool memory = false) {
  std::vector<std::string> set = {"PLAYER_DEVICE=headless", "PLAYER_HEADLESS_PASSES=1"};
  if (!soundFont) set.push_back("SOUND_FONT=/nonexistent/no_font.sf2");
  const std::vector<std::string> env = Environment(
      set, soundFont ? std::vector<std::string>{"SOUND_FONT"} : std::vector<std::string>{});
  const std::string report = folder + "/peak_kb.txt";
  std::vector<std::string> args = {player};
  if (memory) args = {"/usr/bin/time", "-f", "%M", "-o", report, player};
  Run run;
  const auto start = Clock::now();
  const pid_t pid = Spawn(args, folder, env);
  if (pid < 0) return run;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return run;
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (memory) {
    std::ifstream in(report);
    double kb = 0.0;
    if (!(in >> kb)) run.seconds = -1.0;
    run.peakMb = kb / 1024.0;
    std::remove(report.c_str());
  }
  return run;
}

// Every player's runs, in turns, with the sound font and without it; the iteration time is the
// first player's start with the font. False, with the benchmark skipped, when a run failed.
struct PlayerRuns {
  std::vector<Player> players;
  std::vector<std::vector<Run>> withFont, noFont;  // per player

  double Median(size_t player, bool font, double Run::*figure) const {
    std::vector<double> values;
    for (const Run& run : (font ? withFont : noFont)[player]) values.push_back(run.*figure);
    return player_process::Median(values);
  }
};

bool RunInTurns(benchmark::State& state, bool memory, PlayerRuns& runs) {
  std::string error;
  const std::string& folder = DemoFolder(error);
  if (folder.empty()) {
    state.SkipWithError(error.c_str());
    return false;
  }
  runs.players = Players();
  runs.withFont.assign(runs.players.size(), {});
  runs.noFont.assign(runs.players.size(), {});
  for (auto _ : state) {
    for (size_t p = 0; p < runs.players.size(); ++p) {
      const Run font = StartToFirstFrame(runs.players[p].path, folder, true, memory);
      const Run none = StartToFirstFrame(runs.players[p].path, folder, false, memory);
      if (font.seconds < 0.0 || none.seconds < 0.0) {
        state.SkipWithError(("the player failed: " + runs.players[p].path).c_str());
        return false;
      }
      if (p == 0) state.SetIterationTime(font.seconds);
      runs.withFont[p].push_back(font);
      runs.noFont[p].push_back(none);
    }
  }
  return true;
}

// Start to the exit after the first frame, with and without the sound font.
void BM_PlayerStartToFirstFrame(benchmark::State& state) {
  PlayerRuns runs;
  if (!RunInTurns(state, false, runs)) return;
  for (size_t p = 0; p < runs.players.size(); ++p) {
    const std::string& x = runs.players[p].prefix;
    const double font = runs.Median(p, true, &Run::seconds);
    const double none = runs.Median(p, false, &Run::seconds);
    state.counters[x + "s"] = font;
    state.counters[x + "s_no_font"] = none;
    state.counters[x + "vs_no_font"] = none > 0.0 ? font / none : 0.0;
  }
  state.counters["goal_s"] = kGoalSeconds;
  state.counters["goal_vs_no_font"] = kGoalVsNoFont;
}
BENCHMARK(BM_PlayerStartToFirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);

// The peak resident memory of the headless start to the first frame, with the sound font
// installed (the demo plays no MIDI music before its first frame) and without.
void BM_PlayerPeakMemory(benchmark::State& state) {
  PlayerRuns runs;
  if (!RunInTurns(state, true, runs)) return;
  for (size_t p = 0; p < runs.players.size(); ++p) {
    state.counters[runs.players[p].prefix + "peak_MB"] = runs.Median(p, true, &Run::peakMb);
    state.counters[runs.players[p].prefix + "peak_MB_no_font"] =
        runs.Median(p, false, &Run::peakMb);
  }
  state.counters["goal_peak_MB"] = kGoalPeakMb;
}
BENCHMARK(BM_PlayerPeakMemory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The libraries the dynamic loader maps for the executable before its first instruction, as
// `ldd` lists them (it runs the loader with LD_TRACE_LOADED_OBJECTS): the lines that name a
// file ("name => path"). -1 when the loader could not be run.
int LoadedLibraries(const std::string& player) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = Spawn({player}, "/", Environment({"LD_TRACE_LOADED_OBJECTS=1"}), fds[1]);
  close(fds[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  close(fds[0]);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  int count = 0;
  for (size_t at = 0; (at = text.find(" => ", at)) != std::string::npos; at += 4) ++count;
  return count;
}

void BM_PlayerSharedLibraries(benchmark::State& state) {
  const std::vector<Player> players = Players();
  std::vector<int> counts(players.size(), -1);
  for (auto _ : state) {
    for (size_t p = 0; p < players.size(); ++p) counts[p] = LoadedLibraries(players[p].path);
  }
  for (size_t p = 0; p < players.size(); ++p) {
    if (counts[p] < 0) {
      state.SkipWithError(("the loader could not list " + players[p].path).c_str());
      return;
    }
    state.counters[players[p].prefix + "libraries"] = counts[p];
  }
  state.counters["goal_libraries"] = kGoalLibraries;
}
BENCHMARK(BM_PlayerSharedLibraries)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

}  // namespace player_process_bench
