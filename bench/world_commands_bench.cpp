// Event commands on the world around the interpreter: a transfer between two 500 x 500 maps
// of 1,000 events each (goal under 10 ms, the new map's file read included), 100,000
// database cell writes addressed by row name (the names are looked up through maps, never
// walked), and the fill of a whole 500 x 500 layer with the autotiles joined around it
// (goal under 5 ms). Also the review's speed goals of these commands: a thousand 1 x 1 tile
// fills in one frame (under 2 ms), rows inserted and removed at the front of a 10,000-row type
// (under 5 ms each), a CSV import of 10,000 rows of 20 items, counting and storing (under 100 ms),
// and the screen saved as JPEG at quality 95 (under 10 ms at 640 x 480, 25 ms at 1280 x 720).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_screen_game.h"
#include "data/event_page.h"
#include "game_globals.h"
#include "harness/running_game.h"
#include "interpreter/interpreter.h"
#include "map/game_map.h"
#include "map/map_tile_fill.h"
#include "platform/gfx.h"
#include "platform/gfx_image_io.h"
#include "platform/headless.h"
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

// 252: five rows inserted at row 0 of a type of 9,990 named rows, then removed again; every
// row moves and the name map shifts both times.
void BM_InsertAndRemoveRowsAtTheFront(benchmark::State& state) {
  constexpr int32_t kRows = 9990;
  Harness_TempFolder folder("db_rows_bench");
  Harness_RunningGame running(folder.path());
  const bool started = StartGame(folder, running, [](Writer_GameFolder& game) {
    game.variableDatabase = Game_Database();
    AddDatabaseType(game.variableDatabase, "Plants", {2000, 1000, 1001}, kRows);
    std::vector<std::string>& names = game.variableDatabase.types[0].dataNames;
    names.resize(kRows);
    for (int32_t r = 0; r < kRows; ++r) names[static_cast<size_t>(r)] = "Row" + std::to_string(r);
  });
  if (!started) {
    state.SkipWithError(running.error().c_str());
    return;
  }
  constexpr int32_t kRemove = 1 << 12;
  Game_Interpreter context;
  context.Reset(false);
  const std::vector<Game_EventCommand> list = {EventCommand({252, 0, 0, 0, 0, 5}),
                                               EventCommand({252, 0, 0, 0, kRemove, 5}),
                                               EventCommand({-1})};
  for (auto _ : state) {
    context.RunInPlace(list);
    G().GameScreen.commandsThisFrame = 0;
    context.ExecuteCommands();
  }
  if (G().VariableDatabase.GetDataCount(0) != kRows) state.SkipWithError("rows were lost");
  state.SetLabel("insert and remove");
}
BENCHMARK(BM_InsertAndRemoveRowsAtTheFront)->Unit(benchmark::kMillisecond);

// 242: a thousand 1 x 1 fills of an autotile, scattered over a 500 x 500 map, in one frame,
// and the frame that draws them (the tiles are taken up once a frame, never per command).
void BM_ThousandSingleTileFillsInAFrame(benchmark::State& state) {
  Harness_TempFolder folder("tile_fills_bench");
  Harness_RunningGame running(folder.path());
  const bool started = StartGame(folder, running, [](Writer_GameFolder& game) {
    game.maps[0].map.mapInfo.width = kLargeMap;
    game.maps[0].map.mapInfo.height = kLargeMap;
    game.maps[0].map.AllocateLayers();
    game.tileSets[0].flagWords.assign(64, 0);  // the autotiles and chips the fills name
    game.tileSets[0].tagBytes.assign(64, 0);
  });
  if (!started) {
    state.SkipWithError(running.error().c_str());
    return;
  }
  std::vector<Game_EventCommand> list;
  for (int i = 0; i < 1000; ++i) {
    list.push_back(EventCommand({242, 1, (i * 37) % kLargeMap, (i * 91) % kLargeMap, 1, 1, 1}));
  }
  list.push_back(EventCommand({-1}));
  // The main context runs them in the frame, as a game does.
  Game_Interpreter& main = G().GameSystem.MainInterpreter;
  for (auto _ : state) {
    main.Clear();
    main.RunOwnCopy(list);
    running.Pass();
  }
  int32_t joined = 0;
  for (int i = 0; i < 1000; ++i) {
    joined += G().GameMap.mapData.Cell(0, (i * 37) % kLargeMap, (i * 91) % kLargeMap) / 100000 == 2;
  }
  if (main.commands() != nullptr || joined != 1000) state.SkipWithError("fills were lost");
}
BENCHMARK(BM_ThousandSingleTileFillsInAFrame)->Unit(benchmark::kMillisecond);

// 251's import: a file of 10,000 rows of 20 items (a text and 19 numbers), read twice as the
// command does, once to count and once to store.
void BM_CsvImportTenThousandRows(benchmark::State& state) {
  BenchScreenGame screen("csv_bench");
  Game_Globals& g = screen.globals();
  std::vector<int32_t> kinds = {2000};
  for (int32_t i = 0; i < 19; ++i) kinds.push_back(1000 + i);  // number cells 0 .. 18
  AddDatabaseType(g.VariableDatabase, "Table", kinds, 10000);
  // Appended piece by piece: GCC's optimiser takes a literal put before a temporary string
  // for a copy that may overlap itself (-Wrestrict).
  std::string text = "\"Name\"";
  for (int i = 1; i < 20; ++i) text.append(",\"Item").append(std::to_string(i)).append("\"");
  text += ",\r\n";
  for (int r = 0; r < 10000; ++r) {
    text.append("\"row ").append(std::to_string(r)).append("\"");
    for (int i = 1; i < 20; ++i) text.append(",").append(std::to_string(r * 20 + i));
    text += ",\r\n";
  }
  const std::string path = g.DataPath + "table.csv";
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size()) {
    if (out) std::fclose(out);
    state.SkipWithError("the CSV file could not be written");
    return;
  }
  std::fclose(out);
  for (auto _ : state) {
    const int32_t rows = g.VariableDatabase.ImportCsv(path, 0, 0, 10000, false);
    benchmark::DoNotOptimize(g.VariableDatabase.ImportCsv(path, 0, 0, rows, true));
  }
  if (g.VariableDatabase.GetNumber(0, 9999, 19) != 9999 * 20 + 19) {
    state.SkipWithError("the rows were not stored");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()) * 2);
}
BENCHMARK(BM_CsvImportTenThousandRows)->Unit(benchmark::kMillisecond);

// 10001's JPEG of the screen: quality 95, colour sampled 2 x 1.
void BM_SaveScreenJpeg(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0));
  const int h = w == 640 ? 480 : 720;
  BenchScreenGame screen("jpeg_bench", w, h);
  for (int y = 0; y < h; y += 8) {
    for (int x = 0; x < w; x += 8) {
      Gfx_DrawBox(x, y, x + 8, y + 8, Gfx_MakeColor(x * 255 / w, y * 255 / h, (x ^ y) & 0xFF), 1);
    }
  }
  const std::string path = screen.globals().DataPath + "shot.jpg";
  for (auto _ : state) {
    if (Gfx_SaveScreenJpeg(0, 0, w, h, path, 95, 1) != 0) {
      state.SkipWithError("the JPEG was not written");
      return;
    }
  }
}
BENCHMARK(BM_SaveScreenJpeg)->ArgName("width")->Arg(640)->Arg(1280)->Unit(benchmark::kMillisecond);

}  // namespace
