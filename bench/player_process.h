// Runs of the real executable for the benchmarks that measure it as a player starts it: the
// executables to compare, the demo game they run, and a spawn with an environment of our
// choosing (inside the game folder, its output nowhere).
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "demo/demo_game.h"
#include "harness/running_game.h"

extern char** environ;

namespace player_process {

struct Player {
  std::string prefix;  // of its counters: "" or "old_"
  std::string path;
};

inline std::vector<Player> Players() {
  std::vector<Player> players;
  const char* chosen = std::getenv("PLAYER_BENCH_PLAYER");
  players.push_back({"", chosen != nullptr && *chosen != 0 ? chosen : PLAYER_EXECUTABLE});
  if (const char* old = std::getenv("PLAYER_BENCH_BASELINE"); old != nullptr && *old != 0)
    players.push_back({"old_", old});
  return players;
}

// The demo game, built once for every benchmark of this file.
inline const std::string& DemoFolder(std::string& error) {
  static Harness_TempFolder folder("player_process_bench");
  static std::string built;
  static std::string failure;
  if (built.empty() && failure.empty()) {
    if (BuildDemoGame(folder.path(), failure)) built = folder.path();
  }
  error = failure;
  return built;
}

// This process's environment with `set` ("NAME=value") in place of what it had for those
// names, and without the names in `drop`.
inline std::vector<std::string> Environment(const std::vector<std::string>& set,
                                            const std::vector<std::string>& drop = {}) {
  std::vector<std::string> env;
  const auto named = [](const std::string& entry, const std::string& name) {
    return entry.compare(0, name.size() + 1, name + "=") == 0;
  };
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const std::string& s : set) replaced = replaced || named(entry, s.substr(0, s.find('=')));
    for (const std::string& d : drop) replaced = replaced || named(entry, d);
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), set.begin(), set.end());
  return env;
}

// Starts the program `args[0]` with its arguments in `folder` with `env`, its standard output
// to `outFd` (or nowhere) and its errors nowhere; the process id, or -1.
inline pid_t Spawn(const std::vector<std::string>& args, const std::string& folder,
                   const std::vector<std::string>& env, int outFd = -1) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  if (outFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

inline double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

}  // namespace player_process
