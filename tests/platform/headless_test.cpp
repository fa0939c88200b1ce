// The headless device driven in-process: scripted passes, the virtual clock, the pass
// budget and the stuck guard, the window model and the message log.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/clipboard.h"
#include "platform/device.h"
#include "platform/device_backend.h"
#include "platform/handles.h"
#include "platform/headless.h"
#include "platform/inp.h"
#include "platform/msgbox.h"
#include "platform/sys.h"
#include "platform/timer.h"
#include "platform/win.h"

namespace {

// PassRecord captures one pass of the frame loop; the defaulted == lets two whole runs be compared
// at once.
struct PassRecord {
  int pass = 0;
  int32_t ms = 0;
  int64_t micros = 0;
  std::vector<int> keys;
  bool operator==(const PassRecord&) const = default;
};

// The frame loop's shape: begin the pass, pump messages (leave on non-zero), wait for the
// frame, busy-wait to 16,650 microseconds, read the keys.
std::vector<PassRecord> RunFrameLoop(int maxPasses) {
  std::vector<PassRecord> out;
  // The first pass's busy-wait is measured from entry into the loop.
  int64_t passStart = Time_GetMicros();
  for (int i = 0; i < maxPasses; ++i) {
    Sys_BeginPass();
    // A non-zero result from pumping ends the run before any record is pushed, which is how the
    // budget caps the record count.
    if (Sys_ProcessMessages() != 0) break;
    Time_Wait(10);
    // On the virtual clock each pump advances time by a fixed step, so this loop runs the same
    // number of turns on every run.
    while (Time_GetMicros() - passStart <= 16650) {
      // This break leaves only the inner loop, so the pass is still recorded and the pump at the
      // top of the next turn ends the run.
      if (Sys_ProcessMessages() != 0) break;
    }
    // The next pass's 16,650 µs is measured from after this wait, not from the pass's start.
    passStart = Time_GetMicros();
    PassRecord r;
    r.pass = Headless_Pass();
    r.ms = Time_GetMs();
    r.micros = Time_GetMicros();
    // The array is zero-filled, and keys are pushed in ascending code order, which is why 0xC8 and
    // 0x2A come out as {0x2A, 0xC8} at 680.
    std::array<uint8_t, 256> keys{};
    Inp_GetKeyStates(keys);
    for (int k = 0; k < 256; ++k) {
      if (keys[k]) r.keys.push_back(k);
    }
    out.push_back(r);
  }
  return out;
}

// Script entries are keyed by pass number; record i of RunFrameLoop shows pass i + 1, so pass 2's
// Enter appears in record 1.
Headless_Config ScriptedConfig(int passes) {
  Headless_Config c;
  // After passLimit passes the window ends and pumping returns non-zero.
  c.passLimit = passes;
  c.script[2].keys = {0x1C};        // Enter
  c.script[3].keys = {0xC8, 0x2A};  // Up and left Shift
  c.script[5].keys = {0x01};        // Esc
  return c;
}

TEST(Headless, ScriptedKeysReachTheKeyStateAndTheWindowClosesAfterTheBudget) {
  Headless_Start(ScriptedConfig(6));
  EXPECT_TRUE(Sys_Init());
  EXPECT_TRUE(Device_IsHeadless());
  std::vector<PassRecord> run = RunFrameLoop(100);
  ASSERT_EQ(run.size(), 6u);  // six whole passes, then the window is gone
  EXPECT_TRUE(Win_IsEnding());
  // Once the window has ended, pumping keeps reporting it.
  EXPECT_NE(Sys_ProcessMessages(), 0);
  std::vector<std::vector<int>> keys;
  for (const PassRecord& r : run) keys.push_back(r.keys);
  // A scripted key is held only during its own pass: records 3 and 5 are empty again.
  EXPECT_EQ(keys, (std::vector<std::vector<int>>{{}, {0x1C}, {0x2A, 0xC8}, {}, {0x01}, {}}));
  Sys_End();
}

TEST(Headless, VirtualClockMakesRunsIdentical) {
  Headless_Start(ScriptedConfig(20));
  int32_t startMs = Time_GetMs();
  std::vector<PassRecord> first = RunFrameLoop(100);
  Headless_Start(ScriptedConfig(20));
  // Restarting puts the clock back at the same start value, which makes the two runs' records
  // equal.
  EXPECT_EQ(Time_GetMs(), startMs);  // a fixed, non-zero start
  EXPECT_GT(startMs, 0);
  std::vector<PassRecord> second = RunFrameLoop(100);
  EXPECT_EQ(first, second);
  ASSERT_EQ(first.size(), 20u);
  // Each pass: 1 ms for the pump, 10 ms waited, then 1 ms per busy-wait turn until more
  // than 16,650 us have gone by: 17 ms a pass.
  EXPECT_EQ(first[1].micros - first[0].micros, 17000);
  int64_t before = Time_GetMicros();
  // On the virtual clock a wait advances time by exactly its length in microseconds and takes no
  // real time.
  Time_Wait(250);
  EXPECT_EQ(Time_GetMicros(), before + 250000);
  // A negative wait leaves the clock unchanged.
  Time_Wait(-5);
  EXPECT_EQ(Time_GetMicros(), before + 250000);
}

TEST(Headless, StuckGuardEndsAModalWait) {
  Headless_Config c;
  // With a limit of 50, fifty pumps in one pass return 0 and the fifty-first returns non-zero,
  // which ends the loop at calls == 50.
  c.stuckLimit = 50;
  Headless_Start(c);
  Sys_BeginPass();
  int calls = 0;
  while (Sys_ProcessMessages() == 0 && calls < 1000) ++calls;
  EXPECT_EQ(calls, 50);
  EXPECT_TRUE(Headless_IsStuck());
  EXPECT_TRUE(Win_IsEnding());
  int code = 0;
  // OnExit writes the exit code through its reference: the stuck code here, and 0 at 726 when the
  // guard never fired.
  Device_Get().OnExit(code);
  EXPECT_EQ(code, kHeadlessStuckExitCode);

  // Passes reset the count: a long run of short waits is not stuck.
  Headless_Start(c);
  for (int pass = 0; pass < 10; ++pass) {
    Sys_BeginPass();
    for (int i = 0; i < 40; ++i) ASSERT_EQ(Sys_ProcessMessages(), 0);
  }
  EXPECT_FALSE(Headless_IsStuck());
  code = 0;
  Device_Get().OnExit(code);
  EXPECT_EQ(code, 0);
}

TEST(Headless, RealClockForBenchmarksAndNoRestart) {
  Headless_Config c;
  c.realClock = true;
  // With the real clock a wait takes actual time, so the check allows overshoot with >= rather
  // than equality.
  Headless_Start(c);
  int64_t start = Time_GetMicros();
  Time_Wait(20);
  EXPECT_GE(Time_GetMicros() - start, 20000);
  // Headless mode refuses a restart, whatever the command line is.
  EXPECT_FALSE(Sys_StartProgramAgain("Test_Of_Main -f \"My Data/\""));
}

TEST(Headless, KeyScriptParsing) {
  std::map<int, Headless_PassInput> script;
  std::string error;
  // '#' starts a comment and blank lines are skipped; both "1" lines append to pass 1 in order,
  // giving {28, 0xC8}, and leading spaces before 40 are accepted.
  ASSERT_TRUE(Headless_ParseKeyScript("# start\n1 28\n\n1 0xC8  # up\n  40 57\n", script, error));
  ASSERT_EQ(script.size(), 2u);
  EXPECT_EQ(script[1].keys, (std::vector<int>{28, 0xC8}));
  EXPECT_EQ(script[40].keys, (std::vector<int>{57}));
  // Typed text: the rest of the line after one space, comment signs and spaces included.
  script.clear();
  // A trailing \r is dropped from the text, and pass 5 takes both the text and the key 28 from two
  // separate lines.
  ASSERT_TRUE(Headless_ParseKeyScript("5 text Ann #1 x\r\n5 28\n7 text あ\n", script, error));
  EXPECT_EQ(script[5].text, "Ann #1 x");
  EXPECT_EQ(script[5].keys, (std::vector<int>{28}));
  EXPECT_EQ(script[7].text, "あ");
  script.clear();
  // An empty text after "text " adds no entry at all.
  ASSERT_TRUE(Headless_ParseKeyScript("5 text \n", script, error));
  EXPECT_TRUE(script.empty());
  for (const char* bad :
       {"1\n", "x 28\n", "1 256\n", "1 28 3\n", "-1 28\n", "2 0xZZ\n", "3 text\n", "x text a\n"}) {
    script.clear();
    EXPECT_FALSE(Headless_ParseKeyScript(bad, script, error)) << bad;
    EXPECT_NE(error.find("line 1"), std::string::npos) << error;
  }
}

TEST(Headless, KeysAtMessageChecksHoldForThatCheckOnly) {
  std::map<int, Headless_PassInput> script;
  std::map<std::pair<int, int>, Headless_PassInput> checks;
  std::string error;
  // Checks are keyed by (pass, check); the range 5-6 expands to two entries, which makes three in
  // all.
  ASSERT_TRUE(Headless_ParseKeyScript("2 57\n2:3 28\n2:5-6 1\n", script, error, &checks));
  EXPECT_EQ(script[2].keys, (std::vector<int>{57}));
  ASSERT_EQ(checks.size(), 3u);
  // The rejected check forms are: check 0, a reversed range, an empty check, and trailing
  // characters after the number.
  for (const char* bad : {"2:0 28\n", "2:5-4 28\n", "2: 28\n", "2:3x 28\n"}) {
    std::map<std::pair<int, int>, Headless_PassInput> none;
    EXPECT_FALSE(Headless_ParseKeyScript(bad, script, error, &none)) << bad;
  }
  // A key at a check replaces the pass's keys until the next check, which goes back to them.
  Headless_Config config;
  config.script = script;
  config.checkScript = checks;
  Headless_Start(config);
  Sys_BeginPass();
  // The second call makes pass 2 current, the pass whose keys and checks are scripted.
  Sys_BeginPass();
  std::vector<std::string> held;
  // Each pump is one check: checks 1 and 2 show the pass key, 3 replaces it with Enter, 4 goes
  // back to Space, 5 and 6 hold Esc, and 7 returns to Space.
  for (int check = 1; check <= 7; ++check) {
    Sys_ProcessMessages();
    uint8_t keys[256] = {};
    Inp_GetKeyStates(std::span<uint8_t, 256>(keys));
    held.push_back(std::string(keys[57] ? "space" : "") + (keys[28] ? "enter" : "") +
                   (keys[1] ? "esc" : ""));
  }
  EXPECT_EQ(held,
            (std::vector<std::string>{"space", "space", "enter", "space", "esc", "esc", "space"}));
  EXPECT_EQ(Headless_ChecksThisPass(), 7);
}

TEST(Headless, EnvironmentSelectsBudgetScriptAndShots) {
  auto dir = std::filesystem::temp_directory_path() / ("headless_env_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "keys.txt") << "2 57\n";
  // A three-pass budget, so RunFrameLoop(10) stops after three records.
  setenv("PLAYER_HEADLESS_PASSES", "3", 1);
  setenv("PLAYER_HEADLESS_KEYS", (dir / "keys.txt").c_str(), 1);
  setenv("PLAYER_HEADLESS_SHOT", (dir / "shot.png").c_str(), 1);
  // The frames shown in these passes go to shot_<pass>.png as well.
  setenv("PLAYER_HEADLESS_SHOTS", "0,4", 1);
  // The device reads the variables when it is made; they are unset right after, yet the run below
  // still follows them.
  Device_Install(Device_MakeHeadlessFromEnvironment());
  unsetenv("PLAYER_HEADLESS_PASSES");
  unsetenv("PLAYER_HEADLESS_KEYS");
  unsetenv("PLAYER_HEADLESS_SHOT");
  unsetenv("PLAYER_HEADLESS_SHOTS");

  std::vector<PassRecord> run = RunFrameLoop(10);
  ASSERT_EQ(run.size(), 3u);
  // The key scripted for pass 2 appears in record 1, as in the scripted config.
  EXPECT_EQ(run[1].keys, (std::vector<int>{57}));

  // The last frame goes to the PNG at the end; ImageMagick reads its pixels back.
  const uint32_t frame[2 * 3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                 0xFF102030, 0xFFFFFFFF, 0xFF000000};
  // A pitch of 3 makes row 1 start at index 3, so the frame is red, green over 0xFF102030, white.
  Device_Present(frame, 2, 2, 3);  // pitch 3: the third column is not part of the frame
  // A per-pass shot file is written when the frame is presented, while shot.png waits for Sys_End
  // below.
  EXPECT_TRUE(std::filesystem::exists(dir / "shot_4.png"));   // shown in pass 4
  EXPECT_FALSE(std::filesystem::exists(dir / "shot_0.png"));  // none shown in pass 0
  Sys_Init();
  Sys_End();
  ASSERT_TRUE(std::filesystem::exists(dir / "shot.png"));
  // The pixel check runs only when ImageMagick's convert is on the path; its txt: output lists
  // each pixel as "x,y: (r,g,b)", so 0xFF102030 reads as (16,32,48).
  if (std::system("command -v convert >/dev/null 2>&1") == 0) {
    std::string txt = (dir / "shot.txt").string();
    std::string cmd = "convert " + (dir / "shot.png").string() + " -depth 8 txt:" + txt;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(txt);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("0,0: (255,0,0)"), std::string::npos) << all;
    EXPECT_NE(all.find("1,0: (0,255,0)"), std::string::npos) << all;
    EXPECT_NE(all.find("0,1: (16,32,48)"), std::string::npos) << all;
    EXPECT_NE(all.find("1,1: (255,255,255)"), std::string::npos) << all;
  }
  std::filesystem::remove_all(dir);

  // A list that is not one of passes ends the start with the reason.
  EXPECT_EXIT(
      {
        setenv("PLAYER_HEADLESS_SHOTS", "60,x", 1);
        Device_MakeHeadlessFromEnvironment();
      },
      ::testing::ExitedWithCode(2), "PLAYER_HEADLESS_SHOTS is not a list of passes: 60,x");
}

// The globals let Hook, a plain function pointer, report back to the test.
int g_hookCalls = 0;
uintptr_t g_lastCommand = 0;
// Hook counts only messages numbered 0x0112 and keeps the last wordParam; it returns 0 for every
// message.
int Hook(intptr_t, uint32_t message, uintptr_t wordParam, intptr_t) {
  if (message == 0x0112) {
    ++g_hookCalls;
    g_lastCommand = wordParam;
  }
  return 0;
}

TEST(Headless, WindowModelTitleLogAndMessages) {
  Headless_Start({});
  Win_SetTitle("起動中です");
  Win_SetTitle("Game");
  // Every title set is logged in order, not just the latest one.
  EXPECT_EQ(Headless_TitleLog(), (std::vector<std::string>{"起動中です", "Game"}));
  EXPECT_TRUE(Win_IsActive());
  EXPECT_FALSE(Win_IsEnding());
  EXPECT_DOUBLE_EQ(Win_GetSizeRate(), 1.0);
  Win_SetSizeRate(2.0);
  EXPECT_DOUBLE_EQ(Win_GetSizeRate(), 2.0);
  Win_SetPosition(30, -5);
  int x = 0, y = 0;
  Win_GetPosition(x, y);
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, -5);
  EXPECT_EQ(Win_GetDisplayCount(), 1);
  Win_Rect r;
  ASSERT_TRUE(Win_GetDisplayRect(0, r));
  EXPECT_EQ(r.right - r.left, 1920);
  EXPECT_FALSE(Win_GetDisplayRect(1, r));
  EXPECT_EQ(Win_GetDesktopColorBits(), 32);
  Win_GetCursorDesktopPos(x, y);
  EXPECT_EQ(Win_GetDisplayAtPoint(x, y), 0);
  EXPECT_EQ(Win_GetDisplayAtPoint(1920, 0), -1);
  // Mode 0 makes the window non-windowed, as the next check reads.
  EXPECT_EQ(Win_ChangeWindowMode(0), 0);
  EXPECT_FALSE(Win_IsWindowed());
  Win_SetMouseCursorShown(0);
  EXPECT_FALSE(Win_IsMouseCursorShown());

