// Loading a CommonEvent.dat of 500 common events with 200 commands each, plain and scrambled.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "data/common_event.h"
#include "data/data_report.h"
#include "writers/common_event_writer.h"
#include "writers/data_file_writer.h"

namespace {

// Writes 500 events that differ only in their names. Each has 200 commands with indents cycling 0
// to 3, and a message string on every fifth command (i = 0, 5, …, 195, so 40 per event). The file
// goes to a fixed temporary name for each mode.
std::string WriteLargeCommonEventDat(bool scrambled) {
  Writer_CommonEventDat w;
  w.scrambled = scrambled;
  // Fixed seeds make the scrambled file the same on every run.
  w.seeds = {12, 34, 56};
  Game_CommonEvent e;
  e.commands.assign(200, Game_EventCommand{});
  for (size_t i = 0; i < e.commands.size(); ++i) {
    e.commands[i].args = {101, static_cast<int32_t>(i), 2, 3};
    e.commands[i].indent = static_cast<uint8_t>(i % 4);
    if (i % 5 == 0) e.commands[i].strings = {"\\v[1] message text of a common event"};
  }
  e.options = {1};
  e.memo = "memo";
  for (int i = 0; i < 500; ++i) {
    e.name = "common " + std::to_string(i);
    w.events.push_back(e);
  }
  const std::string path = (std::filesystem::temp_directory_path() /
                            (scrambled ? "bench_ce_scrambled.dat" : "bench_ce_plain.dat"))
                               .string();
  WriteBytesToFile(path, w.Build());
  return path;
}

void LoadCommonEventDat(benchmark::State& state) {
  // Argument 1 selects the scrambled file. It is written before timing starts, so only loading is
  // measured.
  const std::string path = WriteLargeCommonEventDat(state.range(0) != 0);
  std::vector<Game_CommonEvent> list;
  for (auto _ : state) {
    if (LoadCommonEvents(path, list) != 1) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(list.data());
  }
  // Throughput is measured against the file's size on disk, read before the file is removed.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(std::filesystem::file_size(path)));
  std::filesystem::remove(path);
}
BENCHMARK(LoadCommonEventDat)->Arg(0)->Arg(1)->ArgName("scrambled")->Unit(benchmark::kMillisecond);

}  // namespace
