// Mask budgets:
// - 100 pictures of 64x64 drawn plain: without a plane, with the plane but masking off (goal:
//   no cost), and with masking on over a half-filled plane, an empty one and one whose rows
//   must all be read (goal: at most 10 % more);
// - the replay of a history of 1000 stamps after a graphics reset.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_screen_game.h"
#include "platform/mask.h"
#include "presentation/game_mask_screen.h"

namespace mask_bench {

// Writes Data/<name> as a w x h PNG of one colour, or a checker of white and black.
void WriteMask(Game_Globals& g, const std::string& name, int w, int h, bool checker) {
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, 0xFFFFFFFFu);
  for (size_t i = 0; checker && i < pixels.size(); ++i) {
    if ((i / w + i % w) % 2 == 0) pixels[i] = 0xFF000000u;
  }
  Gfx_WritePng(g.DataPath + name, pixels.data(), w, h, w);
}

// state.range(0): 0 no plane, 1 a plane with masking off, 2 masking on over a plane whose
// left half keeps drawing out, 3 masking on over a plane that keeps nothing out (every
// picture drawn, so the whole difference to 0 is the cost of the test), 4 masking on over a
// plane that keeps out only its left and right columns (every span reads its bytes of the
// plane and finds nothing to keep out).
void BM_HundredPictures(benchmark::State& state) {
  BenchScreenGame game("mask_bench");
  const std::vector<uint32_t> pixels(64 * 64, 0xC0804020u);
  const int32_t picture = Gfx_CreateFromPixels(pixels.data(), 64, 64, 64);
  if (state.range(0) >= 1) {
    WriteMask(game.globals(), "half.png", 320, 480, false);
    Game_MaskScreen& mask = game.globals().MaskScreen;
    WriteMask(game.globals(), "column.png", 1, 480, false);
    mask.Fill(0);
    if (state.range(0) == 2) mask.DrawMaskFile(0, 0, 1, 0, "half.png");
    if (state.range(0) == 4) {
      mask.DrawMaskFile(0, 0, 1, 0, "column.png");
      mask.DrawMaskFile(639, 0, 1, 0, "column.png");
    }
  }
  Mask_SetEnabled(state.range(0) >= 2 ? 1 : 0);
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) Gfx_Draw((i * 53) % 576, (i * 37) % 416, picture, 1);
  }
  Mask_DeleteScreen();
  Mask_DeleteAll();
  Gfx_DeleteAllGraphs(0);
}
BENCHMARK(BM_HundredPictures)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Unit(benchmark::kMicrosecond);

void BM_MaskRestoreOf1000Stamps(benchmark::State& state) {
  BenchScreenGame game("mask_bench");
  WriteMask(game.globals(), "m.png", 32, 32, true);
  Game_MaskScreen& mask = game.globals().MaskScreen;
  mask.Fill(0);
  for (int i = 0; i < 1000; ++i) {
    mask.DrawMaskFile((i * 29) % 620, (i * 17) % 460, i % 2, 0, "m.png");
  }
  for (auto _ : state) mask.Restore();
  Mask_DeleteScreen();
  Mask_DeleteAll();
}
BENCHMARK(BM_MaskRestoreOf1000Stamps)->Unit(benchmark::kMillisecond);

}  // namespace mask_bench
