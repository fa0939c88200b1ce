// Picture budgets on a 640x480 back screen:
// - 100 pictures (20 rotated, 20 scaled, mixed blend modes) drawn: goal under 2 ms, and as a
//   ratio to pixman compositing the same pictures directly (goal 1.2 or less);
// - 1000 shown 64x64 pictures (plain, zoomed, rotated, 150 % colour): the update under 1 ms,
//   the drawing under 8 ms;
// - showing and erasing 1000 pictures in one frame; a range show of 1..10000 (under 30 ms);
//   a purge of 1000 released names (under 2 ms);
// - a movie's frame taken by the game thread at 640x480 and 1280x720 (goals 1 ms and 2 ms),
//   with the movies made by the ffmpeg command (skipped without it).
#include <benchmark/benchmark.h>
#include <pixman.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game_globals.h"
#include "harness/running_game.h"
#include "platform/gfx.h"
#include "platform/headless.h"
#include "platform/movie.h"
#include "platform/timer.h"
#include "presentation/game_picture_list.h"
#include "presentation/picture_images.h"

namespace picture_bench {

namespace {

constexpr int kW = 640, kH = 480;

std::vector<uint32_t> Gradient(int w, int h, uint32_t alpha) {
  std::vector<uint32_t> p(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t r = (x * 255 / w) * alpha / 255, g = (y * 255 / h) * alpha / 255;
      p[static_cast<size_t>(y) * w + x] = alpha << 24 | r << 16 | g << 8 | (0x40 * alpha / 255);
    }
  }
  return p;
}

// A game-less stage: fresh globals, a data folder with the images, the headless device.
class Stage {
 public:
  Stage() : folder_("picture_bench") {
    G().ProgramFolder = folder_.path() + "/";
    G().DataPath = G().ProgramFolder;
    G().GameScreen.runState = 1;
    Headless_Start(Headless_Config{});
    Gfx_SetGraphMode(kW, kH, 32, 60);
    Gfx_SetDrawScreen(kGfxBackScreen);
    for (int size : {64, 96}) {
      const auto pixels = Gradient(size, size, 220);
      Gfx_WritePng(G().DataPath + "p" + std::to_string(size) + ".png", pixels.data(), size, size,
                   size);
    }
  }
  ~Stage() {
    G().PictureList.Clear(true);
    Gfx_DeleteAllGraphs(0);
  }
  Game_PictureList& list() { return G().PictureList; }
  const std::string& path() const { return folder_.path(); }

 private:
  ScopedGlobals globals_;
  Harness_TempFolder folder_;
};

// Picture k of a mixed scene: every fifth turned, every fifth of the others zoomed, blend
// modes 0..4 in turn, colours above and below 100 %.
Game_PictureShowArgs MixedArgs(int k, int count) {
  Game_PictureShowArgs a;
  a.x = (k * 97) % (kW - 64);
  a.y = (k * 61) % (kH - 64);
  a.flags = k % 5;
  a.opacity = 200 + k % 56;
  if (k % 5 == 1) a.angle = 150 + 37 * k;
  if (k % 5 == 2) a.zoomX = a.zoomY = 150;
  if (count > 100 && k % 4 == 3) a.colour = 150 * 65536 + 100 * 256 + 80;
  return a;
}

void BM_HundredPicturesFrame(benchmark::State& state) {
  Stage stage;
  for (int k = 0; k < 100; ++k) stage.list().Show(k, k, "p96.png", MixedArgs(k, 100), false, false);
  // The same scene composited by pixman directly: nearest sampling, the transform of each
  // picture, the opacity as a solid mask, an operator of the same cost for each blend mode.
  std::vector<uint32_t> target(static_cast<size_t>(kW) * kH, 0xFF000000u);
  std::vector<uint32_t> source = Gradient(96, 96, 220);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, target.data(), kW * 4);
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, 96, 96, source.data(), 96 * 4);
  const pixman_op_t ops[5] = {PIXMAN_OP_OVER, PIXMAN_OP_ADD, PIXMAN_OP_DIFFERENCE,
                              PIXMAN_OP_MULTIPLY, PIXMAN_OP_OVER};
  double ours = 0.0, theirs = 0.0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    stage.list().DrawLayer(0);
    auto t1 = std::chrono::steady_clock::now();
    for (int k = 0; k < 100; ++k) {
      const Game_PictureShowArgs a = MixedArgs(k, 100);
      const double angle = a.angle * 3.1415926535 / 1800, zoom = a.zoomX / 100.0;
      pixman_transform_t t;
      pixman_transform_init_identity(&t);
      pixman_transform_translate(&t, nullptr, pixman_double_to_fixed(-48 * zoom),
                                 pixman_double_to_fixed(-48 * zoom));
      pixman_transform_rotate(&t, nullptr, pixman_double_to_fixed(std::cos(-angle)),
                              pixman_double_to_fixed(std::sin(-angle)));
      pixman_transform_scale(&t, nullptr, pixman_double_to_fixed(1 / zoom),
                             pixman_double_to_fixed(1 / zoom));
      pixman_transform_translate(&t, nullptr, pixman_int_to_fixed(48), pixman_int_to_fixed(48));
      pixman_image_set_transform(src, &t);
      pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
      pixman_color_t alpha = {0, 0, 0, static_cast<uint16_t>(a.opacity * 257)};
      pixman_image_t* mask = pixman_image_create_solid_fill(&alpha);
      const int size = static_cast<int>(std::ceil(96 * zoom * 1.42));
      pixman_image_composite32(ops[a.flags], src, mask, dst, 0, 0, 0, 0, a.x, a.y, size, size);
      pixman_image_unref(mask);
    }
    auto t2 = std::chrono::steady_clock::now();
    ours += std::chrono::duration<double>(t1 - t0).count();
    theirs += std::chrono::duration<double>(t2 - t1).count();
    benchmark::DoNotOptimize(target.data());
  }
  // Each iteration times both; these give each side alone (the goal: ours under 2 ms).
  const auto n = static_cast<double>(state.iterations());
  state.counters["ours_ms"] = ours / n * 1e3;
  state.counters["pixman_ms"] = theirs / n * 1e3;
  state.counters["ratio_to_pixman"] = theirs > 0 ? ours / theirs : 0;
  pixman_image_unref(src);
  pixman_image_unref(dst);
}
BENCHMARK(BM_HundredPicturesFrame)->Unit(benchmark::kMicrosecond);

