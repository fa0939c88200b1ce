// Event commands on the world around the interpreter: a transfer between two 500 x 500 maps
// of 1,000 events each (goal under 10 ms, the new map's file read included), 100,000
// database cell writes addressed by row name (the names are looked up through maps, never
// walked), and the fill of a whole 500 x 500 layer with the autotiles joined around it
// (goal under 5 ms).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "data/event_page.h"
#include "harness/running_game.h"
#include "interpreter/interpreter.h"
#include "map/game_map.h"
#include "map/map_tile_fill.h"
#include "platform/headless.h"
#include "shell/globals.h"
#include "writers/database_writer.h"
#include "writers/event_writer.h"
#include "writers/game_folder_writer.h"

namespace {

constexpr int32_t kLargeMap = 500;
constexpr int kEventsPerMap = 1000;
constexpr int32_t kNamedRows = 1000;
constexpr int kWrites = 100000;

Writer_GameMap LargeMap(const std::string& fileName) {
  Writer_GameMap m;
  m.fileName = fileName;
  m.map.mapInfo.width = kLargeMap;
  m.map.mapInfo.height = kLargeMap;
  m.map.AllocateLayers();
  for (int i = 0; i < kEventsPerMap; ++i) {
    Game_MapEventData event;
    event.id = i;
    event.name = "Event" + std::to_string(i);
    event.x = (i * 7) % kLargeMap;
    event.y = (i * 13) % kLargeMap;
    event.pages[0].commands.assign(5, Game_EventCommand());
    m.map.events.push_back(std::move(event));
  }
  return m;
}

// A running game of the writers' minimal kind, changed by `change` before it is written.
template <typename Change>
bool StartGame(Harness_TempFolder& folder, Harness_RunningGame& running, Change change) {
  Writer_GameFolder game = Writer_GameFolder::Minimal();
  game.systemDatabase.typeData[0].rows[0].numberCells.assign(6, -2);  // no map music
  // System-database types 13 to 15: the normal variables (100 of them) and a spare set.
  AddDatabaseType(game.systemDatabase, "Type13", {1000}, 1);
  AddDatabaseType(game.systemDatabase, "Variables", {1000}, 100);
  AddDatabaseType(game.systemDatabase, "SpareVariables1", {1000}, 1);
  change(game);
  if (!game.Write(folder.path())) return false;
  Headless_Config config;
  config.realClock = true;
  if (!running.Start(config)) return false;
  for (int i = 0; i < 2; ++i) running.Pass();
  return true;
}

void BM_TransferBetweenLargeMaps(benchmark::State& state) {
  Harness_TempFolder folder("transfer_bench");
  Harness_RunningGame running(folder.path());
  const bool started = StartGame(folder, running, [](Writer_GameFolder& game) {
    game.maps.clear();
    game.maps.push_back(LargeMap("MapData/Map000.mps"));
    game.maps.push_back(LargeMap("MapData/Map001.mps"));
  });
  if (!started) {
    state.SkipWithError(running.error().c_str());
    return;
  }
  Game_Globals& g = G();
  Game_Interpreter& main = g.GameSystem.MainInterpreter;
  int32_t target = 1;
  for (auto _ : state) {
    main.Clear();
    main.RunOwnCopy({EventCommand({130, -1, 2, 2, target, 0}), EventCommand({-1})});
    while (g.GameMap.mapId != target) running.Pass();
    target = 1 - target;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TransferBetweenLargeMaps)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_DatabaseCellWritesByName(benchmark::State& state) {
  Harness_TempFolder folder("db_names_bench");
  Harness_RunningGame running(folder.path());
  const bool started = StartGame(folder, running, [](Writer_GameFolder& game) {
    game.variableDatabase = Game_Database();
    AddDatabaseType(game.variableDatabase, "Garden", {1000, 1001, 1002}, kNamedRows);
    std::vector<std::string>& names = game.variableDatabase.types[0].dataNames;
    names.resize(kNamedRows);
    for (int32_t r = 0; r < kNamedRows; ++r)
      names[static_cast<size_t>(r)] = "Row" + std::to_string(r);
  });
  if (!started) {
    state.SkipWithError(running.error().c_str());
    return;
  }
  // Variable 0 added into item 1 of row "Row<n>", the rows taken in a scattered order.
  constexpr int32_t kAddFromVariableDataByName = 1 << 4 | 1 << 17;
  std::vector<Game_EventCommand> list;
  list.reserve(kWrites + 1);
  for (int i = 0; i < kWrites; ++i) {
    const std::string row = "Row" + std::to_string((i * 389) % kNamedRows);
    list.push_back(
        EventCommand({250, 0, 0, 1, kAddFromVariableDataByName, 2000000}, {"", "", row, ""}));
  }
  list.push_back(EventCommand({-1}));
  Game_Globals& g = G();
  g.GameVariables.SetNumber(2000000, 1);
  Game_Interpreter context;
  context.Reset(false);
  for (auto _ : state) {
    context.RunInPlace(list);
    g.GameScreen.commandsThisFrame = 0;
    context.ExecuteCommands();
  }
  // Every write landed: row 0 takes kWrites / kNamedRows additions per run.
  const int64_t expected = state.iterations() * (kWrites / kNamedRows);
  if (g.VariableDatabase.GetNumber(0, 0, 1) != expected) state.SkipWithError("writes were lost");
  state.SetItemsProcessed(state.iterations() * kWrites);
}
BENCHMARK(BM_DatabaseCellWritesByName)->Unit(benchmark::kMillisecond);

void BM_FillWholeLayerWithAnAutotile(benchmark::State& state) {
  ScopedGlobals globals;
  Game_Map map;
  map.mapData.mapInfo.width = kLargeMap;
  map.mapData.mapInfo.height = kLargeMap;
  map.mapData.AllocateLayers();
  int32_t value = 204444;
  for (auto _ : state) {
    FillMapTiles(map, 0, {0, 0, kLargeMap, kLargeMap}, value);
    value = value == 204444 ? 304444 : 204444;
    benchmark::DoNotOptimize(map.mapData.layers[0].data());
  }
}
BENCHMARK(BM_FillWholeLayerWithAnAutotile)->Unit(benchmark::kMillisecond);

}  // namespace
