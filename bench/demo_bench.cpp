// The demo game running on the headless device: one whole frame (input, update and draw at
// 640 x 480; goal under 2 ms on one core) and the resident memory of the running game
// (VmRSS, goal under 80 MB). The frames are stepped as the frame loop runs them, without
// its waits, so the figure is the game's own work per frame.
#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "demo/demo_game.h"
#include "harness/running_game.h"
#include "platform/headless.h"
#include "shell/globals.h"

namespace {

// The resident set of this process in kilobytes, from /proc/self/status (0 when unknown).
double ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) {
      std::istringstream fields(line.substr(6));
      double kb = 0;
      fields >> kb;
      return kb;
    }
  }
  return 0;
}

// The demo game built into a temporary folder, started and past its first 150 frames, with
// keys held in the passes the script names.
class RunningDemo {
 public:
  explicit RunningDemo(const std::map<int, int>& script = {}) : game_(folder_.path()) {
    std::string error;
    if (!BuildDemoGame(folder_.path(), error)) {
      error_ = error;
      return;
    }
    Headless_Config config;
    config.realClock = true;
    for (const auto& [pass, key] : script) config.script[pass].keys = {key};
    if (!game_.Start(config)) {
      error_ = game_.error();
      return;
    }
    for (int i = 0; i < 150; ++i) Pass();  // the map entered, the party set up
    if (G().GameMap.mapId != 0) error_ = "the start map was not entered";
  }

  void Pass() { game_.Pass(); }
  const std::string& error() const { return error_; }

 private:
  Harness_TempFolder folder_{"demo_bench"};
  Harness_RunningGame game_;
  std::string error_;
};

void BM_DemoFrame640x480(benchmark::State& state) {
  RunningDemo demo;
  if (!demo.error().empty()) {
    state.SkipWithError(demo.error().c_str());
    return;
  }
  for (auto _ : state) demo.Pass();
  state.counters["VmRSS_MB"] = ResidentKilobytes() / 1024.0;
}
BENCHMARK(BM_DemoFrame640x480)->Unit(benchmark::kMicrosecond);

// The same with the gardener's greeting typed out and his three choices open: one step
// right to face him, Enter, and the windows stay up while the frames are measured.
void BM_DemoFrameTalking640x480(benchmark::State& state) {
  RunningDemo demo({{30, 0xCD}, {60, 0x1C}});
  if (!demo.error().empty()) {
    state.SkipWithError(demo.error().c_str());
    return;
  }
  if (G().GameScreen.pendingChoices.empty()) {
    state.SkipWithError("the gardener's choices are not open");
    return;
  }
  for (auto _ : state) demo.Pass();
}
BENCHMARK(BM_DemoFrameTalking640x480)->Unit(benchmark::kMicrosecond);

}  // namespace