  // Both Maximize and Restore reach the hook, each with its own wordParam, which makes two calls
  // in all.
  Win_SetMessageHook(Hook);
  Win_Maximize();
  EXPECT_TRUE(Win_IsMaximized());
  EXPECT_EQ(g_lastCommand, 0xF030u);
  Win_Restore();
  EXPECT_FALSE(Win_IsMaximized());
  EXPECT_EQ(g_lastCommand, 0xF120u);
  EXPECT_EQ(g_hookCalls, 2);
  // After the hook is cleared, later window calls no longer touch g_hookCalls or g_lastCommand.
  Win_SetMessageHook(nullptr);

  // The box returns Ok without waiting and is logged as "title: text".
  EXPECT_EQ(MsgBox_Show("Error!", "no data", MsgBox_Buttons::OkCancel), MsgBox_Result::Ok);
  EXPECT_EQ(Headless_MessageLog(), (std::vector<std::string>{"Error!: no data"}));
  EXPECT_TRUE(Clipboard_SetText("コピー"));
  EXPECT_EQ(Headless_Clipboard(), "コピー");
  // Available memory is reported as a fixed 4 << 30 bytes.
  EXPECT_EQ(Sys_GetAvailableMemory(), int64_t{4} << 30);
}

TEST(Headless, MousePadAndWheelFollowTheScript) {
  Headless_Config c;
  c.script[1].moveMouse = true;
  c.script[1].mouseX = -3;
  c.script[1].mouseY = 500;
  // The buttons 1 | 4 read back as 5 at 923.
  c.script[1].mouseButtons = 1 | 4;
  c.script[1].wheel = 2;
  c.script[2].wheel = -1;
  c.script[2].padBits = 1 | 4 | 0x10 | 0x40;
  // Pass 0's keys apply as soon as the device starts, before any Sys_BeginPass.
  c.script[0].keys = {0x39};
  Headless_Start(c);
  Inp_SetPadDeadZone(0.15);
  std::array<uint8_t, 256> keys{};
  Inp_GetKeyStates(keys);
  EXPECT_EQ(keys[0x39], 1);  // scripted before the first pass

  Sys_BeginPass();
  Sys_ProcessMessages();
  int x = 0, y = 0;
  Inp_GetMousePos(x, y);
  EXPECT_EQ(x, -3);  // outside the screen is reported as it is
  EXPECT_EQ(y, 500);
  EXPECT_EQ(Inp_GetMouseButtons(), 5);
  EXPECT_EQ(Inp_GetPadBits(), 0u);
  Inp_PadDirectState d;
  // Pad 1 answers direct-state reads with neutral values, pad 2 does not exist, and the X-state
  // read fails while leaving leftTrigger at -1.
  ASSERT_EQ(Inp_GetPadDirectState(1, d), 0);
  EXPECT_EQ(d.x, 0);
  EXPECT_EQ(d.pov[0], -1);
  Inp_PadXState xs;
  EXPECT_EQ(Inp_GetPadXState(1, xs), -1);
  EXPECT_EQ(xs.leftTrigger, -1);
  EXPECT_EQ(Inp_GetPadDirectState(2, d), -1);

  Sys_BeginPass();
  Sys_ProcessMessages();
  Inp_GetMousePos(x, y);
  // The mouse position persists across passes that do not set it, while the buttons drop to 0.
  EXPECT_EQ(x, -3);  // kept from pass 1
  EXPECT_EQ(Inp_GetMouseButtons(), 0);
  // Wheel steps accumulate across passes until read: 2 from pass 1 plus -1 from pass 2 gives 1,
  // and the next read gives 0.
  EXPECT_EQ(Inp_GetMouseWheel(), 1);  // 2 - 1, gathered until read
  EXPECT_EQ(Inp_GetMouseWheel(), 0);
  EXPECT_EQ(Inp_GetPadBits(), 1u | 4u | 0x10u | 0x40u);
  ASSERT_EQ(Inp_GetPadDirectState(1, d), 0);
  // Full axis values of 1000 come through even with the 0.15 dead zone set at 912.
  EXPECT_EQ(d.x, 1000);
  EXPECT_EQ(d.y, 1000);
  EXPECT_EQ(d.buttons[0], 0x80);
  EXPECT_EQ(d.buttons[1], 0);
  EXPECT_EQ(d.buttons[2], 0x80);
  // Setting the mouse position overrides the scripted one until the script moves it again.
  Inp_SetMousePos(40, 50);
  Inp_GetMousePos(x, y);
  EXPECT_EQ(x, 40);
  EXPECT_EQ(y, 50);
}

