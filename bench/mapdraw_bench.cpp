// One frame of the map draw pass on a 640x480 back screen: the three tile layers through the
// map renderer (tile size 16 and 32; layer 0 chips, layer 1 autotiles, layer 2 mostly empty
// with some over-character chips), and the whole pass with 100 characters sorted between
// the over-character rows, all of them on the screen. Images are drawn here and loaded
// through the graphics table.
// Compare with the raw tile blit figure of gfx_bench.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_screen_game.h"
#include "game_globals.h"
#include "map/game_map.h"
#include "map/map_renderer.h"
#include "platform/gfx.h"
#include "platform/headless.h"
#include "platform/sys.h"
#include "presentation/graphic_cache.h"
#include "shell/game_scene.h"

namespace {

uint32_t Colour(int n, int alpha) {
  const uint32_t a = static_cast<uint32_t>(alpha);
  const uint32_t r = (static_cast<uint32_t>(37 * n + 20) & 0xFF) * a / 255;
  const uint32_t g = (static_cast<uint32_t>(91 * n + 60) & 0xFF) * a / 255;
  const uint32_t b = (static_cast<uint32_t>(53 * n + 100) & 0xFF) * a / 255;
  return a << 24 | r << 16 | g << 8 | b;
}

void WriteGrid(const std::string& path, int cols, int rows, int cw, int ch, bool soft) {
  const int w = cols * cw, h = rows * ch;
  std::vector<uint32_t> p(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int cell = (y / ch) * cols + x / cw;
      const int dx = x % cw - cw / 2, dy = y % ch - ch / 2;
      const int alpha = !soft ? 255 : dx * dx + dy * dy < cw * cw / 5 ? 255 : 0;
      p[static_cast<size_t>(y) * w + x] = Colour(cell, alpha);
    }
  }
  Gfx_WritePng(path, p.data(), w, h, w);
}

// A game of one 60 x `height` map with `events` characters, entered and ready to draw.
class MapDrawGame {
 public:
  MapDrawGame(int tile, int events, int height = 50)
      : screen_("mapdraw_bench_" + std::to_string(tile)) {
    Game_Globals& g = screen_.globals();
    g.TileSize = tile;
    WriteGrid(g.DataPath + "tiles.png", 8, 16, tile, tile, false);
    WriteGrid(g.DataPath + "auto.png", 6, 10, tile / 2, tile / 2, false);
    WriteGrid(g.DataPath + "chara.png", 6, 4, tile, tile * 2, true);

    Game_Map& map = g.GameMap;
    map.mapId = 0;
    map.mapData.mapInfo.width = 60;
    map.mapData.mapInfo.height = height;
    map.mapData.AllocateLayers();
    for (size_t i = 0; i < map.mapData.layers[0].size(); ++i) {
      map.mapData.layers[0][i] = static_cast<int32_t>(i % 100);
      map.mapData.layers[1][i] = i % 3 == 0 ? 201234 : 100000;
      map.mapData.layers[2][i] = i % 17 == 0 ? 101 : 100000;
    }
    map.baseTileImage = "tiles.png";
    map.autoTileImages.assign(31, "");
    map.autoTileImages[0] = "auto.png";
    map.tileFlags.assign(160, 0);
    map.tileFlags[32 + 101] = 0x100;
    // Every character on the screen: 20 a row, rows spread over the visible tiles.
    const int columns = 640 / tile;
    const int rows = 480 / tile;
    for (int i = 0; i < events; ++i) {
      Game_Event e;
      e.id = i;
      e.x = 2 * ((i % 20) * columns / 20);  // half-tile cells
      e.y = 2 * (1 + (i / 20) % 5 * (rows - 1) / 5);
      e.realX = 2 * tile * e.x;
      e.realY = 2 * tile * e.y;
      e.SetGraphic("chara.png");
      e.pageFlags[0] = 0xFF;  // no base chip
      map.events.push_back(std::move(e));
    }
    scene_ = std::make_unique<Game_Scene>();
  }
  Game_Scene& scene() { return *scene_; }

 private:
  BenchScreenGame screen_;  // first in, last out: the scene goes before the globals
  std::unique_ptr<Game_Scene> scene_;
};

void BM_TileLayers(benchmark::State& state) {
  MapDrawGame game(static_cast<int>(state.range(0)), 0);
  Game_MapRenderer& renderer = game.scene().mapRenderer;
  for (auto _ : state) {
    G().GameScreen.tileAreaStartX = kTileAreaNotComputed;
    renderer.originX = 40;
    renderer.originY = 24;
    renderer.DrawLayers(0, -1);
    renderer.DrawLayers(2, -1);
  }
}
BENCHMARK(BM_TileLayers)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

void BM_MapPassWithCharacters(benchmark::State& state) {
  MapDrawGame game(static_cast<int>(state.range(0)), 100);
  for (auto _ : state) game.scene().DrawMap();
}
BENCHMARK(BM_MapPassWithCharacters)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

// The pass at tile size 32 on taller maps and with more characters: the priority lists have
// eight rows per map tile and are rebuilt every frame.
void BM_MapPassByMapHeightAndEvents(benchmark::State& state) {
  MapDrawGame game(32, static_cast<int>(state.range(1)), static_cast<int>(state.range(0)));
  for (auto _ : state) game.scene().DrawMap();
}
BENCHMARK(BM_MapPassByMapHeightAndEvents)
    ->ArgsProduct({{50, 500, 2000}, {10, 1000}})
    ->Unit(benchmark::kMicrosecond);

// The reload after a lost graphics device: 200 loaded images (character sheets of 192 x 256
// in 6 x 4 cells) decoded again, in place (mode 0) or rebuilt with new handles (mode 1).
void BM_ReLoadGraphic(benchmark::State& state) {
  MapDrawGame game(32, 0);
  const std::string folder = G().DataPath;
  for (int i = 0; i < 200; ++i) {
    const std::string name = "sheet" + std::to_string(i) + ".png";
    WriteGrid(folder + name, 6, 4, 32, 64, true);
    LoadGraphic(6, 4, 0, name);
  }
  const int mode = static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(ReLoadGraphic(mode));
  state.counters["images"] = 200;
}
BENCHMARK(BM_ReLoadGraphic)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
