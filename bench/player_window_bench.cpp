// The first visible frame in a real window: the demo game run by the real executable in an X
// server of our own (Xvfb, no window manager), from the start of the process to the moment
// its window, mapped, shows a picture of the game (more than one colour; the window is filled
// with one colour until the game draws). Goal: under 0.2 s on a lightly loaded machine. The
// sound goes to SDL's dummy driver, as in the window tests, so that no sound server is
// waited for. Also the peak memory of the demo in the window before its first MIDI song.
// $PLAYER_BENCH_BASELINE runs an older build in turns (figures "old_...").
#include <benchmark/benchmark.h>

#ifdef PLAYER_BENCH_X11
// Before Xlib, whose macros (None, Status, ...) would break the game's headers.
#include "player_process.h"
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace player_window_bench {

namespace {

using namespace player_process;
using Clock = std::chrono::steady_clock;

constexpr double kGoalSeconds = 0.2;
constexpr double kGiveUpSeconds = 30.0;

int IgnoreXError(Display*, XErrorEvent*) {
  return 0;  // a window may go away between the query and the look at it
}

// Our X server: started on a free display number, stopped with the benchmark.
class XServer {
 public:
  XServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string fd = std::to_string(fds[1]);
    const std::string path = "/usr/bin/Xvfb";
    std::vector<std::string> args = {path, "-displayfd",   fd,          "-screen",
                                     "0",  "1280x1024x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string number;
    char c = 0;
    while (pid_ > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return;
    name_ = ":" + number;
    display_ = XOpenDisplay(name_.c_str());
    XSetErrorHandler(IgnoreXError);
  }
  ~XServer() {
    if (display_ != nullptr) XCloseDisplay(display_);
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  Display* display() const { return display_; }
  const std::string& name() const { return name_; }

  // True when a top-level window of the player is mapped and shows more than one colour.
  bool PlayerFrameShown() {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count) == 0)
      return false;
    bool shown = false;
    for (unsigned int i = 0; i < count && !shown; ++i) shown = ShowsFrame(children[i]);
    if (children != nullptr) XFree(children);
    return shown;
  }

 private:
  bool ShowsFrame(Window w) {
    XClassHint hint{};
    if (XGetClassHint(display_, w, &hint) == 0) return false;
    const bool player = hint.res_class != nullptr && std::strcmp(hint.res_class, "player") == 0;
    if (hint.res_name != nullptr) XFree(hint.res_name);
    if (hint.res_class != nullptr) XFree(hint.res_class);
    XWindowAttributes a{};
    if (!player || XGetWindowAttributes(display_, w, &a) == 0 || a.map_state != IsViewable ||
        a.width <= 0 || a.height <= 0) {
      return false;
    }
    // Three rows across the window: looking at all of it every few milliseconds would keep
    // the X server from the player's drawing.
    unsigned long first = 0;
    bool any = false;
    for (int y : {a.height / 4, a.height / 2, a.height * 3 / 4}) {
      XImage* row = XGetImage(display_, w, 0, y, a.width, 1, AllPlanes, ZPixmap);
      if (row == nullptr) return false;
      for (int x = 0; x < a.width; ++x) {
        const unsigned long pixel = XGetPixel(row, x, 0);
        if (any && pixel != first) {
          XDestroyImage(row);
          return true;
        }
        first = pixel;
        any = true;
      }
      XDestroyImage(row);
    }
    return false;
  }

  pid_t pid_ = -1;
  std::string name_;
  Display* display_ = nullptr;
};

// Seconds from the start of `player` to its first frame in the window; negative when it
// never showed one. The player is stopped afterwards.
double FirstWindowFrame(XServer& x, const std::string& player, const std::string& folder) {
  const std::vector<std::string> env =
      Environment({"DISPLAY=" + x.name(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"},
                  {"PLAYER_DEVICE", "PLAYER_HEADLESS_PASSES", "WAYLAND_DISPLAY", "SOUND_FONT"});
  const auto start = Clock::now();
  const pid_t pid = Spawn({player}, folder, env);
  if (pid < 0) return -1.0;
  double seconds = -1.0;
  for (;;) {
    const double now = std::chrono::duration<double>(Clock::now() - start).count();
    if (x.PlayerFrameShown()) {
      seconds = now;
      break;
    }
    if (now > kGiveUpSeconds || waitpid(pid, nullptr, WNOHANG) == pid) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
  kill(pid, SIGTERM);  // the window's close request: the player leaves its loop
  for (int i = 0; i < 500 && waitpid(pid, nullptr, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (kill(pid, 0) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  return seconds;
}

// Runs `measure(x, player, folder)` for each player in turns at each iteration, a negative
// result a failed run (told as `failure` and the player); the first player's result times
// `toSeconds` is the iteration's time, and the median of each player's is counter `counter`.
// False where the benchmark was skipped.
template <typename Measure>
bool MeasureEachPlayer(benchmark::State& state, const std::string& counter, double toSeconds,
                       const std::string& failure, Measure measure) {
  std::string error;
  const std::string& folder = DemoFolder(error);
  if (folder.empty()) {
    state.SkipWithError(error.c_str());
    return false;
  }
  XServer x;
  if (x.display() == nullptr) {
    state.SkipWithError("no X server (Xvfb) could be started");
    return false;
  }
  const std::vector<Player> players = Players();
  std::vector<std::vector<double>> results(players.size());
  for (auto _ : state) {
    for (size_t p = 0; p < players.size(); ++p) {
      const double result = measure(x, players[p].path, folder);
      if (result < 0.0) {
        state.SkipWithError((failure + players[p].path).c_str());
        return false;
      }
      if (p == 0) state.SetIterationTime(result * toSeconds);
      results[p].push_back(result);
    }
  }
  for (size_t p = 0; p < players.size(); ++p)
    state.counters[players[p].prefix + counter] = Median(results[p]);
  return true;
}

void BM_PlayerFirstWindowFrame(benchmark::State& state) {
  if (MeasureEachPlayer(state, "s", 1.0, "no frame was shown by ", FirstWindowFrame))
    state.counters["goal_s"] = kGoalSeconds;
}
BENCHMARK(BM_PlayerFirstWindowFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

// The peak resident memory of the demo in the window (SDL's disk sound driver, the passes at
// their real pace) up to the pass before the lake answer starts its first MIDI song, in MB;
// negative when the run failed. The player runs under /usr/bin/time (see player_process_bench).
double PeakBeforeTheFirstMidiSong(XServer& x, const std::string& player,
                                  const std::string& folder) {
  const std::string keys = folder + "/lake_keys.txt";
  const std::string report = folder + "/peak_kb.txt";
  std::FILE* f = std::fopen(keys.c_str(), "w");
  if (f == nullptr) return -1.0;
  std::fputs("40 0xCD\n70 0x1C\n175 0x1C\n", f);
  std::fclose(f);
  const std::vector<std::string> env = Environment(
      {"DISPLAY=" + x.name(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=disk",
       "SDL_DISKAUDIOFILE=/dev/null", "PLAYER_HEADLESS_KEYS=" + keys, "PLAYER_HEADLESS_PASSES=174"},
      {"PLAYER_DEVICE", "WAYLAND_DISPLAY", "SOUND_FONT"});
  const pid_t pid = Spawn({"/usr/bin/time", "-f", "%M", "-o", report, player}, folder, env);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    return -1.0;
  }
  double kb = -1024.0;
  if (std::FILE* in = std::fopen(report.c_str(), "r")) {
    if (std::fscanf(in, "%lf", &kb) != 1) kb = -1024.0;
    std::fclose(in);
  }
  std::remove(report.c_str());
  return kb / 1024.0;
}

// Goal: at most 60 MB before the first MIDI song (the sound font is parsed at start-up, the
// instruments are loaded for the song that is to play).
void BM_PlayerPeakMemoryBeforeTheFirstMidiSong(benchmark::State& state) {
  if (MeasureEachPlayer(state, "peak_MB", 1e-3, "the run failed: ", PeakBeforeTheFirstMidiSong))
    state.counters["goal_peak_MB"] = 60.0;
}
BENCHMARK(BM_PlayerPeakMemoryBeforeTheFirstMidiSong)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace

}  // namespace player_window_bench

#endif  // PLAYER_BENCH_X11
