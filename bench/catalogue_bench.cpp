// Message catalogue: the cost of a lookup (hash search, lock, copy into a ring slot) and
// of rebuilding a table after a language change.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/message_table.h"
#include "game_globals.h"

namespace {

std::vector<const char*> AllKeys() {
  std::vector<const char*> keys;
  for (const Game_MessageRow& row : MessageRows()) keys.push_back(row.key);
  return keys;
}

// 10^6 lookups over every key in turn, in English.
void BM_LookupUtf8(benchmark::State& state) {
  ScopedGlobals globals;
  globals->UiLanguage = 1;
  const std::vector<const char*> keys = AllKeys();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(LookupMessageUtf8(keys[i]));
    if (++i == keys.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LookupUtf8)->Iterations(1000000);

// The download worker's variant, which returns its own string.
void BM_LookupCopy(benchmark::State& state) {
  ScopedGlobals globals;
  globals->UiLanguage = 1;
  const std::vector<const char*> keys = AllKeys();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(LookupMessageCopy(keys[i]));
    if (++i == keys.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LookupCopy)->Iterations(1000000);

void BM_LookupMiss(benchmark::State& state) {
  ScopedGlobals globals;
  globals->UiLanguage = 1;
  for (auto _ : state) benchmark::DoNotOptimize(LookupMessageUtf8("no such message key"));
}
BENCHMARK(BM_LookupMiss)->Iterations(1000000);

// Each iteration switches the language, so the lookup refills the whole table first.
void BM_RebuildAfterLanguageSwitch(benchmark::State& state) {
  ScopedGlobals globals;
  for (auto _ : state) {
    globals->UiLanguage ^= 1;
    benchmark::DoNotOptimize(LookupMessageUtf8("エラー"));
  }
}
BENCHMARK(BM_RebuildAfterLanguageSwitch);

}  // namespace
