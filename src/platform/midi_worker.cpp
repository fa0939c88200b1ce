#include "platform/midi_worker.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace {

struct MidiWorkerState {
  std::mutex mutex;
  std::condition_variable wake;  // a job was posted, or the process exits
  std::condition_variable idle;  // a job ended
  std::deque<std::function<void()>> jobs;
  bool running = false;  // a job runs now
  bool started = false;
  std::atomic<bool> exiting{false};
};

// Never destroyed: the mix may post a job while static objects are being destroyed.
MidiWorkerState& TheMidiWorker() {
  static MidiWorkerState* worker = new MidiWorkerState();
  return *worker;
}

void RunMidiWorker(MidiWorkerState& w) {
  std::unique_lock lock(w.mutex);
  for (;;) {
    w.wake.wait(lock, [&] { return !w.jobs.empty() || w.exiting; });
    if (w.exiting) {
      w.jobs.clear();
      w.idle.notify_all();
      return;
    }
    std::function<void()> job = std::move(w.jobs.front());
    w.jobs.pop_front();
    w.running = true;
    lock.unlock();
    job();
    job = nullptr;  // what the job held is freed here too, not under the lock
    lock.lock();
    w.running = false;
    w.idle.notify_all();
  }
}

// At exit: the job that runs ends (its reads fail from now on), the others are dropped.
void StopMidiWorkerAtExit() {
  MidiWorkerState& w = TheMidiWorker();
  std::unique_lock lock(w.mutex);
  w.exiting = true;
  w.wake.notify_all();
  w.idle.wait(lock, [&] { return !w.running; });
}

}  // namespace

void MidiWorker_Post(std::function<void()> job) {
  MidiWorkerState& w = TheMidiWorker();
  std::lock_guard lock(w.mutex);
  if (w.exiting) return;
  if (!w.started) {
    w.started = true;
    std::thread(RunMidiWorker, std::ref(w)).detach();
    std::atexit(&StopMidiWorkerAtExit);
  }
  w.jobs.push_back(std::move(job));
  w.wake.notify_one();
}

void MidiWorker_WaitIdle() {
  MidiWorkerState& w = TheMidiWorker();
  std::unique_lock lock(w.mutex);
  w.idle.wait(lock, [&] { return w.exiting || (w.jobs.empty() && !w.running); });
}

bool MidiWorker_Exiting() {
  return TheMidiWorker().exiting;
}
