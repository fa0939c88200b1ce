// The test-play tools on large games: the variable list's first page with a million
// variables (goal under 50 ms), the save of a 10 MB debug log full of escaped backslashes
// (under 100 ms) and the debug window's refresh with such a log (under 1 ms: it reads only
// the last 2,000 bytes).
#include <benchmark/benchmark.h>

#include <string>

#include "game_globals.h"
#include "harness/running_game.h"
#include "platform/gfx.h"
#include "platform/gfx_surface.h"
#include "platform/headless.h"
#include "platform/sys.h"
#include "presentation/font_shell_text.h"
#include "testplay/debug_log.h"
#include "testplay/debug_window.h"
#include "testplay/variable_list.h"

namespace {

// A log of watch lines, about `bytes` long. Every line is the watch of a string variable
// that holds a path, whose backslashes the text codes turned into literal-backslash tokens:
// the save turns each back.
std::string WatchLog(size_t bytes) {
  static const std::string kToken("\x01\x02\x01", 3);
  const std::string path = "Save" + kToken + "Slot" + kToken + "SaveData";
  std::string log;
  log.reserve(bytes + 64);
  for (int i = 0; log.size() < bytes; ++i) {
    log += "# ValWatch=>  3000000 = " + path + std::to_string(i) + ".sav\r\n";
  }
  return log;
}

void StartScreen(int passLimit) {
  Headless_Config config;
  config.passLimit = passLimit;
  Headless_Start(config);
  Gfx_SetGraphMode(640, 480, 32, 60);
  Gfx_SetDrawScreen(kGfxBackScreen);
  InstallFontShellText();
}

void BM_VariableListFirstPageOfAMillion(benchmark::State& state) {
  ScopedGlobals globals;
  Game_Globals& g = G();
  g.TestPlayMode = 1;
  g.UiLanguage = 0;
  StartScreen(1);
  constexpr int32_t kCount = 1000000;
  Game_Database& db = g.SystemDatabase;
  db.typeData.assign(15, Game_DbTypeData{});
  db.types.assign(15, Game_DbType{});
  db.typeData[14].rows.assign(kCount, {});
  db.types[14].dataNames.assign(kCount, "name");
  const int32_t rows[] = {kCount};
  g.GameVariables.Reset(1, rows);
  Sys_BeginPass();
  Sys_BeginPass();  // past the budget: the list ends at its first poll, after its first page
  for (auto _ : state) {
    g.GameScreen.runState = 1;
    ShowVariableList(true);
  }
}
BENCHMARK(BM_VariableListFirstPageOfAMillion)->Unit(benchmark::kMillisecond);

void BM_SaveTenMegabyteDebugLog(benchmark::State& state) {
  ScopedGlobals globals;
  Harness_TempFolder folder("testplay_bench");
  G().ProgramFolder = folder.path() + "/";
  G().DebugLogText = WatchLog(10 << 20);
  for (auto _ : state) benchmark::DoNotOptimize(SaveDebugLogFile());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(G().DebugLogText.size()));
}
BENCHMARK(BM_SaveTenMegabyteDebugLog)->Unit(benchmark::kMillisecond);

void BM_DebugWindowRefreshWithATenMegabyteLog(benchmark::State& state) {
  ScopedGlobals globals;
  StartScreen(0);
  OpenDebugWindow();
  G().DebugLogText = WatchLog(10 << 20);
  for (auto _ : state) RefreshDebugWindow();
  CloseDebugWindow();
}
BENCHMARK(BM_DebugWindowRefreshWithATenMegabyteLog)->Unit(benchmark::kMicrosecond);

}  // namespace
