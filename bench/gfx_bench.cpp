// Drawing budgets on a 640x480 back screen: a frame of 16x16 tile layers, full-screen
// stretches, a rotated sprite, each blend mode and the frame's full-screen layers over the
// whole screen.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/gfx.h"

namespace {

constexpr int kW = 640, kH = 480, kTile = 16;

// A tile sheet of 16x16 cells: opaque ground, see-through decorations with soft edges, and
// empty cells, as map tile sheets have them.
int32_t MakeTileSheet() {
  const int w = 8 * kTile, h = 16 * kTile;
  std::vector<uint32_t> p(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int cell = (y / kTile) * 8 + x / kTile;
      int cx = x % kTile - 8, cy = y % kTile - 8;
      uint32_t colour = 0x00406080u + static_cast<uint32_t>(cell * 0x030507);
      uint32_t a;
      if (cell % 3 == 0) {
        a = 255;  // ground
      } else if (cell % 3 == 1) {
        int d = cx * cx + cy * cy;
        a = d < 30 ? 255 : d < 50 ? 128 : 0;  // a round object with a soft rim
      } else {
        a = 0;  // empty
      }
      uint32_t r = ((colour >> 16) & 0xFF) * a / 255, g = ((colour >> 8) & 0xFF) * a / 255,
               b = (colour & 0xFF) * a / 255;
      p[static_cast<size_t>(y) * w + x] = a << 24 | r << 16 | g << 8 | b;
    }
  }
  return Gfx_CreateFromPixels(p.data(), w, h, w);
}

int32_t MakeImage(int w, int h, uint32_t alpha) {
  std::vector<uint32_t> p(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t r = (x * 255 / w) * alpha / 255, g = (y * 255 / h) * alpha / 255,
               b = 0x40 * alpha / 255;
      p[static_cast<size_t>(y) * w + x] = alpha << 24 | r << 16 | g << 8 | b;
    }
  }
  return Gfx_CreateFromPixels(p.data(), w, h, w);
}

void Reset() {
  Gfx_DeleteAllGraphs(0);
  Gfx_SetGraphMode(kW, kH, 32, 60);
  Gfx_SetBlendMode(0, 255);
  Gfx_SetBright(255, 255, 255);
  Gfx_SetDrawFilter(0);
}

