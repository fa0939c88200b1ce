// Map events moving on their own: one Game_Map::Update on a 100 x 100 map with 500 or 2,000
// events of random movement (move type 2, frequency 1), each step tested against the tiles, the
// other events and the player; and the page choice of 500 events with five pages each.
// Figures: time per frame and per refresh.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "game_globals.h"
#include "interpreter/interpreter_services.h"
#include "map/game_map.h"
#include "map/map_interpreter_link.h"
#include "walled_map.h"

namespace map_events_bench {

namespace {

constexpr int32_t kSize = 100;

void SetUpMap(int pages, int count = 500) {
  Game_Globals& g = G();
  g.BasicData.settingBytes.assign(40, 0);
  g.BasicData.settingBytes[2] = 8;
  g.BasicData.settingWords.assign(40, 8);
  g.BasicData.settingWords[15] = 319;
  ResetInterpreterServices();
  InstallMapInterpreterLink();
  Game_Map& map = g.GameMap;
  FillWalledMap(map, kSize);
  map.mapData.events.clear();
  map.events.clear();
  // Rows of 50 walkers, eight tiles apart while they fit, closer when there are many.
  const int spacing = std::min(8, 96 / std::max(count / 50, 1));
  for (int i = 0; i < count; ++i) {
    Game_MapEventData d;
    d.id = i;
    d.x = (i % 50) * 2;
    d.y = (i / 50) * spacing;
    d.pages.assign(static_cast<size_t>(pages), Game_EventPage());
    for (int p = 0; p < pages; ++p) {
      Game_EventPage& page = d.pages[static_cast<size_t>(p)];
      page.graphicName = "walker.png";
      page.moveRoute.options[0] = 2;  // random movement
      page.moveRoute.options[3] = 1;  // frequency 1
      page.conditionOps[0] = 0x21;    // literal p == literal p: every page holds
      page.conditionIds[0] = p;
      page.conditionValues[0] = p;
      page.commands.assign(20, Game_EventCommand());
    }
    map.mapData.events.push_back(d);
    map.events.emplace_back(map.mapId, d);
  }
  g.GamePlayer.MoveTo(kSize / 2, kSize / 2, 0);
}

// One frame of `walkers` random walkers. The figure to watch is the time per walker,
// which stays flat when a step's test looks only at its neighbours; "vs_125" is the time
// per walker over that of 125 walkers, measured in the same run.
double MapUpdateSeconds(int walkers, int frames) {
  SetUpMap(1, walkers);
  Game_Map& map = G().GameMap;
  const auto start = std::chrono::steady_clock::now();
  for (int f = 0; f < frames; ++f) {
    map.Update();
    benchmark::DoNotOptimize(map.events.data());
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
}

void BM_MapUpdateRandomWalkers(benchmark::State& state) {
  ScopedGlobals globals;
  const int walkers = static_cast<int>(state.range(0));
  const double small = MapUpdateSeconds(125, 2000) / 125;
  SetUpMap(1, walkers);
  Game_Map& map = G().GameMap;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    map.Update();
    benchmark::DoNotOptimize(map.events.data());
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
      static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  state.counters["ns_per_walker"] = seconds / walkers * 1e9;
  state.counters["vs_125"] = seconds / walkers / small;
  ResetInterpreterServices();
}
BENCHMARK(BM_MapUpdateRandomWalkers)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

// Choosing the page of 500 events of five pages; with changes every refresh takes a page
// (and copies its commands) again.
void BM_RefreshEvents500x5(benchmark::State& state) {
  ScopedGlobals globals;
  SetUpMap(5);
  Game_Map& map = G().GameMap;
  const bool changes = state.range(0) != 0;
  for (auto _ : state) {
    if (changes) {
      for (Game_Event& e : map.events) e.pageIndex = -1;
    }
    map.RefreshEvents();
    benchmark::DoNotOptimize(map.events.data());
  }
  ResetInterpreterServices();
}
BENCHMARK(BM_RefreshEvents500x5)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace map_events_bench
