// Start-up to the first drawn frame on the headless device: the command line, the data
// probe, Game.dat, Game.ini, the platform, the databases, one pass of the outer reset loop
// and the first frame (which enters the start map and draws it). The virtual clock makes
// the start-up's fixed waits free, so the figure is the program's own work. Two games made
// by our writers: the minimal one and the demo game. Goal: under 150 ms.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "demo/demo_game.h"
#include "platform/headless.h"
#include "platform/sys.h"
#include "shell/game_main.h"
#include "shell/game_scene.h"
#include "shell/globals.h"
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

// One start to the first frame per iteration, each on a fresh set of globals and a fresh
// device whose window closes after the first pass.
void RunStarts(benchmark::State& state, const fs::path& folder) {
  const std::vector<std::string> words;
  for (auto _ : state) {
    ScopedGlobals globals;
    globals->ProgramFolder = folder.string() + "/";
    Headless_Config config;
    config.passLimit = 1;
    Headless_Start(config);
    if (StartUp(words) != 0) {
      state.SkipWithError("start-up failed");
      break;
    }
    {
      Game_Scene scene;
      RunMainLoop(scene);
    }
    state.PauseTiming();
    ExitGame();
    state.ResumeTiming();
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
BENCHMARK(BM_StartUpMinimalGame)->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_StartUpDemoGame)->Unit(benchmark::kMillisecond);

}  // namespace
