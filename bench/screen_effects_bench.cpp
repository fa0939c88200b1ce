// Screen budgets:
// - both screen-effect sets (hue-saturation-brightness plus a 16-pixel Gaussian each) and
//   the final copy, at 640x480 and 1280x720: goals under 8 ms and 16 ms on one core; the
//   Gaussian alone against pixman's separable Gaussian convolution of the same width;
// - the Gaussian alone at widths 8, 16 and 32 (goal for 16 at 640x480: 3 ms) and the
//   hue-saturation-brightness filter alone (goal at 640x480: 2 ms);
// - one frame of a rule transition at 640x480;
// - 100 shape pictures (boxes, ovals, triangles, gradients) drawn, 100 string pictures drawn,
//   and one gradient over the whole screen.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game_globals.h"
#include "platform/gfx.h"
#include "platform/headless.h"
#include "presentation/font_cache.h"
#include "presentation/game_picture_list.h"

namespace {

std::vector<uint32_t> Pattern(int w, int h) {
  std::vector<uint32_t> p(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p[static_cast<size_t>(y) * w + x] =
          0xFF000000u | (x * 255 / w) << 16 | (y * 255 / h) << 8 | ((x ^ y) & 0xFF);
  return p;
}

void StartScreen(int w, int h) {
  Headless_Start(Headless_Config{});
  Gfx_SetGraphMode(w, h, 32, 60);
  G().ScreenWidth = w;
  G().ScreenHeight = h;
}

void BM_ScreenEffects(benchmark::State& state) {
  ScopedGlobals globals;
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  StartScreen(w, h);
  Game_System& s = G().GameSystem;
  s.effectsEnabled = 1;
  s.hsbTargetA = {40, 30, -20};
  s.hsbTargetB = {-60, 0, 10};
  s.blurTargetA = s.blurTargetB = 12;  // over 16 pixels
  const std::vector<uint32_t> picture = Pattern(w, h);
  const int32_t source = Gfx_CreateFromPixels(picture.data(), w, h, w);
  for (auto _ : state) {
    s.ApplyScreenEffects(0);
    Gfx_Draw(0, 0, source, 0);
    s.ApplyScreenEffects(1);
    s.ApplyScreenEffects(2);
  }
  Gfx_DeleteAllGraphs(0);
}
BENCHMARK(BM_ScreenEffects)->Args({640, 480})->Args({1280, 720})->Unit(benchmark::kMillisecond);

// The Gaussian alone, by width and size: 8 and 16 are the screen effects' widths (with
// strengths they use), 32 the picture filter's widest.
void BM_GaussOurs(benchmark::State& state) {
  ScopedGlobals globals;
  const int width = static_cast<int>(state.range(0));
  const int w = static_cast<int>(state.range(1)), h = static_cast<int>(state.range(2));
  StartScreen(w, h);
  const int strength = width == 8 ? 600 : width == 16 ? 1200 : 3360;
  const std::vector<uint32_t> picture = Pattern(w, h);
  const int32_t g = Gfx_CreateFromPixels(picture.data(), w, h, w);
  for (auto _ : state) Gfx_ApplyFilter(g, kGfxFilterGauss, width, strength);
  Gfx_DeleteAllGraphs(0);
}
BENCHMARK(BM_GaussOurs)
    ->Args({8, 640, 480})
    ->Args({16, 640, 480})
    ->Args({32, 640, 480})
    ->Args({16, 1280, 720})
    ->Unit(benchmark::kMillisecond);

// The hue-saturation-brightness filter over a whole screen of varied colours (goal at
// 640x480: 2 ms). The picture is drawn anew each time so that every pass sees colours, not
// the grey a few passes would leave.
void BM_HsbFullScreen(benchmark::State& state) {
  ScopedGlobals globals;
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  StartScreen(w, h);
  const std::vector<uint32_t> picture = Pattern(w, h);
  const int32_t source = Gfx_CreateFromPixels(picture.data(), w, h, w);
  const int32_t screen = Gfx_MakeScreen(w, h, 0);
  Gfx_SetDrawScreen(screen);
  for (auto _ : state) {
    state.PauseTiming();
    Gfx_Draw(0, 0, source, 0);
    state.ResumeTiming();
    Gfx_ApplyFilter(screen, kGfxFilterHsb, 0, 40, 30, -20);
  }
  Gfx_SetDrawScreen(kGfxBackScreen);
  Gfx_DeleteAllGraphs(0);
}
BENCHMARK(BM_HsbFullScreen)->Args({640, 480})->Args({1280, 720})->Unit(benchmark::kMillisecond);

// pixman's own Gaussian: a separable convolution of the same width, composited into a
// second image (pixman filters while it composites, never in place).
void BM_GaussPixman(benchmark::State& state) {
  std::vector<uint32_t> picture = Pattern(640, 480);
  std::vector<uint32_t> out(picture.size());
  pixman_image_t* src =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, 640, 480, picture.data(), 640 * 4);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, 640, 480, out.data(), 640 * 4);
  int n = 0;
  pixman_fixed_t* params = pixman_filter_create_separable_convolution(
      &n, pixman_int_to_fixed(1), pixman_int_to_fixed(1), PIXMAN_KERNEL_IMPULSE,
      PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_GAUSSIAN, PIXMAN_KERNEL_GAUSSIAN, 4, 4);
  pixman_image_set_filter(src, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, n);
  pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, 640, 480);
    benchmark::DoNotOptimize(out.data());
  }
  free(params);
  pixman_image_unref(src);
  pixman_image_unref(dst);
}
BENCHMARK(BM_GaussPixman)->Unit(benchmark::kMillisecond);

