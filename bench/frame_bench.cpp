// The fill rate of a drawn frame: an empty writer-made map with a message on screen, alone
// and with every full-screen layer the frame draws over it (the positive screen tone, the
// flash and a plain-fade transition), at 640 x 480 and 1280 x 720.
#include <benchmark/benchmark.h>

#include <string>

#include "harness/running_game.h"
#include "platform/headless.h"
#include "shell/game_scene.h"
#include "shell/globals.h"
#include "writers/game_folder_writer.h"

namespace {

class RunningGame {
 public:
  RunningGame(int width, int height) : game_(folder_.path()) {
    Writer_GameFolder game = Writer_GameFolder::Minimal();
    game.gameDat.bytes[Game_BasicData::kByteScreenSize] = 1;  // a standard size
    game.gameDat.words[Game_BasicData::kWordScreenWidth] = static_cast<int16_t>(width);
    game.gameDat.words[Game_BasicData::kWordScreenHeight] = static_cast<int16_t>(height);
    Game_MapData& map = game.maps[0].map;
    map.mapInfo.width = width / 32 + 2;
    map.mapInfo.height = height / 32 + 2;
    map.AllocateLayers();
    if (!game.Write(folder_.path())) {
      error_ = "the game folder could not be written";
      return;
    }
    Headless_Config config;
    config.realClock = true;
    if (!game_.Start(config)) {
      error_ = game_.error();
      return;
    }
    G().GameScreen.pendingMessage = "A message of two lines\nover the whole frame";
    for (int i = 0; i < 30; ++i) Pass();
    if (G().ScreenWidth != width || G().ScreenHeight != height ||
        !game_.scene().messageWindow.open) {
      error_ = "the game did not start at its size with the message shown";
    }
  }

  void Pass() { game_.Pass(); }
  // Keeps the tone, the flash and a transition running at half strength.
  static void FullScreenLayers() {
    Game_Globals& g = G();
    g.GameSystem.toneR = 40;
    g.GameSystem.toneG = 20;
    g.GameSystem.flashR = 255;
    g.GameSystem.flashRemaining = 30;
    g.GameSystem.flashTotal = 60;
    Game_Screen& s = g.GameScreen;
    s.transitionActive = true;
    s.transitionPlain = 1;
    s.transitionTotal = 60;
    s.transitionRemaining = 31;
    s.transitionCounter = 30;
  }
  const std::string& error() const { return error_; }

 private:
  Harness_TempFolder folder_{"frame_bench"};
  Harness_RunningGame game_;
  std::string error_;
};

void BM_DrawnFrame(benchmark::State& state) {
  RunningGame game(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (!game.error().empty()) {
    state.SkipWithError(game.error().c_str());
    return;
  }
  const bool layers = state.range(2) != 0;
  for (auto _ : state) {
    if (layers) RunningGame::FullScreenLayers();
    game.Pass();
  }
  state.SetLabel(layers ? "message, tone, flash, transition" : "message");
}
BENCHMARK(BM_DrawnFrame)
    ->Args({640, 480, 0})
    ->Args({640, 480, 1})
    ->Args({1280, 720, 0})
    ->Args({1280, 720, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
