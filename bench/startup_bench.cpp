// Start-up to the first drawn frame on the headless device: the command line, the data
// probe, Game.dat, Game.ini, the platform, the databases, one pass of the outer reset loop
// and the first frame (which enters the start map and draws it). The virtual clock makes
// the start-up's fixed waits free, so the figure is the program's own work. Two games made
// by our writers: the minimal one and the demo game. Goal: under 150 ms. Also the minimal
// game beside 10,000 files of a busy parent folder or among them, and one reset pass on a
// game with a large common-event file.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_allocations.h"
#include "demo/demo_game.h"
#include "game_globals.h"
#include "platform/headless.h"
#include "platform/sys.h"
#include "shell/game_main.h"
#include "shell/game_scene.h"
#include "writers/game_folder_writer.h"

namespace fs = std::filesystem;

namespace {

fs::path MakeFolder(const char* name) {
  const fs::path folder =
      fs::temp_directory_path() / ("startup_bench_" + std::to_string(::getpid()) + "_" + name);
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// The seconds of one start to the first frame, on a fresh set of globals and a fresh
// device whose window closes after the first pass (the exit that follows is not counted);
// negative when the start failed.
double StartSeconds(const fs::path& folder) {
  const auto start = std::chrono::steady_clock::now();
  ScopedGlobals globals;
  globals->ProgramFolder = folder.string() + "/";
  Headless_Config config;
  config.passLimit = 1;
  Headless_Start(config);
  if (StartUp({}) != 0) return -1.0;
  {
    Game_Scene scene;
    RunMainLoop(scene);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ExitGame();
  return seconds;
}

// One start per iteration.
void RunStarts(benchmark::State& state, const fs::path& folder) {
  for (auto _ : state) {
    const double seconds = StartSeconds(folder);
    if (seconds < 0.0) {
      state.SkipWithError("start-up failed");
      break;
    }
    state.SetIterationTime(seconds);
  }
  Sys_End();
}

void BM_StartUpMinimalGame(benchmark::State& state) {
  const fs::path folder = MakeFolder("minimal");
  if (!Writer_GameFolder::Minimal().Write(folder.string())) {
    state.SkipWithError("cannot write the game");
    return;
  }
  RunStarts(state, folder);
  fs::remove_all(folder);
}
BENCHMARK(BM_StartUpMinimalGame)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_StartUpDemoGame(benchmark::State& state) {
  const fs::path folder = MakeFolder("demo");
  std::string error;
  if (!BuildDemoGame(folder.string(), error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  RunStarts(state, folder);
  fs::remove_all(folder);
}
BENCHMARK(BM_StartUpDemoGame)->UseManualTime()->Unit(benchmark::kMillisecond);

// Starts the minimal game in `busy` and in `quiet` in turns, a name added to `changed` just
// before each start; the iteration time is the busy start, "vs_quiet" its time over the
// quiet one. `busy`'s 10,000 files are made by the caller.
void RunBusyAgainstQuiet(benchmark::State& state, const fs::path& busy, const fs::path& quiet,
                         const fs::path& changed) {
  if (!Writer_GameFolder::Minimal().Write(quiet.string()) ||
      !Writer_GameFolder::Minimal().Write(busy.string())) {
    state.SkipWithError("cannot write the game");
    return;
  }
  double busySeconds = 0.0, quietSeconds = 0.0;
  for (auto _ : state) {
    // A name added: the folder's listing is new again.
    const fs::path mark = changed / "changed.txt";
    fs::remove(mark);
    std::ofstream(mark).put('x');
    const double busyTime = StartSeconds(busy);
    const double quietTime = StartSeconds(quiet);
    if (busyTime < 0.0 || quietTime < 0.0) {
      state.SkipWithError("start-up failed");
      break;
    }
    state.SetIterationTime(busyTime);
    busySeconds += busyTime;
    quietSeconds += quietTime;
  }
  Sys_End();
  if (quietSeconds > 0.0) state.counters["vs_quiet"] = busySeconds / quietSeconds;
}

// The minimal game in a folder whose parent holds 10,000 files and changed just before each
// start.
void BM_StartUpInBusyParent(benchmark::State& state) {
  const fs::path quiet = MakeFolder("quiet");
  const fs::path parent = MakeFolder("busy");
  for (int i = 0; i < 10000; ++i) std::ofstream(parent / ("file" + std::to_string(i) + ".txt"));
  RunBusyAgainstQuiet(state, parent / "game", quiet, parent);
  fs::remove_all(quiet);
  fs::remove_all(parent);
}
BENCHMARK(BM_StartUpInBusyParent)->UseManualTime()->Unit(benchmark::kMillisecond);

// The minimal game in a folder that itself holds 10,000 more files and changed just before
// each start (the archive probes look for names missing there).
void BM_StartUpInBusyGameFolder(benchmark::State& state) {
  const fs::path quiet = MakeFolder("quiet_game");
  const fs::path busy = MakeFolder("busy_game");
  for (int i = 0; i < 10000; ++i) std::ofstream(busy / ("file" + std::to_string(i) + ".txt"));
  RunBusyAgainstQuiet(state, busy, quiet, busy);
  fs::remove_all(quiet);
  fs::remove_all(busy);
}
BENCHMARK(BM_StartUpInBusyGameFolder)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// One pass of the outer reset loop on a game with 4,000 common events of 200 commands each
// (goal under 40 ms): Game.dat, CommonEvent.dat, the databases, fonts, every game object
// and the tilesets.
void BM_ResetPassLargeCommonEvents(benchmark::State& state) {
  const fs::path folder = MakeFolder("reset");
  Writer_GameFolder game = Writer_GameFolder::Minimal();
  Game_CommonEvent event;
  Game_EventCommand add;
  add.args = {121, 2000000, 1, 0, 0x100};  // a variable operation
  event.commands.assign(200, add);
  event.commands.push_back(Game_EventCommand{});
  const int events = static_cast<int>(state.range(0));
  game.commonEvents.assign(static_cast<size_t>(events), event);
  for (size_t i = 0; i < game.commonEvents.size(); ++i) {
    game.commonEvents[i].id = static_cast<int32_t>(i);
    game.commonEvents[i].name = "event " + std::to_string(i);
  }
  if (!game.Write(folder.string())) {
    state.SkipWithError("cannot write the game");
    return;
  }
  {
    ScopedGlobals globals;
    globals->ProgramFolder = folder.string() + "/";
    Headless_Config config;
    config.passLimit = 1;
    Headless_Start(config);
    if (StartUp({}) != 0) {
      state.SkipWithError("start-up failed");
    } else {
      Game_Scene scene;
      // The first reset reads over the start-up's lists; from then on the commands keep their
      // storage, so "allocs" (per reset) does not grow with the commands.
      globals->GameScreen.runState = 0;
      ResetPass(scene, false);
      const long before = BenchAllocationCount();
      for (auto _ : state) {
        globals->GameScreen.runState = 0;  // a reset is asked for
        benchmark::DoNotOptimize(ResetPass(scene, false));
      }
      ReportAllocationsSince(state, before);
      state.counters["commands"] = events * 201.0;
    }
    ExitGame();
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_ResetPassLargeCommonEvents)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace
