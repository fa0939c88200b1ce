// The download over loopback: a 50 MB file fetched and put in place, beside the curl
// command on the same URL (the worker's fixed pauses are off, as under the headless
// device); the frame's pass time while such a download runs, beside an idle game; and the
// poll that stores a 1 MB received text with its codes expanded.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "game_globals.h"
#include "harness/loopback_server.h"
#include "harness/running_game.h"
#include "interpreter/net_download.h"
#include "platform/headless.h"
#include "writers/game_folder_writer.h"

namespace {

constexpr int kBigFile = 50 * 1000 * 1000;
constexpr int kServerLifetimeSeconds = 1800;

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

Game_DownloadRequest Request(const std::string& url, const std::string& target) {
  Game_DownloadRequest request;
  request.url = request.urlText = url;
  request.target = target;
  return request;
}

void BM_Download50MBBesideCurl(benchmark::State& state) {
  LoopbackServer server({}, {}, kServerLifetimeSeconds);
  Harness_TempFolder folder("download_bench");
  ScopedGlobals globals;
  Headless_Config config;
  config.realClock = true;
  Headless_Start(config);
  G().ProgramFolder = folder.path() + "/";
  if (!server.ok()) {
    state.SkipWithError("the loopback server did not start");
    return;
  }
  const std::string url = server.Url("/data/" + std::to_string(kBigFile));
  double ours = 0;
  double curl = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    G().NetDownload.Start(Request(url, "big.bin"), nullptr);
    G().NetDownload.WaitForWorker(600000);
    G().NetDownload.Poll();
    const double seconds = SecondsSince(start);
    state.SetIterationTime(seconds);
    ours += seconds;
    if (G().NetDownload.Published(5) != 1) {
      state.SkipWithError("the download failed");
      break;
    }
    const Clock::time_point curlStart = Clock::now();
    const bool curlRan = RunProgram({"curl", "-s", "-o", folder.path() + "/curl.bin", url}) == 0;
    curl = curlRan && curl >= 0 ? curl + SecondsSince(curlStart) : -1;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBigFile);
  if (curl > 0) state.counters["ratio_to_curl"] = ours / curl;
  state.counters["goal_ratio"] = 1.5;
}
BENCHMARK(BM_Download50MBBesideCurl)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// One frame-loop pass of a small running game; with the argument 1 a 50 MB download runs
// the whole time (started again whenever one ends).
void BM_PassDuringADownload(benchmark::State& state) {
  const bool downloading = state.range(0) != 0;
  LoopbackServer server({}, {}, kServerLifetimeSeconds);
  Harness_TempFolder folder("download_pass_bench");
  if (!Writer_GameFolder::Minimal().Write(folder.path()) || !server.ok()) {
    state.SkipWithError("the game or the server could not be set up");
    return;
  }
  Harness_RunningGame game(folder.path());
  Headless_Config config;
  config.realClock = true;
  if (!game.Start(config)) {
    state.SkipWithError(game.error().c_str());
    return;
  }
  const std::string url = server.Url("/data/" + std::to_string(kBigFile));
  for (auto _ : state) {
    if (downloading && !G().NetDownload.Busy()) {
      state.PauseTiming();
      G().NetDownload.Start(Request(url, "pass.bin"), nullptr);
      state.ResumeTiming();
    }
    game.Pass();
  }
  state.counters["downloads_running"] = downloading ? 1 : 0;
}
BENCHMARK(BM_PassDuringADownload)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The poll in which a 1 MB text with a variable code every 8 bytes arrives: its codes are
// expanded and it is stored.
void BM_PollStoringAOneMegabyteText(benchmark::State& state) {
  LoopbackServer server({}, {}, kServerLifetimeSeconds);
  Harness_TempFolder folder("download_poll_bench");
  ScopedGlobals globals;
  Headless_Start(Headless_Config{});
  G().ProgramFolder = folder.path() + "/";
  G().GameVariables.Reset(1, std::vector<int32_t>{10});
  if (!server.ok()) {
    state.SkipWithError("the loopback server did not start");
    return;
  }
  Game_DownloadRequest request = Request(server.Url("/codes/1000000"), "");
  request.noFile = true;
  request.resultVariable = 3000001;
  for (auto _ : state) {
    G().NetDownload.Start(request, nullptr);
    G().NetDownload.WaitForWorker(600000);
    const Clock::time_point start = Clock::now();
    G().NetDownload.Poll();
    state.SetIterationTime(SecondsSince(start));
  }
  state.counters["stored_bytes"] = static_cast<double>(G().GameVariables.GetString(3000001).size());
}
BENCHMARK(BM_PollStoringAOneMegabyteText)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
