#include "platform/midi_worker.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

// The leak check of the sanitizer build (which the tests use).
#if defined(__SANITIZE_ADDRESS__)
#define MIDI_WORKER_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MIDI_WORKER_LEAK_CHECK 1
#endif
#endif

namespace {

// The longest the process's exit waits for the job that runs.
constexpr std::chrono::milliseconds kExitWait{200};

struct MidiWorkerState {
  std::mutex mutex;
  std::condition_variable wake;  // a job was posted, or the thread is to end
  std::condition_variable idle;  // a job ended
  std::deque<std::function<void()>> jobs;
  bool running = false;  // a job runs now
  bool started = false;  // `thread` runs
  std::atomic<bool> exiting{false};
  std::thread thread;
};

// Set in a forked process while it has one thread, once the worker is in use: the worker, its
// lock and its jobs are the parent's, and are never touched here (the lock may have been held
// by another of the parent's threads). Checked before the worker's state is.
std::atomic<bool> gForkedProcess{false};

void LeaveTheWorkerToTheParent() {
  gForkedProcess = true;
}

// Never destroyed: the mix may post a job while static objects are being destroyed. A process
// forked before the first call has a worker of its own.
MidiWorkerState& TheMidiWorker() {
  static MidiWorkerState* worker = [] {
    pthread_atfork(nullptr, nullptr, &LeaveTheWorkerToTheParent);
    return new MidiWorkerState();
  }();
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

// At exit the job that runs is waited for and the jobs after it are dropped; the thread is
// gone before the process's own teardown, which frees what the libraries under a job keep
// for it. A forked process has no thread to wait for: the parent's job that ran at the fork,
// and what it held, stay as the fork found them.
//
// The wait is short: our own steps give way within moments (a song's reading, rewrite and
// scan, a sound font's reading), but a step inside FluidSynth cannot (its player parses a big
// song's pass for a second or more), and the process ends under such a job rather than wait
// for it. Nothing the job touches is destroyed at exit (the module, the worker and the file
// layer are never freed).
void StopMidiWorkerAtExit() {
  if (gForkedProcess) return;
  MidiWorkerState& w = TheMidiWorker();
  std::unique_lock lock(w.mutex);
  w.exiting = true;
  if (!w.started || w.thread.get_id() == std::this_thread::get_id()) return;
  w.wake.notify_all();
  if (!w.idle.wait_for(lock, kExitWait, [&] { return !w.running; })) {
    w.thread.detach();
    return;
  }
  lock.unlock();
  w.thread.join();
}

// Under the worker's lock. The thread starts once: it ends only when the process exits.
void StartThread(MidiWorkerState& w) {
  if (w.started || w.exiting) return;
  w.started = true;
  w.thread = std::thread(RunMidiWorker, std::ref(w));
  std::atexit(&StopMidiWorkerAtExit);
}

}  // namespace

void MidiWorker_Post(std::function<void()> job) {
  if (gForkedProcess) return;
  MidiWorkerState& w = TheMidiWorker();
  std::lock_guard lock(w.mutex);
  if (w.exiting) return;
  w.jobs.push_back(std::move(job));
  StartThread(w);
  w.wake.notify_one();
}

void MidiWorker_WaitIdle() {
  if (gForkedProcess) return;
  MidiWorkerState& w = TheMidiWorker();
  std::unique_lock lock(w.mutex);
  w.idle.wait(lock, [&] { return w.exiting || (w.jobs.empty() && !w.running); });
}

bool MidiWorker_Exiting() {
  return TheMidiWorker().exiting;
}

#ifdef MIDI_WORKER_LEAK_CHECK
// The leak check's own hook, asked at the exit of a sanitizer build. A forked process holds
// what the parent's worker thread held (the job that ran at the fork, what the libraries under
// the jobs keep for the thread) with no thread to reach it from: the check would take it for
// leaks, and takes the sanitizers' allocator lock, which that thread may have left held.
extern "C" int __lsan_is_turned_off() {
  return gForkedProcess ? 1 : 0;
}
#endif
