// What a program the player starts inherits of its signals. The player ignores SIGXFSZ
// (Sys_IgnoreFileSizeSignal), and an ignored signal stays ignored across exec: the desktop's
// opener, a text editor it starts, the player started again would all write on past a
// file-size limit that should end them. Every program the player starts gets SIGXFSZ back
// at its default action, and no signal blocked:
// - a program spawned here takes StartedProgram_SpawnAttributes;
// - this process replaced by exec goes through StartedProgram_BeforeExec and, when exec
//   fails, StartedProgram_AfterFailedExec;
// - a library's fork (SDL's URL opener) gets the default in its child through the fork
//   handler that Sys_IgnoreFileSizeSignal installs, before the child can exec anything.
#pragma once

#include <signal.h>
#include <spawn.h>

// posix_spawn attributes: SIGXFSZ at its default action, no signal blocked. Null when they
// could not be made (no memory); the program then starts as plain posix_spawn starts it.
class StartedProgram_SpawnAttributes {
 public:
  StartedProgram_SpawnAttributes();
  ~StartedProgram_SpawnAttributes();
  StartedProgram_SpawnAttributes(const StartedProgram_SpawnAttributes&) = delete;
  StartedProgram_SpawnAttributes& operator=(const StartedProgram_SpawnAttributes&) = delete;
  const posix_spawnattr_t* get() const { return made_ ? &attributes_ : nullptr; }

 private:
  posix_spawnattr_t attributes_{};
  bool made_ = false;
};

// Right before exec: SIGXFSZ at its default action and nothing blocked in this thread. The
// returned mask is the thread's before, for StartedProgram_AfterFailedExec.
sigset_t StartedProgram_BeforeExec();
// Exec failed and this process goes on: SIGXFSZ ignored again when the player ignored it,
// and the thread's mask as it was.
void StartedProgram_AfterFailedExec(const sigset_t& previousMask);
