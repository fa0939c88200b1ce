// One frame of the current map: Game_Map::Update on a 100 x 100 map with 500 events that
// step at random, each step tested the way the step test does it (IsPassable from the start
// cell and into the target cell). The second variant also walks every other event for each
// step, as the test against characters standing in the way does. Figure: time per frame.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "game_globals.h"
#include "interpreter/game_random.h"
#include "map/game_map.h"
#include "walled_map.h"
#include "writers/data_file_writer.h"
#include "writers/map_writer.h"

namespace map_bench {

namespace {

constexpr int32_t kSize = 100;
constexpr int kEvents = 500;
constexpr int kFramesPerIteration = 60;

void SetUpMap() {
  Game_Map& map = G().GameMap;
  FillWalledMap(map, kSize);
  map.events.assign(kEvents, Game_Event());
  for (int i = 0; i < kEvents; ++i) {
    Game_Event& e = map.events[i];
    e.id = i;
    e.x = 2 * (i % 50) + 1;
    e.y = 2 * (i / 50) * 4 + 1;
    e.realX = 2 * G().TileSize * e.x;
    e.realY = 2 * G().TileSize * e.y;
  }
}

bool BlockedByEvent(const Game_Map& map, const Game_Event& self, int32_t x, int32_t y) {
  for (const Game_Event& other : map.events) {
    if (&other != &self && other.x - x < 2 && x - other.x < 2 && other.y - y < 2 &&
        y - other.y < 2) {
      return true;
    }
  }
  return false;
}

void StepAtRandom(Game_Map& map, bool walkEvents) {
  static constexpr int32_t kDirections[4] = {2, 4, 6, 8};
  for (Game_Event& e : map.events) {
    if (e.IsMoving()) continue;
    const int32_t d = kDirections[NextRandom(0) & 3];
    const int32_t nx = e.x + (d == 6) - (d == 4);
    const int32_t ny = e.y + (d == 2) - (d == 8);
    if (!map.IsPassable(e.x, e.y, d, 1, false) || !map.IsPassable(nx, ny, 10 - d, 1, false)) {
      continue;
    }
    if (walkEvents && BlockedByEvent(map, e, nx, ny)) continue;
    e.x = nx;
    e.y = ny;
  }
}

void RunFrames(benchmark::State& state, bool walkEvents) {
  ScopedGlobals globals;
  SetUpMap();
  Game_Map& map = G().GameMap;
  for (auto _ : state) {
    for (int frame = 0; frame < kFramesPerIteration; ++frame) {
      StepAtRandom(map, walkEvents);
      map.Update();
    }
    benchmark::DoNotOptimize(map.events.data());
  }
  state.SetItemsProcessed(state.iterations() * kFramesPerIteration);
}

void BM_MapUpdate500Events(benchmark::State& state) {
  RunFrames(state, false);
}
BENCHMARK(BM_MapUpdate500Events)->Unit(benchmark::kMillisecond);

void BM_MapUpdate500EventsWalkingEveryEvent(benchmark::State& state) {
  RunFrames(state, true);
}
BENCHMARK(BM_MapUpdate500EventsWalkingEveryEvent)->Unit(benchmark::kMillisecond);

// Entering a 100 x 100 map with 1,000 events (file read, tables, events, name index).
void BM_MapSetup1000Events(benchmark::State& state) {
  ScopedGlobals globals;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("map_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  G().DataPath = dir.string() + "/";
  Game_MapData data;
  data.mapInfo.width = kSize;
  data.mapInfo.height = kSize;
  data.AllocateLayers();
  data.events.resize(1000);
  for (int i = 0; i < 1000; ++i) {
    data.events[i].id = i;
    data.events[i].name = "event" + std::to_string(i);
    data.events[i].x = i % kSize;
    data.events[i].y = i / kSize;
  }
  WriteBytesToFile(G().DataPath + "big.mps", WriteMapFile(data));
  Game_Database& db = G().SystemDatabase;
  db.typeData.resize(4);
  db.typeData[0].itemKinds = {2000, 1000, 1001, 1002};
  db.typeData[0].rows.assign(1, Game_DbData());
  db.typeData[0].rows[0].stringCells = {"big.mps"};
  db.typeData[0].rows[0].numberCells = {-2, -2, 0};
  for (auto _ : state) {
    benchmark::DoNotOptimize(G().GameMap.Setup(0));
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_MapSetup1000Events)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace map_bench
