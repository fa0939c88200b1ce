// Mask budgets:
// - 100 pictures of 64x64 drawn plain, with masking switched on over a half-filled plane
//   (goal: at most 10 % above the unmasked draw) and with the plane existing but masking off
//   (goal: no cost);
// - the replay of a history of 1000 stamps after a graphics reset.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/gfx.h"
#include "platform/headless.h"
#include "platform/mask.h"
#include "presentation/game_mask_screen.h"
#include "shell/globals.h"

namespace mask_bench {

void StartScreen(int w, int h) {
  Headless_Start(Headless_Config{});
  Gfx_SetGraphMode(w, h, 32, 60);
  G().ScreenWidth = w;
  G().ScreenHeight = h;
}

// A folder with one mask image, removed afterwards.
struct MaskFolder {
  MaskFolder() {
    path = std::filesystem::temp_directory_path() / ("mask_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    std::vector<uint32_t> checker(32 * 32);
    for (size_t i = 0; i < checker.size(); ++i) {
      checker[i] = (i / 32 + i % 32) % 2 ? 0xFFFFFFFFu : 0xFF000000u;
    }
    Gfx_WritePng((path / "m.png").string(), checker.data(), 32, 32, 32);
    G().DataPath = path.string() + "/";
  }
  ~MaskFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path path;
};

// state.range(0): 0 no plane, 1 a plane with masking off, 2 masking on.
void BM_HundredPictures(benchmark::State& state) {
  ScopedGlobals globals;
  StartScreen(640, 480);
  std::vector<uint32_t> pixels(64 * 64, 0xC0804020u);
  const int32_t picture = Gfx_CreateFromPixels(pixels.data(), 64, 64, 64);
  if (state.range(0) >= 1) {
    Mask_CreateScreen();
    std::vector<uint32_t> half(320 * 480, 0xFFFFFFFFu);
    MaskFolder folder;
    Gfx_WritePng((folder.path / "half.png").string(), half.data(), 320, 480, 320);
    const int32_t m = Mask_Load((folder.path / "half.png").string());
    Mask_Draw(0, 0, m, 1);
  }
  Mask_SetEnabled(state.range(0) == 2 ? 1 : 0);
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) Gfx_Draw((i * 53) % 576, (i * 37) % 416, picture, 1);
  }
  Mask_DeleteScreen();
  Mask_DeleteAll();
  Gfx_DeleteAllGraphs(0);
}
BENCHMARK(BM_HundredPictures)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_MaskRestoreOf1000Stamps(benchmark::State& state) {
  ScopedGlobals globals;
  StartScreen(640, 480);
  MaskFolder folder;
  Game_MaskScreen& mask = G().MaskScreen;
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
