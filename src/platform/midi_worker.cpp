#include "platform/midi_worker.h"

#include <pthread.h>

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
  std::condition_variable wake;  // a job was posted, or the thread is to end
  std::condition_variable idle;  // a job ended
  std::deque<std::function<void()>> jobs;
  bool running = false;  // a job runs now
  bool started = false;  // `thread` runs
  bool pausing = false;  // `thread` is to end, leaving the jobs (a fork)
  std::atomic<bool> exiting{false};
  std::thread thread;
};

// Never destroyed: the mix may post a job while static objects are being destroyed.
MidiWorkerState& TheMidiWorker() {
  static MidiWorkerState* worker = new MidiWorkerState();
  return *worker;
}

void RunMidiWorker(MidiWorkerState& w) {
  std::unique_lock lock(w.mutex);
  for (;;) {
    w.wake.wait(lock, [&] { return !w.jobs.empty() || w.exiting || w.pausing; });
    if (w.exiting) {
      w.jobs.clear();
      w.idle.notify_all();
      return;
    }
    if (w.pausing) return;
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

// Under the worker's lock: the thread ends once the job that runs has; the jobs after it are
// dropped when the process exits, and stay otherwise.
void EndThread(MidiWorkerState& w, std::unique_lock<std::mutex>& lock, bool exiting) {
  if (exiting) w.exiting = true;
  if (!w.started || w.thread.get_id() == std::this_thread::get_id()) return;
  w.pausing = !exiting;
  w.wake.notify_all();
  w.idle.wait(lock, [&] { return !w.running; });
  lock.unlock();
  w.thread.join();
  lock.lock();
  w.started = false;
  w.pausing = false;
}

// At exit the jobs after the one that runs are dropped, and the thread is gone before the
// process's own teardown: what the libraries under a job keep for the thread is freed with it.
void StopMidiWorkerAtExit() {
  MidiWorkerState& w = TheMidiWorker();
  std::unique_lock lock(w.mutex);
  EndThread(w, lock, true);
}

void StartThread(MidiWorkerState& w);

// A fork waits for the job that runs and ends the thread, which frees what the libraries keep
// for it (a forked process would find that memory held by a thread it does not have); the
// parent and the child each start a thread again for the jobs that wait. The lock is held
// across the fork, so the child's queue is whole.
void EndThreadForFork() {
  MidiWorkerState& w = TheMidiWorker();
  std::unique_lock lock(w.mutex);
  EndThread(w, lock, false);
  lock.release();
}

void StartThreadAfterFork() {
  MidiWorkerState& w = TheMidiWorker();
  if (!w.jobs.empty()) StartThread(w);
  w.mutex.unlock();
}

// Under the worker's lock.
void StartThread(MidiWorkerState& w) {
  static bool registered = false;  // in this process or the one it was forked from
  if (w.started || w.exiting) return;
  w.started = true;
  w.thread = std::thread(RunMidiWorker, std::ref(w));
  if (!registered) {
    registered = true;
    std::atexit(&StopMidiWorkerAtExit);
    pthread_atfork(&EndThreadForFork, &StartThreadAfterFork, &StartThreadAfterFork);
  }
}

}  // namespace

void MidiWorker_Post(std::function<void()> job) {
  MidiWorkerState& w = TheMidiWorker();
  std::lock_guard lock(w.mutex);
  if (w.exiting) return;
  w.jobs.push_back(std::move(job));
  StartThread(w);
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
