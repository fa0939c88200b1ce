// Reads and writes through variable IDs: normal variables, map-event self variables and
// database cells, directly on the store and through a context's relative IDs. Each
// iteration does 10,000,000 accesses; the figure to watch is the time per access.
#include <benchmark/benchmark.h>

#include "data/database.h"
#include "interpreter/interpreter.h"
#include "interpreter/interpreter_services.h"
#include "shell/globals.h"

namespace {

constexpr int kAccesses = 10000000;

void SetUpStore() {
  ResetInterpreterServices();
  Game_Database& db = G().VariableDatabase;
  db.typeData.assign(1, Game_DbTypeData());
  db.types.assign(1, Game_DbType());
  db.typeData[0].itemKinds = {1000, 1001, 2000};
  db.types[0].initialValues = {0, 0, 0};
  db.SetDataCount(0, 100);
  G().GameVariables.Reset(10, std::vector<int32_t>{1000});
  G().GameVariables.SetNumber(1000009, 0, nullptr, 1);  // map 1, event 0 exists
}

void BM_NormalVariables(benchmark::State& state) {
  ScopedGlobals globals;
  SetUpStore();
  Game_Variables& vars = G().GameVariables;
  for (auto _ : state) {
    for (int i = 0; i < kAccesses / 2; ++i) {
      int32_t id = 2000000 + (i & 511);
      vars.SetNumber(id, vars.GetNumber(id) + 1);
    }
    benchmark::DoNotOptimize(vars.variableSets[0].data());
  }
  state.SetItemsProcessed(state.iterations() * kAccesses);
}
BENCHMARK(BM_NormalVariables)->Unit(benchmark::kMillisecond);

void BM_SelfVariablesThroughContext(benchmark::State& state) {
  ScopedGlobals globals;
  SetUpStore();
  Game_Interpreter ctx;
  ctx.Reset(false);
  ctx.mapId = 1;
  ctx.eventId = 0;
  for (auto _ : state) {
    for (int i = 0; i < kAccesses / 2; ++i) {
      int32_t id = 1100000 + (i & 7);
      ctx.WriteNumber(id, ctx.ReadNumber(id) + 1);
    }
  }
  state.SetItemsProcessed(state.iterations() * kAccesses);
}
BENCHMARK(BM_SelfVariablesThroughContext)->Unit(benchmark::kMillisecond);

void BM_DatabaseCells(benchmark::State& state) {
  ScopedGlobals globals;
  SetUpStore();
  Game_Variables& vars = G().GameVariables;
  for (auto _ : state) {
    for (int i = 0; i < kAccesses / 2; ++i) {
      int32_t id = 1100000000 + (i & 63) * 100 + (i & 1);
      vars.SetNumber(id, vars.GetNumber(id) + 1);
    }
  }
  state.SetItemsProcessed(state.iterations() * kAccesses);
}
BENCHMARK(BM_DatabaseCells)->Unit(benchmark::kMillisecond);

}  // namespace