TEST(Headless, TextInputFieldFinishesAtOnce) {
  Headless_Start({});
  int32_t field = Inp_MakeTextInput(10, 1);
  ASSERT_GT(field, 0);
  EXPECT_EQ(Inp_SetTextInputString(field, "名前"), 0);
  EXPECT_EQ(Inp_CheckTextInput(field), 0);
  // Setting the string does not finish the field, but activating it finishes at once, so the check
  // turns from 0 to 1.
  EXPECT_EQ(Inp_ActivateTextInput(field), 0);
  EXPECT_EQ(Inp_CheckTextInput(field), 1);
  EXPECT_EQ(Inp_GetTextInputString(field), "名前");
  // Sys_DeleteHandle also deletes text-input fields; after that, every call on the handle returns
  // -1.
  EXPECT_EQ(Sys_DeleteHandle(field), 0);
  EXPECT_EQ(Inp_CheckTextInput(field), -1);
  EXPECT_EQ(Inp_DeleteTextInput(field), -1);
  EXPECT_EQ(Sys_DeleteHandle(field), -1);
  EXPECT_EQ(Sys_DeleteHandle(0), -1);
  EXPECT_EQ(Sys_DeleteHandle(-1), -1);
}

std::vector<int32_t> g_deleted;
// The deleter must release the handle itself; after that release, a second Sys_DeleteHandle on it
// returns -1.
void RecordDelete(int32_t handle) {
  g_deleted.push_back(handle);
  Handle_Release(handle);
}

