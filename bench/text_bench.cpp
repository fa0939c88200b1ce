// A screen of text: a 400-character, 4-line message with outline and shadow laid out once
// and drawn per frame at 640x480; and the font-cache thrash of many sizes.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_allocations.h"
#include "data/game_basic_data.h"
#include "game_globals.h"
#include "platform/gfx.h"
#include "presentation/font_cache.h"
#include "presentation/game_text.h"

namespace {

void SetUpText(Game_Text& text) {
  Gfx_SetGraphMode(640, 480, 32, 60);
  Game_FontCache& cache = G().FontCache;
  cache.DefaultFontName = "IPAGothic";
  cache.FontNames = {"IPAGothic", "IPAGothic", "DejaVu Sans", "DejaVu Sans"};
  cache.CharSets = {7, 7, 7, 7};
  cache.Clear();
  G().GameSystem.messageFontSize = 20;
  text.Colors = {Gfx_MakeColor(255, 255, 255)};
  text.ColorListDirty = false;
  // Outline (code 5) and shadow (code 40) on.
  std::string body = std::string("\x01\x02\x05\x01\x02\x28", 6);
  const std::string line = "The quick brown fox jumps over the lazy dog; 素早い茶色の狐が跳ぶ。";
  for (int i = 0; i < 4; ++i) {
    std::string row;
    while (row.size() < 100) row += line;
    body += row.substr(0, 100) + (i < 3 ? "\n" : "");
  }
  text.SourceText = body;
  text.ShowAtOnce = true;
  text.OriginX = 20;
  text.OriginY = 300;
  text.Render(false, 0.0, 1.0, 1.0);
}

void BM_MessageDrawnPerFrame(benchmark::State& state) {
  ScopedGlobals globals;
  Game_Text text;
  SetUpText(text);
  const long before = BenchAllocationCount();
  for (auto _ : state) {
    text.Render(true, 0.0, 1.0, 1.0);
    benchmark::ClobberMemory();
  }
  ReportAllocationsSince(state, before);
}
BENCHMARK(BM_MessageDrawnPerFrame)->Unit(benchmark::kMicrosecond);

// The same message zoomed by 1.5 (arg 0) or also turned by 0.3 radians (arg 1): each character
// is drawn through the transformed path. "allocs" is the heap allocations per frame.
void BM_TransformedMessageDrawnPerFrame(benchmark::State& state) {
  ScopedGlobals globals;
  globals->BasicData.settingWords[Game_BasicData::kWordVersion] = 320;  // turned text allowed
  Game_Text text;
  SetUpText(text);
  const double angle = state.range(0) == 1 ? 0.3 : 0.0;
  text.OriginY = 100;
  text.Render(true, angle, 1.5, 1.5);
  const long before = BenchAllocationCount();
  for (auto _ : state) {
    text.Render(true, angle, 1.5, 1.5);
    benchmark::ClobberMemory();
  }
  ReportAllocationsSince(state, before);
}
BENCHMARK(BM_TransformedMessageDrawnPerFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ManySizesThrashTheFontCache(benchmark::State& state) {
  ScopedGlobals globals;
  Game_Text text;
  SetUpText(text);
  std::string body;
  for (int size = 8; size < 120; ++size) {
    body += "\x01\x05\x03" + std::string(1, static_cast<char>(size / 64 + 14)) +
            std::string(1, static_cast<char>(size % 64 + 14)) + "\x01" + "A";
  }
  text.SourceText = body;
  text.Render(false, 0.0, 1.0, 1.0);
  for (auto _ : state) {
    text.Render(true, 0.0, 1.0, 1.0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ManySizesThrashTheFontCache)->Unit(benchmark::kMicrosecond);

}  // namespace
