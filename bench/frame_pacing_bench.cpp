// Frame pacing on the real clock: the frame loop's timing with frames of varying cost, as a
// real window shows them. Reports how far the gaps between shown frames stray from the
// frame period (90th percentile and worst, in ms) and the passes a second, for a 60 and a
// 30 frames-a-second game in the catch-up mode and for the precise mode.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "game_globals.h"
#include "platform/headless.h"
#include "platform/sys.h"
#include "platform/timer.h"
#include "shell/frame_timing.h"
#include "shell/game_scene.h"

namespace {

// range(0): FrameMultiplier (1 or 2); range(1): 1 for the precise mode (measured 60).
void BM_FramePacingRealClock(benchmark::State& state) {
  const int multiplier = static_cast<int>(state.range(0));
  const bool precise = state.range(1) != 0;
  std::vector<double> deviations;
  double passesPerSecond = 0;
  for (auto _ : state) {
    ScopedGlobals globals;
    Headless_Config config;
    config.realClock = true;
    Headless_Start(config);
    G().FrameMultiplier = multiplier;
    G().GameScreen.measuredFps = precise ? 60 : 0;
    G().GameSystem.frameStep = 1.0f;
    Game_Scene scene;
    Game_FrameTiming timing;
    StartFrameTiming(scene, timing);
    const int passes = 60 / multiplier;
    std::vector<int64_t> shown;
    for (int p = 0; p < passes; ++p) {
      WaitForNextPass(scene, timing);
      shown.push_back(Time_GetMicros());
      Time_Wait(1 + (p * 7) % (multiplier == 1 ? 12 : 25));  // the frame's own work
      scene.drewLastPass = scene.drawThisPass;
      if (scene.drawThisPass) scene.drawAccumulator = 0.0f;
    }
    Sys_End();
    const double period = precise ? 16.65 : multiplier * 50.0 / 3.0;
    for (size_t i = 2; i < shown.size(); ++i) {
      deviations.push_back(std::abs((shown[i] - shown[i - 1]) / 1000.0 - period));
    }
    passesPerSecond = (shown.size() - 2) * 1e6 / static_cast<double>(shown.back() - shown[1]);
  }
  std::sort(deviations.begin(), deviations.end());
  state.counters["p90_off_ms"] = deviations[deviations.size() * 9 / 10];
  state.counters["worst_off_ms"] = deviations.back();
  state.counters["passes_per_s"] = passesPerSecond;
}
BENCHMARK(BM_FramePacingRealClock)
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({1, 1})
    ->ArgNames({"multiplier", "precise"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
