// A private X server for the real-window tests of the SDL2 device, and what they need
// around it: a window manager, the environment set for a scope, a pixel of the server's
// screen read with ImageMagick, a child process that keeps SDL's allocations out of the
// leak report, and the window's messages pumped until the window manager has answered.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/sys.h"
#include "platform/timer.h"

inline bool HaveProgram(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Starts Xvfb on a free display (it reports the number through a pipe) with a screen of
// `size` pixels ("WxH") and stops it again.
class XServer {
 public:
  bool Start(const std::string& size = "640x480") {
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      const std::string screen = size + "x24";
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
             "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    if (pid_ < 0) return false;
    // Bounded wait: the server writes its display number once it accepts connections.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 10000) > 0) {
      char c;
      if (read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    close(fds[0]);
    if (number.empty()) return false;
    display_ = ":" + number;
    return true;
  }
  ~XServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// Runs openbox on `display` with only the mouse binding most window managers have: a left
// press in a window focuses and raises it (the press then goes on to the window). Stopped at
// the end of the scope.
class WindowManager {
 public:
  bool Start(const std::string& display) {
    config_ = std::filesystem::temp_directory_path() /
              ("openbox_" + std::to_string(getpid()) + "_" + display.substr(1) + ".xml");
    std::ofstream(config_) << "<openbox_config xmlns=\"http://openbox.org/3.4/rc\"><keyboard/>"
                              "<mouse><context name=\"Client\"><mousebind button=\"Left\" "
                              "action=\"Press\"><action name=\"Focus\"/><action name=\"Raise\"/>"
                              "</mousebind></context></mouse></openbox_config>\n";
    pid_ = fork();
    if (pid_ == 0) {
      setenv("DISPLAY", display.c_str(), 1);
      const int quiet = open("/dev/null", O_WRONLY);
      dup2(quiet, 1);
      dup2(quiet, 2);
      execlp("openbox", "openbox", "--config-file", config_.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    if (pid_ < 0) return false;
    // Ready once it has claimed the screen.
    const std::string check = "xprop -display " + display +
                              " -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'";
    for (int i = 0; i < 100; ++i) {
      if (std::system(check.c_str()) == 0) return true;
      usleep(100000);
    }
    return false;
  }
  ~WindowManager() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    if (!config_.empty()) std::filesystem::remove(config_, ignored);
  }

 private:
  pid_t pid_ = -1;
  std::filesystem::path config_;
};

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() { had_ ? setenv(name_, old_.c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

// The colour ImageMagick reports at (x, y) of the server's screen, as "r,g,b".
inline std::string ScreenPixel(const std::string& display, int x, int y) {
  auto file =
      std::filesystem::temp_directory_path() / ("xshot_" + std::to_string(getpid()) + ".txt");
  std::string cmd = "import -display " + display + " -window root -crop 1x1+" + std::to_string(x) +
                    "+" + std::to_string(y) + " -depth 8 txt:" + file.string() + " 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return "import failed";
  std::ifstream in(file);
  std::string line, last;
  while (std::getline(in, line)) last = line;
  std::filesystem::remove(file);
  size_t open = last.find('('), close = last.find(')');
  if (open == std::string::npos || close == std::string::npos) return last;
  return last.substr(open + 1, close - open - 1);
}

// Runs `body` in a child process and hands back what it returns. SDL and the desktop
// libraries under it keep allocations until the process ends; the child leaves with _exit,
// so they stay out of the leak report, and a hung child is killed after `seconds`.
inline std::string RunInChild(const std::function<std::string()>& body, int seconds) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    std::string result = body();
    (void)!write(fds[1], result.data(), result.size());
    _exit(0);
  }
  close(fds[1]);
  std::string result;
  pollfd p{fds[0], POLLIN, 0};
  char buf[256];
  while (poll(&p, 1, seconds * 1000) > 0) {
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    result.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  return result;
}

// RunInChild against a private X server of its own (a screen of `size` pixels) with openbox as
// its window manager, SDL pointed at it; what failed to start, when something did, in place of
// the body's answer.
inline std::string RunInChildUnderWindowManager(const std::function<std::string()>& body,
                                                int seconds, const std::string& size = "640x480") {
  XServer server;
  if (!server.Start(size)) return "Xvfb did not start";
  WindowManager manager;
  if (!manager.Start(server.display())) return "openbox did not start";
  ScopedEnv display("DISPLAY", server.display());
  ScopedEnv driver("SDL_VIDEODRIVER", "x11");
  return RunInChild(body, seconds);
}

// Pumps the window's messages until `done` holds (at most three seconds), then `more` passes
// for the window manager's late answers (SDL tells what it asked for at once).
inline void Settle(const std::function<bool()>& done, int more = 15) {
  for (int i = 0; i < 180 && !done(); ++i) {
    Sys_ProcessMessages();
    Time_Wait(16);
  }
  for (int i = 0; i < more; ++i) {
    Sys_ProcessMessages();
    Time_Wait(16);
  }
}
