// Reads and writes through variable IDs: normal variables, map-event self variables and
// database cells, directly on the store and through a context's relative IDs. Each
// iteration does 10,000,000 accesses; the figures to watch are the time per access and the
// "allocs" counter, the heap allocations per iteration, which stays 0 on the number path.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#include "bench_allocations.h"
#include "data/database.h"
#include "game_globals.h"
#include "interpreter/interpreter.h"
#include "interpreter/interpreter_services.h"

namespace {

std::atomic<long> allocations{0};

}  // namespace

// Counts every allocation of the benchmark program; the variable benchmarks report how many
// fell inside their timed loops.
void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
// The nothrow forms too (the standard library's temporary buffers use them), so that every
// block is freed by the allocator that made it.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}

long BenchAllocationCount() {
  return allocations.load(std::memory_order_relaxed);
}

void ReportAllocationsSince(benchmark::State& state, long before) {
  const long made = BenchAllocationCount() - before;
  state.counters["allocs"] =
      static_cast<double>(made) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}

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
  const long before = allocations.load();
  for (auto _ : state) {
    for (int i = 0; i < kAccesses / 2; ++i) {
      int32_t id = 2000000 + (i & 511);
      vars.SetNumber(id, vars.GetNumber(id) + 1);
    }
    benchmark::DoNotOptimize(vars.variableSets[0].data());
  }
  ReportAllocationsSince(state, before);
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
  const long before = allocations.load();
  for (auto _ : state) {
    for (int i = 0; i < kAccesses / 2; ++i) {
      int32_t id = 1100000 + (i & 7);
      ctx.WriteNumber(id, ctx.ReadNumber(id) + 1);
    }
  }
  ReportAllocationsSince(state, before);
  state.SetItemsProcessed(state.iterations() * kAccesses);
}
BENCHMARK(BM_SelfVariablesThroughContext)->Unit(benchmark::kMillisecond);

void BM_DatabaseCells(benchmark::State& state) {
  ScopedGlobals globals;
  SetUpStore();
  Game_Variables& vars = G().GameVariables;
  const long before = allocations.load();
  for (auto _ : state) {
    for (int i = 0; i < kAccesses / 2; ++i) {
      int32_t id = 1100000000 + (i & 63) * 100 + (i & 1);
      vars.SetNumber(id, vars.GetNumber(id) + 1);
    }
  }
  ReportAllocationsSince(state, before);
  state.SetItemsProcessed(state.iterations() * kAccesses);
}
BENCHMARK(BM_DatabaseCells)->Unit(benchmark::kMillisecond);

}  // namespace
