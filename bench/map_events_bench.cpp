// Map events moving on their own: one Game_Map::Update on a 100 x 100 map with 500 events
// of random movement (move type 2, frequency 1), each step tested against the tiles, the
// other events and the player; and the page choice of 500 events with five pages each.
// Figures: time per frame and per refresh.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "interpreter/interpreter_services.h"
#include "map/game_map.h"
#include "map/map_interpreter_link.h"
#include "shell/globals.h"
#include "walled_map.h"

namespace {

constexpr int32_t kSize = 100;
constexpr int kEvents = 500;

void SetUpMap(int pages) {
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
  for (int i = 0; i < kEvents; ++i) {
    Game_MapEventData d;
    d.id = i;
    d.x = (i % 50) * 2;
    d.y = (i / 50) * 8;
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

void BM_MapUpdate500RandomWalkers(benchmark::State& state) {
  ScopedGlobals globals;
  SetUpMap(1);
  Game_Map& map = G().GameMap;
  for (auto _ : state) {
    map.Update();
    benchmark::DoNotOptimize(map.events.data());
  }
  ResetInterpreterServices();
}
BENCHMARK(BM_MapUpdate500RandomWalkers)->Unit(benchmark::kMicrosecond);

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
