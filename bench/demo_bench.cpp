// The demo game running on the headless device: one whole frame (input, update and draw at
// 640 x 480; goal under 2 ms on one core) and the resident memory of the running game
// (VmRSS, goal under 80 MB). The frames are stepped as the frame loop runs them, without
// its waits, so the figure is the game's own work per frame.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "demo/demo_game.h"
#include "platform/gfx_surface.h"
#include "platform/headless.h"
#include "platform/sys.h"
#include "shell/game_main.h"
#include "shell/game_scene.h"
#include "shell/globals.h"

namespace fs = std::filesystem;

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
  explicit RunningDemo(const std::map<int, int>& script = {}) {
    folder_ = fs::temp_directory_path() / ("demo_bench_" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    std::string error;
    if (!BuildDemoGame(folder_.string(), error)) {
      error_ = error;
      return;
    }
    globals_->ProgramFolder = folder_.string() + "/";
    Headless_Config config;
    config.realClock = true;
    for (const auto& [pass, key] : script) config.script[pass].keys = {key};
    Headless_Start(config);
    const std::vector<std::string> words;
    if (StartUp(words) != 0) {
      error_ = "start-up failed";
      return;
    }
    started_ = true;
    scene_ = std::make_unique<Game_Scene>();
    if (!ResetPass(*scene_, true)) {
      error_ = "the reset pass failed";
      return;
    }
    for (int i = 0; i < 150; ++i) Pass();  // the map entered, the party set up
    if (G().GameMap.mapId != 0) error_ = "the start map was not entered";
  }
  ~RunningDemo() {
    scene_.reset();
    if (started_) ExitGame();
    Sys_End();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  // One pass as the frame loop runs it, the frame drawn.
  void Pass() {
    Sys_BeginPass();
    Sys_ProcessMessages();
    if (scene_->drewLastPass) Gfx_Flip();
    G().GameInput.Update();
    scene_->drawThisPass = true;
    scene_->UpdateFrame();
  }
  const std::string& error() const { return error_; }

 private:
  ScopedGlobals globals_;
  fs::path folder_;
  std::unique_ptr<Game_Scene> scene_;
  std::string error_;
  bool started_ = false;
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
