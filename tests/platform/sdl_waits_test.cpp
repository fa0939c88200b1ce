// The SDL2 device's long waits under a private X server: an open message box and the game
// window while it waits for its focus sleep between their looks at the queue (their wake-ups
// counted as the kernel counts the waiting thread's sleeps), and a request to end the program
// reaches an open box at once, after which no box waits.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>

#include "platform/device.h"
#include "platform/device_backend.h"
#include "platform/msgbox.h"
#include "platform/sys.h"
#include "platform/win.h"
#include "xvfb_support.h"

namespace sdl_waits_test {

namespace {

using Clock = std::chrono::steady_clock;

// The times thread `tid` of this process has gone to sleep of its own accord: each is one
// wake-up.
long Sleeps(pid_t tid) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
  }
  return -1;
}

// Wake-ups of thread `tid` a second, counted over one second.
double WakeupsPerSecond(pid_t tid) {
  const long before = Sleeps(tid);
  const Clock::time_point start = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const long after = Sleeps(tid);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return before < 0 || after < 0 ? -1.0 : static_cast<double>(after - before) / seconds;
}

// True once a window named `name` is shown (up to ten seconds), given a moment to settle.
bool Shown(const std::string& name) {
  const std::string search = "xdotool search --onlyvisible --name '^" + name + "$' >/dev/null 2>&1";
  for (int i = 0; i < 100; ++i) {
    if (std::system(search.c_str()) == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// Focuses the window named `name` and, unless `key` is empty, presses the key in it.
void Press(const std::string& name, const std::string& key) {
  std::system(("xdotool search --onlyvisible --name '^" + name + "$' windowfocus --sync" +
               (key.empty() ? "" : " key " + key) + " >/dev/null 2>&1")
                  .c_str());
}

// Gives the focus to the screen's root window: no window of ours has it then.
void FocusNoWindow() {
  std::system(
      "xdotool windowfocus --sync $(xwininfo -root | awk '/Window id/ {print $4}') "
      ">/dev/null 2>&1");
}

// The SDL2 device with its game window, as the player has it once started.
bool StartGameWindow(const char* title, bool runInBackground) {
  Device_Install(Device_MakeSdl());
  Device_SetScreenSize(320, 240);
  Win_SetTitle(title);
  Win_SetRunInBackground(runInBackground ? 1 : 0);
  return !Device_IsHeadless() && Sys_Init();
}

std::string Rate(double perSecond) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", perSecond);
  return text;
}

// In the child: a box open for a second with nobody answering, then answered with Enter.
// Reports "<wake-ups a second> <result>".
std::string WakeupsOfAnOpenBox() {
  if (!StartGameWindow("Box owner", true)) return "no window";
  const pid_t waiter = gettid();
  double rate = -1.0;
  std::thread helper([&] {
    if (!Shown("Waiting box")) return;
    rate = WakeupsPerSecond(waiter);
    Press("Waiting box", "Return");
  });
  const MsgBox_Result result = MsgBox_Show("Waiting box", "Nobody answers for a second.");
  helper.join();
  Sys_End();
  return Rate(rate) + (result == MsgBox_Result::Ok ? " Ok" : " Cancel");
}

// In the child: the game window, which must not run in the background, runs its frames until
// it loses the focus; then it waits for the focus, a second unanswered, until it is focused
// again. Reports "<wake-ups a second> <what the wait ended with>".
std::string WakeupsOfAnInactiveWindow() {
  if (!StartGameWindow("Inactive game", false)) return "no window";
  const pid_t waiter = gettid();
  double rate = -1.0;
  std::atomic<int> passes{0};
  std::atomic<bool> measured{false};
  bool waited = false;
  std::thread helper([&] {
    if (Shown("Inactive game")) {
      FocusNoWindow();
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      const int before = passes;
      rate = WakeupsPerSecond(waiter);
      waited = passes - before <= 1;  // no frame ran: it was waiting all along
    }
    measured = true;
    Press("Inactive game", "");
  });
  int ended = 0;
  while (!measured && ended == 0) {
    ++passes;
    ended = Sys_ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
  helper.join();
  const bool active = Win_IsActive();
  Sys_End();
  if (!waited) return "frames ran on without the focus";
  return Rate(rate) + (ended != 0 ? " ending" : active ? " active" : " inactive");
}

// The captions of the boxes nobody answered, in order.
std::string& Unanswered() {
  static std::string captions;
  return captions;
}

// The game window's own id, found by its title.
Uint32 WindowIdTitled(const char* title) {
  for (Uint32 id = 1; id < 16; ++id) {
    SDL_Window* window = SDL_GetWindowFromID(id);
    if (window != nullptr && std::string(SDL_GetWindowTitle(window)) == title) return id;
  }
  return 0;
}

// In the child: a box over the game window, which `request` asks to end the program once the
// box is shown; then another box. Reports "<first box's result> <ending or not> <captions of
// the unanswered boxes> <ms from the request to the first box's return>".
std::string EndRequestWhileABoxWaits(const std::function<void(Uint32 gameWindow)>& request) {
  if (!StartGameWindow("Game", true)) return "no window";
  MsgBox_SetUnansweredHook([](std::string_view caption, std::string_view) {
    Unanswered() += std::string(caption) + "|";
  });
  const Uint32 gameWindow = WindowIdTitled("Game");
  Clock::time_point asked;
  std::thread helper([&] {
    if (!Shown("Question")) return;
    asked = Clock::now();
    request(gameWindow);
  });
  const MsgBox_Result first = MsgBox_Show("Question", "Go on?", MsgBox_Buttons::OkCancel);
  helper.join();
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked).count();
  const bool ending = Win_IsEnding() && Sys_ProcessMessages() != 0;
  // Would wait for a key if it were shown.
  const MsgBox_Result later = MsgBox_Show("Later", "A failure on the way out.");
  Sys_End();
  return std::string(first == MsgBox_Result::Cancel ? "Cancel" : "Ok") +
         (ending ? " ending " : " running ") + Unanswered() +
         (later == MsgBox_Result::Ok ? " Ok " : " Cancel ") + std::to_string(ms);
}

// In the child: the user closes the game window while a box waits. The user is there: the
// box waits for its answer (Enter), the game then ends, and a box on the way out is shown
// and answered too. Reports "<first result> <ending or not> <unanswered captions>|<later
// result>".
std::string WindowClosedWhileABoxWaits() {
  if (!StartGameWindow("Game", true)) return "no window";
  MsgBox_SetUnansweredHook([](std::string_view caption, std::string_view) {
    Unanswered() += std::string(caption) + "|";
  });
  const Uint32 gameWindow = WindowIdTitled("Game");
  std::thread user([&] {
    if (!Shown("Question")) return;
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = gameWindow;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&e);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Press("Question", "Return");
    if (Shown("Later")) Press("Later", "Escape");
  });
  const MsgBox_Result first = MsgBox_Show("Question", "Go on?", MsgBox_Buttons::OkCancel);
  // What the box kept comes back behind SDL's mark of the look that ended it: the next
  // frame's look finds it.
  Sys_ProcessMessages();
  const bool ending = Sys_ProcessMessages() != 0 && Win_IsEnding();
  const MsgBox_Result later =
      MsgBox_Show("Later", "A failure on the way out.", MsgBox_Buttons::OkCancel);
  user.join();
  Sys_End();
  return std::string(first == MsgBox_Result::Cancel ? "Cancel" : "Ok") +
         (ending ? " ending " : " running ") + Unanswered() + "|" +
         (later == MsgBox_Result::Ok ? "Ok" : "Cancel");
}

class SdlWaits : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool", "xwininfo"}) {
      if (!HaveProgram(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    ASSERT_TRUE(server_.Start()) << "Xvfb did not start";
  }
  // Runs `body` in a child against the server, SDL on its X11 driver.
  std::string InChild(const std::function<std::string()>& body) {
    ScopedEnv display("DISPLAY", server_.display());
    ScopedEnv driver("SDL_VIDEODRIVER", "x11");
    ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
    return RunInChild(body, 60);
  }

 private:
  XServer server_;
};

// A game left in the background, or a box left open, can wait for hours: it must not take
// the processor many times a second meanwhile (looking every 10 ms, it woke some 80 times).
TEST_F(SdlWaits, AnOpenBoxAndAnInactiveWindowWakeAtMostTwentyTimesASecond) {
  for (const auto& [what, body, answer] :
       {std::tuple{"box", &WakeupsOfAnOpenBox, "Ok"},
        std::tuple{"inactive window", &WakeupsOfAnInactiveWindow, "active"}}) {
    const std::string report = InChild(body);
    const size_t space = report.find(' ');
    ASSERT_NE(space, std::string::npos) << what << ": " << report;
    std::printf("%s: %s wake-ups a second\n", what, report.substr(0, space).c_str());
    std::fflush(stdout);  // before the next child is forked with a copy of the buffer
    EXPECT_EQ(report.substr(space + 1), answer) << what;
    const double rate = std::atof(report.c_str());
    EXPECT_GE(rate, 0.0) << what << ": " << report;
    EXPECT_LE(rate, 20.0) << what << ": " << report;
  }
}

// Asked to end the program (a signal, the session ending) while a box waits, the box gives
// way at once (its close button's answer), the game hears the request, and no later box
// waits: both texts are handed on for the error log.
TEST_F(SdlWaits, AnEndRequestClosesAnOpenBoxAndNoLaterBoxWaits) {
  const std::pair<const char*, std::function<void(Uint32)>> requests[] = {
      {"SIGTERM", [](Uint32) { kill(getpid(), SIGTERM); }},
      {"SIGINT", [](Uint32) { kill(getpid(), SIGINT); }}};
  for (const auto& [name, request] : requests) {
    const std::function<void(Uint32)>& asks = request;
    const std::string report = InChild([&] { return EndRequestWhileABoxWaits(asks); });
    const size_t last = report.rfind(' ');
    ASSERT_NE(last, std::string::npos) << name << ": " << report;
    EXPECT_EQ(report.substr(0, last), "Cancel ending Question|Later| Ok") << name;
    std::printf("%s: the box gave way %s ms after the request\n", name,
                report.substr(last + 1).c_str());
    std::fflush(stdout);
  }
}

// A user who closes the game window while a box waits is there to answer it: the close waits
// for the answer, and the boxes of the way out are shown, not only logged.
TEST_F(SdlWaits, TheGameWindowClosedWhileABoxWaitsEndsTheGameOnceTheBoxIsAnswered) {
  EXPECT_EQ(InChild(&WindowClosedWhileABoxWaits), "Ok ending |Cancel");
}

}  // namespace

}  // namespace sdl_waits_test