TEST(Handles, DeletionRoutesToTheOwningFamilyOnce) {
  Handle_SetDeleter(HandleKind::Graph, RecordDelete);
  int32_t a = Handle_Allocate(HandleKind::Graph);
  // A kind with no deleter is only released, and its kind then reads None.
  int32_t b = Handle_Allocate(HandleKind::Sound);  // no deleter: only released
  ASSERT_GT(b, a);
  EXPECT_EQ(Sys_DeleteHandle(a), 0);
  EXPECT_EQ(Sys_DeleteHandle(a), -1);
  EXPECT_EQ(Sys_DeleteHandle(b), 0);
  EXPECT_EQ(Handle_KindOf(b), HandleKind::None);
  EXPECT_EQ(Sys_CloseHandle(a), -1);
  // The deleter ran exactly once, for a only.
  EXPECT_EQ(g_deleted, (std::vector<int32_t>{a}));
  // Resetting the deleter stops later Graph deletions from reaching RecordDelete and g_deleted.
  Handle_SetDeleter(HandleKind::Graph, nullptr);
  EXPECT_GT(Handle_Allocate(HandleKind::Graph), b);  // numbers are never reused
}

TEST(Sys, LocaleLanguageName) {
  const char* saved[3];
  const char* names[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::string keep[3];
  for (int i = 0; i < 3; ++i) {
    // Each value is copied into a std::string, because the pointer getenv returns may not stay
    // valid after the later setenv and unsetenv calls.
    saved[i] = std::getenv(names[i]);
    if (saved[i]) keep[i] = saved[i];
    unsetenv(names[i]);
  }
  // With none of the three set, the name falls back to English.
  EXPECT_EQ(Sys_GetLocaleLanguageName(), "English");
  setenv("LANG", "ja_JP.UTF-8", 1);
  EXPECT_EQ(Sys_GetLocaleLanguageName(), "Japanese");
  // LC_ALL outranks LANG: "C" gives English even though LANG is still Japanese.
  setenv("LC_ALL", "C", 1);
  EXPECT_EQ(Sys_GetLocaleLanguageName(), "English");
  setenv("LC_ALL", "ko_KR.UTF-8", 1);
  EXPECT_EQ(Sys_GetLocaleLanguageName(), "Korean");
  // Each variable goes back to its saved value, or is unset if it had none, so later tests see the
  // original environment.
  for (int i = 0; i < 3; ++i) {
    saved[i] ? setenv(names[i], keep[i].c_str(), 1) : unsetenv(names[i]);
  }
}

}  // namespace