void BM_RuleTransitionFrame(benchmark::State& state) {
  ScopedGlobals globals;
  StartScreen(640, 480);
  const std::vector<uint32_t> picture = Pattern(640, 480);
  const int32_t old = Gfx_CreateFromPixels(picture.data(), 640, 480, 640);
  const char* tmp = std::getenv("TMPDIR");
  const std::string rulePath =
      std::string(tmp != nullptr ? tmp : "/tmp") + "/screen_effects_bench_rule.png";
  Gfx_WritePng(rulePath, picture.data(), 640, 480, 640);
  const int32_t rule = Gfx_LoadRuleGraph(rulePath);
  std::remove(rulePath.c_str());
  int border = 0;
  for (auto _ : state) {
    Gfx_SetBlendMode(1, 255);
    Gfx_DrawThroughRule(0, 0, old, rule, border, 64);
    border = (border + 13) % 256;
  }
  Gfx_SetBlendMode(0, 255);
  Gfx_DeleteAllGraphs(0);
}
BENCHMARK(BM_RuleTransitionFrame)->Unit(benchmark::kMillisecond);

void BM_ShapePictures(benchmark::State& state) {
  ScopedGlobals globals;
  StartScreen(640, 480);
  G().GameScreen.runState = 1;
  const char* shapes[] = {"<SQUARE>", "<CIRCLE>", "<TRI-UP>", "<GRADX-900-009>", "<GRADY-090-909>"};
  for (int i = 0; i < 100; ++i) {
    Game_PictureShowArgs a;
    a.x = (i * 37) % 580;
    a.y = (i * 53) % 420;
    a.divisionsX = 60;
    a.divisionsY = 40;
    a.opacity = 200;
    G().PictureList.Show(i + 1, i + 1, shapes[i % 5], a, false, true);
  }
  for (auto _ : state) {
    Gfx_ClearScreen();
    G().PictureList.DrawLayer(0);
  }
  G().PictureList.Clear(false);
  Gfx_DeleteAllGraphs(0);
}
BENCHMARK(BM_ShapePictures)->Unit(benchmark::kMillisecond);

// 100 string pictures of a short line each, typed out, drawn per frame.
void BM_StringPictures(benchmark::State& state) {
  ScopedGlobals globals;
  StartScreen(640, 480);
  G().GameScreen.runState = 1;
  Game_FontCache& cache = G().FontCache;
  cache.DefaultFontName = "DejaVu Sans";
  cache.FontNames = {"DejaVu Sans", "DejaVu Sans", "IPAGothic", "IPAGothic"};
  cache.CharSets = {7, 7, 7, 7};
  cache.Clear();
  for (int i = 0; i < 100; ++i) {
    Game_PictureShowArgs a;
    a.x = (i * 37) % 560;
    a.y = (i * 53) % 440;
    a.opacity = 200;
    G().PictureList.ShowString(i + 1, i + 1, "Picture " + std::to_string(i + 1), a, false);
    Game_Text& text = G().PictureList.Find(i + 1)->text;
    text.Colors = {Gfx_MakeColor(255, 255, 255)};
    text.ColorListDirty = false;
  }
  for (int frame = 0; frame < 120; ++frame) G().PictureList.Update();  // typed out
  for (auto _ : state) {
    Gfx_ClearScreen();
    G().PictureList.DrawLayer(0);
  }
  // Shows that the text was drawn at all (no font, no pixels).
  std::vector<uint32_t> frame;
  int w = 0, h = 0;
  Gfx_ReadPixels(kGfxBackScreen, frame, &w, &h);
  state.counters["lit_pixels"] = static_cast<double>(
      std::count_if(frame.begin(), frame.end(), [](uint32_t p) { return (p & 0xFFFFFF) != 0; }));
  G().PictureList.Clear(true);
  Gfx_DeleteAllGraphs(0);
}
BENCHMARK(BM_StringPictures)->Unit(benchmark::kMillisecond);

// One gradient picture over the whole 640x480 screen: a strip per column, merged where
// neighbouring columns share a colour.
void BM_GradientFullScreen(benchmark::State& state) {
  ScopedGlobals globals;
  StartScreen(640, 480);
  G().GameScreen.runState = 1;
  Game_PictureShowArgs a;
  a.divisionsX = 640;
  a.divisionsY = 480;
  G().PictureList.Show(1, 1, "<GRADX-900-009>", a, false, true);
  for (auto _ : state) G().PictureList.DrawLayer(0);
  G().PictureList.Clear(false);
  Gfx_DeleteAllGraphs(0);
}
BENCHMARK(BM_GradientFullScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
