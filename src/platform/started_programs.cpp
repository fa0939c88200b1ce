/*
 * Keeps SIGXFSZ ignored in the player while giving every program it starts the signal's default
 * action and an empty signal mask. One flag records that the player ignores the signal.
 * Sys_IgnoreFileSizeSignal sets that flag and installs a fork handler that resets the signal in
 * each child. StartedProgram_BeforeExec resets the signal before exec, and
 * StartedProgram_AfterFailedExec reads the flag to restore the ignore. The spawn attributes carry
 * the same default and empty mask to posix_spawn.
 */
#include "platform/started_programs.h"

#include <pthread.h>

#include <atomic>

#include "platform/sys.h"

namespace {

// Set only by Sys_IgnoreFileSizeSignal; a failed exec reads it to restore the ignore, and it keeps
// the fork handler from being installed twice.
std::atomic<bool> fileSizeSignalIgnored{false};

void SetFileSizeSignal(void (*action)(int)) {
  // Value-initialised, so sa_flags is 0 and no flag changes how the signal is delivered.
  struct sigaction change {};
  change.sa_handler = action;
  sigemptyset(&change.sa_mask);
  sigaction(SIGXFSZ, &change, nullptr);
}

// In the child of every fork, before it can exec: only async-signal-safe calls.
void DefaultFileSizeSignalInChild() {
  SetFileSizeSignal(SIG_DFL);
  sigset_t fileSize;
  sigemptyset(&fileSize);
  sigaddset(&fileSize, SIGXFSZ);
  // Only SIGXFSZ is unblocked in the child; any other blocked signal of the inherited mask stays
  // blocked.
  pthread_sigmask(SIG_UNBLOCK, &fileSize, nullptr);
}

}  // namespace

void Sys_IgnoreFileSizeSignal() {
  SetFileSizeSignal(SIG_IGN);
  // Once for the process: a second handler would only repeat the first.
  if (!fileSizeSignalIgnored.exchange(true)) {
    // The handler runs in the child after every fork in the process, including forks made inside
    // libraries.
    pthread_atfork(nullptr, nullptr, DefaultFileSizeSignalInChild);
  }
}

StartedProgram_SpawnAttributes::StartedProgram_SpawnAttributes() {
  // When init fails, attributes_ was never initialised, so made_ stays false and the destructor
  // destroys nothing.
  if (posix_spawnattr_init(&attributes_) != 0) return;
  sigset_t fileSize, none;
  sigemptyset(&fileSize);
  sigaddset(&fileSize, SIGXFSZ);
  sigemptyset(&none);
  // All three settings must succeed; otherwise the attributes are destroyed at once and get()
  // returns null.
  made_ =
      posix_spawnattr_setsigdefault(&attributes_, &fileSize) == 0 &&
      posix_spawnattr_setsigmask(&attributes_, &none) == 0 &&
      posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK) == 0;
  if (!made_) posix_spawnattr_destroy(&attributes_);
}

StartedProgram_SpawnAttributes::~StartedProgram_SpawnAttributes() {
  if (made_) posix_spawnattr_destroy(&attributes_);
}

sigset_t StartedProgram_BeforeExec() {
  SetFileSizeSignal(SIG_DFL);
  sigset_t none, previous;
  sigemptyset(&none);
  sigemptyset(&previous);
  // Empties this thread's mask and keeps the old one, so a failed exec can put it back.
  pthread_sigmask(SIG_SETMASK, &none, &previous);
  return previous;
}

void StartedProgram_AfterFailedExec(const sigset_t& previousMask) {
  // Restores the ignore only when the player had set it; otherwise SIGXFSZ keeps the default that
  // BeforeExec gave it.
  if (fileSizeSignalIgnored.load()) SetFileSizeSignal(SIG_IGN);
  pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
}
