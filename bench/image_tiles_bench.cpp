// Image-tile mode on a 640 x 480 back screen: a 200 x 200 map whose bottom layer is full,
// middle layer one cell in three, top layer one in seventeen, drawn at zoom 100 and zoomed
// out to 50 (four times the cells); and the rebuild of the table of empty runs alone, which
// happens whenever the view scrolls by a tile. Goals: under 1 ms drawn, under 0.3 ms rebuilt.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_screen_game.h"
#include "game_globals.h"
#include "map/map_renderer.h"
#include "platform/gfx.h"
#include "platform/headless.h"
#include "platform/sys.h"
#include "presentation/graphic_cache.h"

namespace {

constexpr int32_t kSize = 200;

void WriteTile(const std::string& path, int w, int h, uint32_t colour, int frames) {
  std::vector<uint32_t> p(static_cast<size_t>(w) * h * frames);
  for (size_t i = 0; i < p.size(); ++i) p[i] = (i / 7) % 5 == 0 ? 0 : colour + (i % 31);
  Gfx_WritePng(path, p.data(), w, h * frames, w);
}

class ImageTileGame {
 public:
  ImageTileGame() : screen_("image_tiles_bench") {
    Game_Globals& g = screen_.globals();
    WriteTile(g.DataPath + "ground.png", 32, 32, 0xFF406020u, 1);
    WriteTile(g.DataPath + "bush.png", 40, 48, 0xFF20A040u, 2);
    WriteTile(g.DataPath + "lamp.png", 32, 64, 0xFFE0C040u, 4);
    Game_System& s = g.GameSystem;
    s.tileMode = 1;
    s.imageTileNames.assign(41, "");
    s.imageTileOffsetX.assign(41, 0);
    s.imageTileOffsetY.assign(41, 0);
    s.imageTileFrameCounts.assign(41, 1);
    s.imageTileFrameDurations.assign(41, 10);
    s.imageTileNames[38] = "ground.png";
    s.imageTileNames[39] = "bush.png";
    s.imageTileFrameCounts[39] = 2;
    s.imageTileOffsetX[39] = -4;
    s.imageTileOffsetY[39] = -16;
    s.imageTileNames[40] = "lamp.png";
    s.imageTileFrameCounts[40] = 4;
    s.imageTileOffsetY[40] = -32;

    Game_Map& map = g.GameMap;
    map.mapId = 0;
    map.mapData.mapInfo.width = kSize;
    map.mapData.mapInfo.height = kSize;
    map.mapData.AllocateLayers();
    for (size_t i = 0; i < map.mapData.layers[0].size(); ++i) {
      map.mapData.layers[0][i] = 5;
      map.mapData.layers[1][i] = i % 3 == 0 ? 6 : 100000;
      map.mapData.layers[2][i] = i % 17 == 0 ? 7 : 100000;
    }
    map.tileFlags.assign(64, 0);
    map.tileFlags[41] = 0x100;  // the lamps over the characters
    renderer_ = std::make_unique<Game_MapRenderer>();
  }
  Game_MapRenderer& renderer() { return *renderer_; }

 private:
  BenchScreenGame screen_;  // first in, last out: the renderer goes before the globals
  std::unique_ptr<Game_MapRenderer> renderer_;
};

void BM_ImageTilesFrame(benchmark::State& state) {
  ImageTileGame game;
  Game_Globals& g = G();
  g.GameMap.zoomPercent = static_cast<int32_t>(state.range(0));
  g.GameMap.zoomCenterX = 320;
  g.GameMap.zoomCenterY = 240;
  Game_MapRenderer& renderer = game.renderer();
  for (auto _ : state) {
    g.GameScreen.tileAreaStartX = kTileAreaNotComputed;
    renderer.originX = 1600;
    renderer.originY = 1600;
    renderer.DrawLayers(0, -1);
    renderer.DrawLayers(2, -1);
  }
}
BENCHMARK(BM_ImageTilesFrame)->ArgName("zoom")->Arg(100)->Arg(50)->Unit(benchmark::kMicrosecond);

void BM_ImageTilesEmptyRunsRebuild(benchmark::State& state) {
  ImageTileGame game;
  Game_Globals& g = G();
  g.GameMap.zoomPercent = 50;
  Game_MapRenderer& renderer = game.renderer();
  g.GameScreen.tileAreaStartX = kTileAreaNotComputed;
  renderer.ComputeImageTileArea();
  for (auto _ : state) {
    g.GameScreen.tileSkipTableDirty = true;
    renderer.RebuildEmptyRuns();
  }
}
BENCHMARK(BM_ImageTilesEmptyRunsRebuild)->Unit(benchmark::kMicrosecond);

}  // namespace
