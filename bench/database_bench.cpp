// Databases and maps: loading a 500 x 500 map with 1,000 events (goal under 10 ms), loading
// a database of 100 types x 10,000 rows, 10^6 cell reads and the name-map rebuild.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "data/database.h"
#include "data/map_data.h"
#include "game_globals.h"
#include "harness/running_game.h"
#include "writers/database_writer.h"
#include "writers/map_writer.h"

namespace {

// Made on first use and removed with everything in it when the program ends.
std::string Folder() {
  // A static temporary folder plus its BasicData subfolder, created only on the first call. The
  // variable made exists only to run the creation once.
  static const Harness_TempFolder folder("database_bench");
  static const bool made =
      std::filesystem::create_directories(std::filesystem::path(folder.path()) / "BasicData");
  (void)made;
  return folder.path() + "/";
}

const std::string& LargeMapName() {
  // The map file is written once, on first use, and before any timed loop. Layer cells cycle
  // through 0 to 4095. With x = i % 500 and y = i / 500, the 1,000 events fill rows 0 and 1.
  static const std::string name = [] {
    Game_MapData map;
    map.mapInfo.width = 500;
    map.mapInfo.height = 500;
    map.AllocateLayers();
    for (auto& layer : map.layers)
      for (size_t i = 0; i < layer.size(); ++i) layer[i] = static_cast<int32_t>(i % 4096);
    Game_EventCommand cmd;
    cmd.args = {101, 0};
    cmd.strings = {"Hello there."};
    Game_EventCommand end;
    end.args = {-1};
    for (int i = 0; i < 1000; ++i) {
      Game_MapEventData e;
      // 7919 and 1000 share no factor, so ids 0 to 999 each occur exactly once: i = 1 gives 919
      // and i = 2 gives 838.
      e.id = (i * 7919) % 1000;  // stored out of order
      e.name = "event";
      e.x = i % 500;
      e.y = i / 500;
      e.pages[0].commands = {cmd, cmd, cmd, end};
      map.events.push_back(e);
    }
    Writer_MapOptions options;
    options.header.scrambled = true;
    options.header.seeds = {11, 22, 33};
    WriteBytesToFile(Folder() + "Large.mps", WriteMapFile(map, options));
    return std::string("Large.mps");
  }();
  return name;
}

const std::string& LargeDatabaseName() {
  // 100 types of 4 columns and 10,000 rows each, written once under BasicData/Large.
  static const std::string name = [] {
    Game_Database db;
    for (int t = 0; t < 100; ++t)
      AddDatabaseType(db, "type" + std::to_string(t), {1000, 1001, 2000, 1002}, 10000,
                      {1, 2, 0, 3});
    WriteDatabaseFiles(Folder(), "BasicData/Large", db);
    return std::string("BasicData/Large");
  }();
  return name;
}

void BM_LoadLargeMap(benchmark::State& state) {
  // DataPath is set first, so both the first-use write and each Load resolve names inside the
  // benchmark folder.
  G().DataPath = Folder();
  const std::string& name = LargeMapName();
  for (auto _ : state) {
    // A fresh map each iteration, so every load starts empty.
    Game_MapData map;
    if (!map.Load(name)) state.SkipWithError("map did not load");
    benchmark::DoNotOptimize(map.events.data());
  }
}
BENCHMARK(BM_LoadLargeMap)->Unit(benchmark::kMillisecond);

void BM_LoadLargeDatabase(benchmark::State& state) {
  G().DataPath = Folder();
  const std::string& name = LargeDatabaseName();
  for (auto _ : state) {
    Game_Database db;
    // Load reports success as 1; any other value marks the run as failed.
    if (db.Load(name) != 1) state.SkipWithError("database did not load");
    benchmark::DoNotOptimize(db.typeData.data());
  }
}
BENCHMARK(BM_LoadLargeDatabase)->Unit(benchmark::kMillisecond);

void BM_GetNumberMillion(benchmark::State& state) {
  Game_Database db;
  for (int t = 0; t < 10; ++t) AddDatabaseType(db, "t", {1000, 2000, 1001}, 1000, {4, 0, 5});
  for (auto _ : state) {
    int64_t sum = 0;
    // Reads cycle over types 0 to 9 and rows 0 to 999, alternating between columns 0 and 2. The
    // sum keeps the reads from being optimised away.
    for (int32_t i = 0; i < 1000000; ++i) sum += db.GetNumber(i % 10, i % 1000, (i & 1) * 2);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_GetNumberMillion)->Unit(benchmark::kMillisecond);

void BM_BuildNameMaps(benchmark::State& state) {
  Game_Globals& g = G();
  // The global user database is emptied before and after, so its 100 types do not carry over into
  // other benchmarks.
  g.UserDatabase = Game_Database();
  for (int t = 0; t < 100; ++t)
    AddDatabaseType(g.UserDatabase, "type" + std::to_string(t), {1000, 2000}, 1000);
  for (auto _ : state) {
    BuildDatabaseNameMaps();
    benchmark::DoNotOptimize(g.DbDataNameMaps[2].data());
  }
  g.UserDatabase = Game_Database();
}
BENCHMARK(BM_BuildNameMaps)->Unit(benchmark::kMillisecond);

}  // namespace
