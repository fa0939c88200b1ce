// A movie of huge frames played through: a 4096x4096 HuffYUV clip (made by the ffmpeg command;
// skipped without it) shown as a graphic from its start, every frame decoded, converted and
// taken by the game thread, after a pause in which the decoder fills its queue. Counters: the CPU
// seconds of the whole process (the decoder's thread too) beside those of `ffmpeg -threads 1 -f
// null` decoding the same file, and the peak resident set above the one before the movie opened, in
// MB (one 4096x4096 picture in ARGB is 64 MB). Arg: 0 for the clip in RGB (as ffmpeg makes it from
// a test card), 1 in YUV 4:2:2.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "harness/running_game.h"
#include "platform/gfx.h"
#include "platform/headless.h"
#include "platform/movie.h"
#include "platform/timer.h"
#include "process_memory.h"

namespace movie_bench {

namespace {

constexpr int kFrames = 8;  // at 25 frames per second

double CpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_MovieHugeFramesPlayed(benchmark::State& state) {
  if (std::system("ffmpeg -version >/dev/null 2>&1") != 0) {
    state.SkipWithError("needs the ffmpeg command");
    return;
  }
  Harness_TempFolder folder("movie_bench");
  const std::string movie = folder.path() + "/huge.avi";
  const std::string format = state.range(0) == 0 ? "" : " -pix_fmt yuv422p";
  const std::string make = "ffmpeg -v error -y -f lavfi -i testsrc=s=4096x4096:r=25:d=" +
                           std::to_string(kFrames * 0.04) + " -c:v huffyuv" + format + " '" +
                           movie + "' >/dev/null 2>&1";
  if (std::system(make.c_str()) != 0) {
    state.SkipWithError("ffmpeg could not make the movie");
    return;
  }
  const double ffmpegBefore = CpuSeconds(RUSAGE_CHILDREN);
  const std::string decode = "ffmpeg -v error -threads 1 -i '" + movie + "' -f null - 2>/dev/null";
  if (std::system(decode.c_str()) != 0) {
    state.SkipWithError("ffmpeg could not decode the movie");
    return;
  }
  const double ffmpegCpu = CpuSeconds(RUSAGE_CHILDREN) - ffmpegBefore;
  Headless_Start(Headless_Config{});
  double cpu = 0, peakMb = 0;
  for (auto _ : state) {
    const double residentKb = ResidentKilobytes();
    ResetPeakResident();
    const double before = CpuSeconds(RUSAGE_SELF);
    const int32_t graph = Gfx_Load(movie, 0);
    Movie_Seek(graph, 0);
    Movie_Play(graph, 1, 0);
    // Time for the decoder to fill its queue, as it does ahead of a game that plays the movie
    // on a machine fast enough for it.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    for (int frame = 0; frame < kFrames; ++frame) {
      benchmark::DoNotOptimize(Gfx_GetPixel(graph, frame, frame));
      Time_Wait(40);
    }
    Gfx_DeleteGraph(graph);
    cpu += CpuSeconds(RUSAGE_SELF) - before;
    peakMb = std::max(peakMb, (PeakResidentKilobytes() - residentKb) / 1024);
  }
  state.counters["cpu_s"] = cpu / static_cast<double>(state.iterations());
  state.counters["ffmpeg_cpu_s"] = ffmpegCpu;
  state.counters["peak_MB"] = peakMb;
}
BENCHMARK(BM_MovieHugeFramesPlayed)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

}  // namespace movie_bench
