// What the sound benchmarks time the mix with: the CPU time of the mixing thread, and the mix
// run on a thread of its own as an audio device asks for blocks, while the game thread's calls
// are timed.
#pragma once

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/headless.h"
#include "platform/snd.h"

// The CPU time of the calling thread: a block's work, without the time the thread waits while
// the shared machine runs others.
inline double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// While it lives, a thread mixes a 1,024-frame block every 21.3 ms.
class Bench_MixThread {
 public:
  Bench_MixThread()
      : thread_([this] {
          auto next = std::chrono::steady_clock::now();
          while (!done_.load()) {
            Headless_MixAudio(1024);
            next += std::chrono::microseconds(1024 * 1000000 / kSndOutputRate);
            std::this_thread::sleep_until(next);
          }
        }) {}
  ~Bench_MixThread() {
    done_ = true;
    thread_.join();
  }
  Bench_MixThread(const Bench_MixThread&) = delete;
  Bench_MixThread& operator=(const Bench_MixThread&) = delete;

 private:
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// Runs the calls it is given and keeps the longest one's wall time, in seconds.
struct Bench_LongestCall {
  double seconds = 0.0;
  template <typename F>
  void operator()(F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    seconds = std::max(
        seconds, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
};