void ShowThousand(Stage& stage) {
  for (int k = 0; k < 1000; ++k) {
    stage.list().Show(k, k, "p64.png", MixedArgs(k, 1000), false, false);
  }
}

void BM_ThousandPicturesUpdate(benchmark::State& state) {
  Stage stage;
  ShowThousand(stage);
  for (auto _ : state) stage.list().Update();
}
BENCHMARK(BM_ThousandPicturesUpdate)->Unit(benchmark::kMicrosecond);

void BM_ThousandPicturesDraw(benchmark::State& state) {
  Stage stage;
  ShowThousand(stage);
  for (auto _ : state) stage.list().DrawLayer(0);
}
BENCHMARK(BM_ThousandPicturesDraw)->Unit(benchmark::kMicrosecond);

// Show 1000 pictures of one image, erase them all, and the frame's update that removes them.
void BM_ShowAndEraseThousand(benchmark::State& state) {
  Stage stage;
  stage.list().Show(-1, -1, "p64.png", Game_PictureShowArgs{}, false, false);  // keeps it cached
  for (auto _ : state) {
    stage.list().Show(1, 1000, "p64.png", Game_PictureShowArgs{}, false, false);
    for (Game_Picture& p : stage.list().pictures) {
      if (p.number > 0) p.Erase(0, 0, kPictureKeepColourBit);
    }
    stage.list().Update();
  }
}
BENCHMARK(BM_ShowAndEraseThousand)->Unit(benchmark::kMicrosecond);

void BM_RangeShowTenThousand(benchmark::State& state) {
  Stage stage;
  stage.list().Show(-1, -1, "p64.png", Game_PictureShowArgs{}, false, false);
  for (auto _ : state) {
    stage.list().Show(1, 10000, "p64.png", Game_PictureShowArgs{}, false, false);
    state.PauseTiming();
    stage.list().Clear(false);
    stage.list().Show(-1, -1, "p64.png", Game_PictureShowArgs{}, false, false);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RangeShowTenThousand)->Unit(benchmark::kMillisecond);

// 1000 distinct names released while 1000 pictures show other images.
void BM_PurgeThousandNames(benchmark::State& state) {
  Stage stage;
  ShowThousand(stage);
  Game_PictureImageTables& tables = G().PictureImages;
  for (auto _ : state) {
    state.PauseTiming();
    for (int k = 0; k < 1000; ++k) {
      const std::string name = "gone" + std::to_string(k) + ".png";
      const int32_t graph = Gfx_MakeScreen(4, 4, 0);
      tables.Append(name, graph, 1, 1, 0, 4, 4);
      ReleasePictureImageName(name, k);
    }
    state.ResumeTiming();
    PurgeUnusedPictureImages();
  }
}
BENCHMARK(BM_PurgeThousandNames)->Unit(benchmark::kMicrosecond);

// The game thread's share of a playing movie: one frame due every 33 ms of the clock,
// taken and copied into the graphic. Arg: the height (640x480 or 1280x720).
void BM_MovieFrameTaken(benchmark::State& state) {
  if (std::system("ffmpeg -version >/dev/null 2>&1") != 0) {
    state.SkipWithError("needs the ffmpeg command");
    return;
  }
  Stage stage;
  const int h = static_cast<int>(state.range(0));
  const int w = h == 720 ? 1280 : 640;
  const std::string movie = stage.path() + "/m" + std::to_string(h) + ".mp4";
  const std::string command =
      "ffmpeg -v error -y -f lavfi -i testsrc2=s=" + std::to_string(w) + "x" + std::to_string(h) +
      ":r=30:d=4 -c:v libx264 -pix_fmt yuv420p '" + movie + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) {
    state.SkipWithError("ffmpeg could not make the movie");
    return;
  }
  Headless_Config config;
  config.realClock = true;  // the decoder keeps real time or falls behind
  Headless_Start(config);
  int32_t graph = Gfx_Load(movie, 0);
  Movie_Play(graph, 1, 0);
  for (auto _ : state) {
    if (Movie_IsPlaying(graph) == 0) {
      Movie_Seek(graph, 0);
      Movie_Play(graph, 1, 0);
    }
    benchmark::DoNotOptimize(Gfx_GetPixel(graph, 0, 0));
    state.PauseTiming();
    Time_Wait(33);
    state.ResumeTiming();
  }
  Gfx_DeleteGraph(graph);
}
BENCHMARK(BM_MovieFrameTaken)->Arg(480)->Arg(720)->Unit(benchmark::kMicrosecond)->Iterations(100);

}  // namespace

}  // namespace picture_bench
