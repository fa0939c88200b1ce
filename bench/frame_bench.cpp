// The fill rate of a drawn frame: an empty writer-made map with a message on screen, alone
// and with every full-screen layer the frame draws over it (the positive screen tone, the
// flash and a plain-fade transition), at 640 x 480 and 1280 x 720. And a busy frame: the
// demo's tiles on a 60 x 50 map with 100 characters (its own events and random walkers), a
// 400-character message with an outline, and the three layers.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "demo/demo_game.h"
#include "demo_map_tiles.h"
#include "game_globals.h"
#include "harness/running_game.h"
#include "platform/headless.h"
#include "shell/game_scene.h"
#include "writers/game_folder_writer.h"

namespace {

// The demo's map tiled out to 60 x 50 tiles, its own events joined by random walkers up to
// kBusyEvents in all.
constexpr size_t kBusyEvents = 100;

void MakeBusy(Writer_GameFolder& game) {
  TileDemoMapOut(game, 60, 50);
  AddRandomWalkers(game, kBusyEvents, 14, 2, 2, 4, 6);
}

class RunningGame {
 public:
  RunningGame(int width, int height, bool busy) : game_(folder_.path()) {
    Writer_GameFolder game = busy ? DemoGameData() : Writer_GameFolder::Minimal();
    if (busy) {
      std::string error;
      if (!BuildDemoGame(folder_.path(), error)) {  // the images
        error_ = error;
        return;
      }
      MakeBusy(game);
    } else {
      Game_MapData& map = game.maps[0].map;
      map.mapInfo.width = width / 32 + 2;
      map.mapInfo.height = height / 32 + 2;
      map.AllocateLayers();
    }
    SetScreenSize(game, width, height);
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
    std::string message = "A message of two lines\nover the whole frame";
    if (busy) {
      // Four lines of 100 characters, outlined.
      const std::string words = "The quick brown fox jumps over the lazy dog by the lake. ";
      message = "\\E";
      for (int line = 0; line < 4; ++line) {
        std::string row;
        while (row.size() < 100) row += words;
        message += row.substr(0, 100) + (line < 3 ? "\n" : "");
      }
    }
    G().GameScreen.pendingMessage = message;
    // Long enough for the long message to be typed out.
    for (int i = 0; i < (busy ? 300 : 30); ++i) Pass();
    if (G().ScreenWidth != width || G().ScreenHeight != height ||
        !game_.scene().messageWindow.open) {
      error_ = "the game did not start at its size with the message shown";
    } else if (busy && G().GameMap.events.size() != kBusyEvents) {
      error_ = "the busy map's events are missing";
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
  RunningGame game(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                   state.range(3) != 0);
  if (!game.error().empty()) {
    state.SkipWithError(game.error().c_str());
    return;
  }
  const bool layers = state.range(2) != 0;
  for (auto _ : state) {
    if (layers) RunningGame::FullScreenLayers();
    game.Pass();
  }
  std::string label = layers ? "message, tone, flash, transition" : "message";
  if (state.range(3) != 0) label = "busy map, " + label;
  state.SetLabel(label);
}
BENCHMARK(BM_DrawnFrame)
    ->Args({640, 480, 0, 0})
    ->Args({640, 480, 1, 0})
    ->Args({1280, 720, 0, 0})
    ->Args({1280, 720, 1, 0})
    ->Args({640, 480, 1, 1})
    ->Args({1280, 720, 1, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
