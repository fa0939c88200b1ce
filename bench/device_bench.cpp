// The headless present of a 640x480 frame: what every frame of a CI run pays to hand the
// back screen to the device.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/device.h"
#include "platform/headless.h"

namespace {

void BM_HeadlessPresent640x480(benchmark::State& state) {
  Headless_Start({});
  std::vector<uint32_t> frame(640 * 480);
  for (size_t i = 0; i < frame.size(); ++i)
    frame[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
  for (auto _ : state) {
    Device_Present(frame.data(), 640, 480, 640);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 640 * 480 * 4);
}
BENCHMARK(BM_HeadlessPresent640x480);

}  // namespace
