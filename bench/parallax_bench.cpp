// What a panorama and a fog add to a drawn map frame: both layers drawn over a back screen
// of 640 x 480 and of 1280 x 720, each image the screen's size and scrolled off its corner
// (four pieces each), the fog in each of its blend kinds (alpha, add, subtract, multiply).
// Goals: under 1 ms together at 640 x 480, under 2 ms at 1280 x 720. And the whole drawn frame
// of a running game (an empty map of the screen's size) with both layers against the same
// frame without them.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_screen_game.h"
#include "data/game_basic_data.h"
#include "game_globals.h"
#include "harness/running_game.h"
#include "map/parallax_layer.h"
#include "platform/gfx.h"
#include "platform/headless.h"
#include "platform/sys.h"
#include "presentation/graphic_cache.h"
#include "writers/game_folder_writer.h"

namespace {

void WriteImage(const std::string& path, int w, int h, bool fog) {
  std::vector<uint32_t> p(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t a = fog ? static_cast<uint32_t>(((x + y) / 8) % 2 == 0 ? 160 : 60) : 255;
      const uint32_t r = static_cast<uint32_t>(x * 255 / w) * a / 255;
      const uint32_t g = static_cast<uint32_t>(y * 255 / h) * a / 255;
      p[static_cast<size_t>(y) * w + x] = a << 24 | r << 16 | g << 8 | (a / 2);
    }
  }
  Gfx_WritePng(path, p.data(), w, h, w);
}

void BM_PanoramaAndFog(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0));
  const int h = w == 640 ? 480 : 720;
  BenchScreenGame screen("parallax_bench", w, h);
  Game_Globals& g = screen.globals();
  WriteImage(g.DataPath + "pano.png", w, h, false);
  WriteImage(g.DataPath + "fog.png", w, h, true);

  Game_System& s = g.GameSystem;
  s.panoramaNumber = s.fogNumber = -2;
  s.panoramaFileName = "pano.png\n24\n8";
  s.fogFileName = "fog.png\n-16\n8";
  s.fogBlendKind = static_cast<int32_t>(state.range(1));
  s.fogOpacity = 200;
  g.GameScreen.reloadPanorama = g.GameScreen.reloadFog = true;
  Game_ParallaxLayer panorama;
  Game_ParallaxLayer fog;
  panorama.DrawPanorama();  // loads the images
  fog.DrawFog();
  for (int f = 0; f < 37; ++f) {  // off the corner: four pieces each
    panorama.UpdatePanorama();
    fog.UpdateFog();
  }
  for (auto _ : state) {
    panorama.DrawPanorama();
    fog.DrawFog();
  }
}
BENCHMARK(BM_PanoramaAndFog)
    ->ArgNames({"width", "fogKind"})
    ->ArgsProduct({{640, 1280}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMicrosecond);

void BM_MapFrameWithAndWithoutLayers(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0));
  const int h = w == 640 ? 480 : 720;
  const bool layers = state.range(1) != 0;
  Harness_TempFolder folder("parallax_frame_bench");
  Harness_RunningGame running(folder.path());
  Writer_GameFolder game = Writer_GameFolder::Minimal();
  Game_MapData& map = game.maps[0].map;
  map.mapInfo.width = w / 32 + 2;
  map.mapInfo.height = h / 32 + 2;
  map.AllocateLayers();
  game.gameDat.bytes[Game_BasicData::kByteScreenSize] = 1;  // a standard size
  game.gameDat.words[Game_BasicData::kWordScreenWidth] = static_cast<int16_t>(w);
  game.gameDat.words[Game_BasicData::kWordScreenHeight] = static_cast<int16_t>(h);
  Headless_Config config;
  config.realClock = true;
  if (!game.Write(folder.path()) || !running.Start(config)) {
    state.SkipWithError("the game did not start");
    return;
  }
  Game_Globals& g = G();
  WriteImage(g.DataPath + "pano.png", w, h, false);
  WriteImage(g.DataPath + "fog.png", w, h, true);
  if (layers) {
    Game_System& s = g.GameSystem;
    s.panoramaNumber = s.fogNumber = -2;
    s.panoramaFileName = "pano.png\n24\n8";
    s.fogFileName = "fog.png\n-16\n8";
    s.fogBlendKind = 0;
    s.fogOpacity = 200;
    g.GameScreen.reloadPanorama = g.GameScreen.reloadFog = true;
  }
  for (int f = 0; f < 37; ++f) running.Pass();  // off the corner: four pieces each
  const Game_ParallaxLayer* fog = g.GameScreen.fogLayer;
  if (layers && (fog == nullptr || fog->graphic < 0)) {
    state.SkipWithError("the layers were not loaded");
    return;
  }
  for (auto _ : state) running.Pass();
  state.SetLabel(layers ? "panorama and fog" : "no layers");
}
BENCHMARK(BM_MapFrameWithAndWithoutLayers)
    ->ArgNames({"width", "layers"})
    ->ArgsProduct({{640, 1280}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
