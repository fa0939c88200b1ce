// The MIDI module's worker across a fork (a death test's child, as the player's tests make
// them): the child runs the jobs that waited at the fork and its own with a thread of its own,
// and the parent goes on with its jobs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/midi_worker.h"

namespace midi_worker_test {

std::atomic<int> gRan{0};

TEST(MidiWorkerTest, AForkedProcessRunsTheJobsThatWaitedAndItsOwn) {
  gRan = 0;
  // One job runs as the process forks; the next waits behind it.
  MidiWorker_Post([] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); });
  MidiWorker_Post([] { ++gRan; });
  EXPECT_EXIT(
      {
        alarm(20);  // a worker that never runs its jobs fails the test instead of holding it
        MidiWorker_Post([] { ++gRan; });
        MidiWorker_WaitIdle();
        std::exit(gRan == 2 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  MidiWorker_WaitIdle();
  EXPECT_EQ(gRan, 1);
}

}  // namespace midi_worker_test
