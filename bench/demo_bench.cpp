// The demo game running on the headless device: one whole frame (input, update and draw at
// 640 x 480; goal under 2 ms on one core) and the resident memory of the running game
// (VmRSS, goal under 60 MB plus the General MIDI sound font: run once with SOUND_FONT naming
// no file to see it without). The demo's busiest frame (its pictures, the evening tone, the
// mist, the gardener's two windows and 20 characters) at 640 x 480 and 1280 x 720 (goals
// under 1 ms and 2.5 ms). The frames are stepped as the frame loop runs them, without its
// waits, so the figure is the game's own work per frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>

#include "demo/demo_game.h"
#include "demo/demo_screen.h"
#include "demo_map_tiles.h"
#include "game_globals.h"
#include "harness/running_game.h"
#include "platform/headless.h"
#include "process_memory.h"

namespace {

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

// The busiest frame the demo shows, at the screen size of the arguments: the gardener's
// choices open over his dark panel (two windows and a picture) with the leaf drifting over
// the lake, the evening tone, the mist, and 20 characters: the party of three, the demo's
// own events and villagers walking at random. The garden is tiled out to cover the larger
// screen.
constexpr size_t kBusiestCharacters = 20;
constexpr int kPartySize = 3;

void BM_DemoBusiestFrame(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  Harness_TempFolder folder{"demo_busiest_bench"};
  std::string error;
  if (!BuildDemoGame(folder.path(), error)) {  // the images and sounds
    state.SkipWithError(error.c_str());
    return;
  }
  Writer_GameFolder game = DemoGameData();
  TileDemoMapOut(game, std::max(kDemoMapWidth, (width + 15) / 16),
                 std::max(kDemoMapHeight, (height + 15) / 16));
  AddRandomWalkers(game, kBusiestCharacters - kPartySize, 8, 3, 4, 4, 8);
  SetScreenSize(game, width, height);
  if (!game.Write(folder.path())) {
    state.SkipWithError("the game folder could not be written");
    return;
  }
  Headless_Config config;
  config.realClock = true;
  config.script[30].keys = {0xCD};  // one step right to face the gardener
  config.script[60].keys = {0x1C};  // talk
  Harness_RunningGame running(folder.path());
  if (!running.Start(config)) {
    state.SkipWithError(running.error().c_str());
    return;
  }
  running.RunTo(150);
  Game_Globals& g = G();
  if (g.ScreenWidth != width || g.ScreenHeight != height || g.GameScreen.pendingChoices.empty()) {
    state.SkipWithError("the demo did not start at its size with the gardener's choices open");
    return;
  }
  for (auto _ : state) {
    g.GameSystem.toneR = kDemoEveningRed;
    g.GameSystem.toneG = kDemoEveningGreen;
    g.GameSystem.toneB = kDemoEveningBlue;
    running.Pass();
  }
  state.counters["characters"] = static_cast<double>(g.GameMap.events.size() + kPartySize);
  state.counters["VmRSS_MB"] = ResidentKilobytes() / 1024.0;
}
BENCHMARK(BM_DemoBusiestFrame)->Args({640, 480})->Args({1280, 720})->Unit(benchmark::kMicrosecond);

}  // namespace