// One frame of tile layers: 41 x 31 tile positions (a partly scrolled view) in 14 layers,
// about 17,800 blits, each a source rectangle of the sheet (Gfx_DrawRect).
void BM_TileLayerFrame(benchmark::State& state) {
  Reset();
  int32_t sheet = MakeTileSheet();
  int blits = 0;
  for (auto _ : state) {
    blits = 0;
    for (int layer = 0; layer < 14; ++layer) {
      for (int ty = 0; ty < 31; ++ty) {
        for (int tx = 0; tx < 41; ++tx) {
          int cell = (tx * 7 + ty * 13 + layer * 5) % 128;
          Gfx_DrawRect(tx * kTile - 5, ty * kTile - 3, (cell % 8) * kTile, (cell / 8) * kTile,
                       kTile, kTile, sheet, 1);
          ++blits;
        }
      }
    }
  }
  state.counters["blits"] = blits;
  state.counters["ns/blit"] =
      benchmark::Counter(static_cast<double>(blits) * state.iterations(),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TileLayerFrame)->Unit(benchmark::kMicrosecond);

// The same frame through one sub-graphic handle per cell (Gfx_Draw).
void BM_TileLayerFrameCells(benchmark::State& state) {
  Reset();
  int32_t sheet = MakeTileSheet();
  std::vector<int32_t> cells;
  for (int i = 0; i < 128; ++i) {
    cells.push_back(Gfx_CreateSubGraph((i % 8) * kTile, (i / 8) * kTile, kTile, kTile, sheet));
  }
  for (auto _ : state) {
    for (int layer = 0; layer < 14; ++layer) {
      for (int ty = 0; ty < 31; ++ty) {
        for (int tx = 0; tx < 41; ++tx) {
          Gfx_Draw(tx * kTile - 5, ty * kTile - 3, cells[(tx * 7 + ty * 13 + layer * 5) % 128], 1);
        }
      }
    }
  }
}
BENCHMARK(BM_TileLayerFrameCells)->Unit(benchmark::kMicrosecond);

// A 320x240 picture stretched over the whole screen; arg 1 bilinear, 0 nearest.
void BM_FullScreenStretch(benchmark::State& state) {
  Reset();
  int32_t g = MakeImage(320, 240, 255);
  Gfx_SetDrawFilter(static_cast<int>(state.range(0)));
  for (auto _ : state) Gfx_DrawStretched(0, 0, kW, kH, g, 0);
}
BENCHMARK(BM_FullScreenStretch)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// A 256x256 sprite with alpha, turned 0.5 rad and zoomed 1.5x, bilinear.
void BM_RotatedZoomedSprite(benchmark::State& state) {
  Reset();
  int32_t g = MakeImage(256, 256, 200);
  Gfx_SetDrawFilter(1);
  for (auto _ : state) Gfx_DrawRotatedF(320, 240, 1.5, 0.5, g, 1);
}
BENCHMARK(BM_RotatedZoomedSprite)->Unit(benchmark::kMicrosecond);

// A full-screen picture with alpha in each blend mode at parameter 128; arg 1000 + mode
// adds a brightness of (200, 150, 100).
void BM_BlendModeFullScreen(benchmark::State& state) {
  Reset();
  int32_t g = MakeImage(kW, kH, 180);
  int mode = static_cast<int>(state.range(0) % 1000);
  Gfx_SetBlendMode(mode, 128);
  if (state.range(0) >= 1000) Gfx_SetBright(200, 150, 100);
  for (auto _ : state) Gfx_Draw(0, 0, g, 1);
}
BENCHMARK(BM_BlendModeFullScreen)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Arg(10)
    ->Arg(11)
    ->Arg(1001)
    ->Unit(benchmark::kMicrosecond);

// Boxes over the whole screen (the tone and flash overlays): filled, additive.
void BM_FullScreenBox(benchmark::State& state) {
  Reset();
  Gfx_SetBlendMode(2, 255);
  for (auto _ : state) Gfx_DrawBox(0, 0, kW, kH, Gfx_MakeColor(30, 10, 0), 1);
}
BENCHMARK(BM_FullScreenBox)->Unit(benchmark::kMicrosecond);

// The three full-screen layers of a frame together: the positive tone (an additive box), the
// flash (a box at alpha 128) and a plain fade (an opaque captured screen at alpha 128).
// "vs_over" is their time over one full-screen blit of a picture with alpha in mode 0, the
// path every sprite takes, measured in the same run.
void BM_FullScreenLayers(benchmark::State& state) {
  Reset();
  const int32_t capture = MakeImage(kW, kH, 255);
  const int32_t picture = MakeImage(kW, kH, 180);
  auto layers = [&] {
    Gfx_SetBlendMode(2, 255);
    Gfx_DrawBox(0, 0, kW, kH, Gfx_MakeColor(40, 20, 0), 1);
    Gfx_SetBlendMode(1, 128);
    Gfx_DrawBox(0, 0, kW, kH, Gfx_MakeColor(255, 0, 0), 1);
    Gfx_SetBlendMode(1, 128);
    Gfx_Draw(0, 0, capture, 0);
    Gfx_SetBlendMode(0, 255);
  };
  // Taken in turns, so that a busy moment of the machine falls on both alike.
  double over = 0.0, three = 0.0;
  for (int i = 0; i < 200; ++i) {
    auto start = std::chrono::steady_clock::now();
    Gfx_Draw(0, 0, picture, 1);
    auto mid = std::chrono::steady_clock::now();
    layers();
    over += std::chrono::duration<double>(mid - start).count();
    three += std::chrono::duration<double>(std::chrono::steady_clock::now() - mid).count();
  }
  over /= 200;
  three /= 200;
  for (auto _ : state) layers();
  state.counters["over_us"] = over * 1e6;
  state.counters["vs_over"] = three / over;
}
BENCHMARK(BM_FullScreenLayers)->Unit(benchmark::kMicrosecond);

}  // namespace
