// The SDL2 device under a private X server: it opens a real window, presents a frame
// scaled by the size rate (checked in a screenshot of the server's screen taken with
// ImageMagick), and maps the mouse between window and logical screen.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "platform/device.h"
#include "platform/device_backend.h"
#include "platform/headless.h"
#include "platform/inp.h"
#include "platform/sys.h"
#include "platform/timer.h"
#include "platform/win.h"

namespace {

TEST(DeviceClock, TheWindowsClockRunsOnFromBeforeTheProgramAndTheHeadlessOneRepeats) {
  // The first random seed is a clock reading: a clock that starts at 0 with the program
  // would give every start the same random numbers.
  const std::unique_ptr<Device_Backend> window = Device_MakeSdl();
  const int64_t system = std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count();
  EXPECT_NEAR(static_cast<double>(window->NowMicros()), static_cast<double>(system), 1e6);
  // The headless device starts from the same reading every time, so runs repeat.
  Headless_Start(Headless_Config{});
  const int64_t first = Time_GetMicros();
  Headless_Start(Headless_Config{});
  EXPECT_EQ(Time_GetMicros(), first);
}

bool HaveProgram(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Starts Xvfb on a free display (it reports the number through a pipe) and stops it again.
class XServer {
 public:
  bool Start() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten",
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
std::string ScreenPixel(const std::string& display, int x, int y) {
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
std::string RunInChild(const std::function<std::string()>& body, int seconds) {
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

std::string OpenPresentAndReadBack(const std::string& display) {
  Device_Install(Device_MakeSdl());
  Device_SetScreenSize(64, 48);
  Win_SetSizeRate(2.0);
  Win_SetRunInBackground(1);
  Win_SetTitle("device test");
  if (Device_IsHeadless() || !Sys_Init()) return "no window";

  // Four quadrants, so that a flipped or shifted picture shows.
  std::vector<uint32_t> frame(64 * 48);
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      frame[y * 64 + x] =
          y < 24 ? (x < 32 ? 0xFFFF0000 : 0xFF00FF00) : (x < 32 ? 0xFF0000FF : 0xFFFFFFFF);
    }
  }
  for (int i = 0; i < 20; ++i) {
    Sys_ProcessMessages();
    Device_Present(frame.data(), 64, 48, 64);
    Time_Wait(10);
  }
  int x = 0, y = 0;
  Win_GetPosition(x, y);
  std::string report;
  // The window is 128 x 96 at (x, y): sample the middle of each quadrant.
  for (auto [dx, dy] : {std::pair{32, 24}, {96, 24}, {32, 72}, {96, 72}}) {
    report += ScreenPixel(display, x + dx, y + dy) + " ";
  }
  // The mouse in logical pixels: a warp there reads back the same point.
  Inp_SetMousePos(10, 20);
  Sys_ProcessMessages();
  int mx = 0, my = 0;
  Inp_GetMousePos(mx, my);
  report += "mouse " + std::to_string(mx) + "," + std::to_string(my);
  report += Win_IsEnding() || Sys_ProcessMessages() != 0 ? " ending" : " open";
  Sys_End();
  return report;
}

TEST(SdlDevice, OpensAWindowAndPresentsAFrameUnderXvfb) {
  if (!HaveProgram("Xvfb") || !HaveProgram("import")) GTEST_SKIP() << "no Xvfb or ImageMagick";
  XServer server;
  ASSERT_TRUE(server.Start()) << "Xvfb did not start";
  ScopedEnv display("DISPLAY", server.display());
  ScopedEnv driver("SDL_VIDEODRIVER", "x11");
  std::string report = RunInChild([&] { return OpenPresentAndReadBack(server.display()); }, 60);
  EXPECT_EQ(report, "255,0,0 0,255,0 0,0,255 255,255,255 mouse 10,20 open");
}

}  // namespace
