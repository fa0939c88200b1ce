// The message boxes of the SDL2 device under a private X server, in the C locale of a fresh
// machine: a box with a Japanese text and one with an English text, each captured from the
// screen (ImageMagick's import) and compared with the same lines drawn by the player's own
// font code; their captions, the buttons' answers to the keyboard and the mouse, and the
// standard error stream where no display exists; and boxes closed by their key, a hundred
// times over the game window, with no X error up to the device's end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/device.h"
#include "platform/device_backend.h"
#include "platform/font.h"
#include "platform/gfx_image_io.h"
#include "platform/msgbox.h"
#include "platform/msgbox_view.h"
#include "platform/sys.h"
#include "platform/win.h"
#include "sdl_x11_wakeups.h"
#include "xvfb_support.h"

namespace sdl_msgbox_test {

namespace fs = std::filesystem;

namespace {

std::string Run(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  pclose(pipe);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

bool ReadImage(const fs::path& path, Gfx_Image& image) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  std::string error;
  return !bytes.empty() && Gfx_DecodeImage(bytes.data(), bytes.size(), image, error);
}

// The box's lines as the player's font code draws them: black on the box's ground, at the
// places the box laid them out.
std::vector<uint32_t> ExpectedLines(const MsgBox_View& view) {
  std::vector<uint32_t> argb(static_cast<size_t>(view.width) * view.height, kMsgBoxGround);
  const int32_t font = Font_Create(kMsgBoxFace, kMsgBoxFontSize, 5, 2, -1, 0);
  for (size_t i = 0; i < view.lines.size(); ++i) {
    Font_DrawTextInto(argb, view.width, view.height, view.lineAt[i][0], view.lineAt[i][1],
                      view.lines[i], kMsgBoxInk, font);
  }
  Font_Delete(font);
  return argb;
}

// Pixels of the text's rows (above the buttons) that differ from the expected ones by more
// than a rounding; every pixel when the sizes differ.
size_t DifferingTextPixels(const Gfx_Image& shot, const MsgBox_View& view,
                           const std::vector<uint32_t>& expected) {
  if (shot.width != view.width || shot.height != view.height) return expected.size();
  size_t differing = 0;
  for (int y = 0; y < view.buttons[0].top; ++y) {
    for (int x = 0; x < view.width; ++x) {
      const size_t i = static_cast<size_t>(y) * view.width + x;
      for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>((shot.argb[i] >> shift) & 0xFF);
        const int b = static_cast<int>((expected[i] >> shift) & 0xFF);
        if (std::abs(a - b) > 2) {
          ++differing;
          break;
        }
      }
    }
  }
  return differing;
}

struct BoxCase {
  const char* name;
  const char* caption;
  const char* text;
  MsgBox_Buttons buttons;
  const char* answer;  // "key NAME" or "click BUTTON-INDEX"
  MsgBox_Result expected;
};

// In the child: shows the box while a helper finds it, captures it and answers it. Reports
// "<result> <caption>|<differing text pixels>|<ink pixels>".
std::string ShowCaptureAnswer(const BoxCase& c, const fs::path& shotPath) {
  Device_Install(Device_MakeSdl());
  if (Device_IsHeadless()) return "no SDL device";
  MsgBox_View view;
  if (!MsgBox_Draw(c.text, static_cast<int>(c.buttons), MsgBox_Labels{}, 0, -1,
                   MsgBox_TextWidthLimit(640), view)) {
    return "no font";
  }
  const std::vector<uint32_t> expected = ExpectedLines(view);
  std::string caption, differing = "no shot";
  std::thread helper([&] {
    std::string id;
    for (int i = 0; i < 100 && id.empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      // By the window's UTF-8 name (xdotool's own search does not match it).
      id = Run(std::string("for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do "
                           "[ \"$(xdotool getwindowname $w)\" = '") +
               c.caption + "' ] && echo $w; done | head -n 1");
    }
    if (id.empty()) return;
    caption = Run("xdotool getwindowname " + id);
    // Once drawn, two captures in a row agree.
    for (int i = 0; i < 30; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      if (std::system(
              ("import -window " + id + " png:'" + shotPath.string() + "' 2>/dev/null").c_str()) !=
          0) {
        continue;
      }
      Gfx_Image shot;
      if (!ReadImage(shotPath, shot)) continue;
      const size_t d = DifferingTextPixels(shot, view, expected);
      differing = std::to_string(d);
      if (d == 0) break;
    }
    Run("xdotool windowfocus --sync " + id + " 2>/dev/null");
    const std::string answer = c.answer;
    if (answer.starts_with("key ")) {
      Run("xdotool key " + answer.substr(4));
    } else {
      const MsgBox_Rect& b = view.buttons[static_cast<size_t>(std::stoi(answer.substr(6)))];
      Run("xdotool mousemove --window " + id + " " + std::to_string((b.left + b.right) / 2) + " " +
          std::to_string((b.top + b.bottom) / 2) + " click 1");
    }
  });
  const MsgBox_Result result = MsgBox_Show(c.caption, c.text, c.buttons);
  helper.join();
  size_t ink = 0;
  for (int y = 0; y < view.buttons[0].top; ++y) {
    for (int x = 0; x < view.width; ++x) {
      ink += expected[static_cast<size_t>(y) * view.width + x] != kMsgBoxGround ? 1 : 0;
    }
  }
  return std::to_string(static_cast<int>(result)) + " " + caption + "|" + differing + "|" +
         std::to_string(ink);
}

class SdlMsgBoxTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(SdlMsgBoxTest, TheBoxShowsItsLinesInThePlayersFontAndAnswersItsButtons) {
  for (const char* tool : {"Xvfb", "import", "xdotool"}) {
    if (!HaveProgram(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  const BoxCase& c = GetParam();
  XServer server;
  ASSERT_TRUE(server.Start()) << "Xvfb did not start";
  ScopedEnv display("DISPLAY", server.display());
  ScopedEnv driver("SDL_VIDEODRIVER", "x11");
  ScopedEnv lang("LANG", "C.UTF-8");
  ScopedEnv all("LC_ALL", "C.UTF-8");
  // Kept for a look: /tmp/msgbox_<case>.png.
  const fs::path shot = fs::temp_directory_path() / (std::string("msgbox_") + c.name + ".png");
  const std::string report = RunInChild([&] { return ShowCaptureAnswer(c, shot); }, 60);
  const std::string want = std::to_string(static_cast<int>(c.expected)) + " " + c.caption;
  ASSERT_EQ(report.substr(0, report.find('|')), want) << report;
  const std::string rest = report.substr(report.find('|') + 1);
  EXPECT_EQ(rest.substr(0, rest.find('|')), "0") << "text pixels that differ; shot " << shot;
  EXPECT_GT(std::stoi(rest.substr(rest.find('|') + 1)), 200) << "the lines drew no ink";
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, SdlMsgBoxTest,
    ::testing::Values(
        BoxCase{"Japanese", "読み込みエラー",
                "基本情報データ Game.dat が破損しているか、この実行ファイルが古くて読み込めません"
                "\r\n\r\n /home/player/ゲーム/Data/BasicData/Game.dat",
                MsgBox_Buttons::OkCancel, "click 1", MsgBox_Result::Cancel},
        BoxCase{"English", "Read error",
                "The basic information data Game.dat is corrupted, or this executable is too old "
                "to read it\r\n\r\n /home/player/game/Data/BasicData/Game.dat",
                MsgBox_Buttons::OkCancel, "key Return", MsgBox_Result::Ok},
        BoxCase{"EscapeOnOkOnly", "Error!", "No game data.", MsgBox_Buttons::Ok, "key Escape",
                MsgBox_Result::Ok}),
    [](const auto& info) { return std::string(info.param.name); });

// In the child: the game window, then `count` boxes of a failed Game.ini write, each closed by
// Enter (xdotool presses it every 10 ms), then the device's end as at exit, which closes
// SDL's connections to the X server. Reports "closed N, W wake-ups"; an X error ends the
// child before (its report goes to `errors`).
std::string CloseBoxesWithEnter(int count, const fs::path& errors) {
  std::fflush(stderr);
  if (std::freopen(errors.string().c_str(), "w", stderr) == nullptr) return "no error file";
  Device_Install(Device_MakeSdl());
  Device_SetScreenSize(320, 240);
  Win_SetRunInBackground(1);
  if (Device_IsHeadless() || !Sys_Init()) return "no window";
  int wakeups = 0;
  CountSdlWakeups(&wakeups);
  const pid_t keys = fork();
  if (keys == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // ends with the child, also when an X error ends it
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 1);
    dup2(quiet, 2);
    execlp("xdotool", "xdotool", "key", "--repeat", "1000000", "--delay", "10", "Return",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  int closed = 0;
  for (int i = 0; i < count; ++i) {
    closed += MsgBox_Show("書き込みエラー",
                          "Game.iniに書き込めませんでした。\r\nディスクの空き容量が足りません。") ==
              MsgBox_Result::Ok;
    SDL_FlushEvent(SDL_SYSWMEVENT);  // a box hands back what it did not take
  }
  kill(keys, SIGKILL);
  waitpid(keys, nullptr, 0);
  Sys_End();
  std::fflush(stderr);
  return "closed " + std::to_string(closed) + ", " + std::to_string(wakeups) + " wake-ups";
}

// The boxes answered by keys that xdotool presses: a private X server, SDL pointed at it and
// no sound, for the test's length.
class SdlMsgBoxKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool"}) {
      if (!HaveProgram(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    ASSERT_TRUE(server_.Start()) << "Xvfb did not start";
    display_.emplace("DISPLAY", server_.display());
    driver_.emplace("SDL_VIDEODRIVER", "x11");
    audio_.emplace("SDL_AUDIODRIVER", "dummy");
  }
  XServer server_;
  std::optional<ScopedEnv> display_, driver_, audio_;
};

// A box closed by a key and then destroyed must leave nothing in flight to its window. SDL's
// blocking wait has whoever queues an event while it blocks (the main thread taking the very
// key that closes the box, or another thread) send a message to the newest window, the box;
// when the X server handles that send after the box is gone, it answers BadWindow and Xlib's
// default handler ends the player (exit 1), now or at the device's end. Whether it does is a
// matter of the server's order, so besides the X error the test counts the messages: none
// may be sent at all.
TEST_F(SdlMsgBoxKeys, AHundredBoxesClosedByEnterSendNothingToAGoneWindow) {
  const fs::path errors =
      fs::temp_directory_path() / ("msgbox_x_errors_" + std::to_string(getpid()) + ".txt");
  const std::string report = RunInChild([&] { return CloseBoxesWithEnter(100, errors); }, 120);
  std::ifstream in(errors);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  fs::remove(errors);
  EXPECT_EQ(report, "closed 100, 0 wake-ups") << text;
  EXPECT_EQ(text.find("X Error"), std::string::npos) << text;
}

// In the child: the game window and a box answered by Enter pressed down, then a second box,
// shown at once, over which Enter stays down `heldMs` more (beyond the X server's repeat
// delay, or not) before it is let go; then Tab moves the second box's focus to Cancel and
// Enter answers. Reports "<first result> <second result>".
std::string ABoxAnsweredByAHeldKeyThenAnother(int heldMs) {
  Device_Install(Device_MakeSdl());
  Device_SetScreenSize(320, 240);
  Win_SetRunInBackground(1);
  if (Device_IsHeadless() || !Sys_Init()) return "no window";
  const auto shown = [](const char* name) {
    const std::string search =
        std::string("xdotool search --onlyvisible --name '^") + name + "$' >/dev/null";
    for (int i = 0; i < 100; ++i) {
      if (std::system(search.c_str()) == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  };
  std::thread user([&] {
    if (!shown("First")) return;
    Run("xdotool search --onlyvisible --name '^First$' windowfocus --sync keydown Return");
    if (shown("Second")) std::this_thread::sleep_for(std::chrono::milliseconds(heldMs));
    Run("xdotool keyup Return");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Run("xdotool search --onlyvisible --name '^Second$' windowfocus --sync key Tab Return");
  });
  const MsgBox_Result first = MsgBox_Show("First", "Go on?", MsgBox_Buttons::OkCancel);
  const MsgBox_Result second = MsgBox_Show("Second", "Sure?", MsgBox_Buttons::OkCancel);
  user.join();
  Sys_End();
  const auto word = [](MsgBox_Result r) { return r == MsgBox_Result::Ok ? "Ok" : "Cancel"; };
  return std::string(word(first)) + " " + word(second);
}

// The key that answered a box and is still down when the next box shows is not the next
// box's answer, though the X server repeats it as a fresh press once the box before has gone
// (SDL forgets the keys held when a window loses the focus); let go, it answers again. A
// repeat that answered gives "Ok Ok"; a key held for good, no answer.
TEST_F(SdlMsgBoxKeys, AKeyHeldFromTheBoxBeforeAnswersTheNextOnlyWhenPressedAgain) {
  // Held past the repeat delay (660 ms), and let go at once, before the first repeat.
  for (const int heldMs : {1000, 0}) {
    EXPECT_EQ(RunInChild([&] { return ABoxAnsweredByAHeldKeyThenAnother(heldMs); }, 60),
              "Ok Cancel")
        << "Enter held " << heldMs << " ms over the second box";
  }
}

TEST(SdlMsgBox, WithoutADisplayTheTextGoesToTheErrorStream) {
  ScopedEnv display("DISPLAY", ":9999");
  ScopedEnv driver("SDL_VIDEODRIVER", "x11");
  const std::string report = RunInChild(
      [] {
        Device_Install(Device_MakeSdl());
        if (Device_IsHeadless()) return std::string("no SDL device");
        std::fflush(stderr);
        const fs::path err = fs::temp_directory_path() / "msgbox_stderr.txt";
        std::freopen(err.string().c_str(), "w", stderr);
        const MsgBox_Result r =
            MsgBox_Show("Error!", "日本語 and English", MsgBox_Buttons::OkCancel);
        std::fflush(stderr);
        std::ifstream in(err);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        return std::to_string(static_cast<int>(r)) + " " + text;
      },
      30);
  EXPECT_EQ(report, "1 [message box] Error!: 日本語 and English\n");
}

}  // namespace

}  // namespace sdl_msgbox_test
