// The headless device: no window and no sound device. A virtual clock (Time_Wait advances
// it, every Sys_ProcessMessages adds 1 ms, the frame loop's waits end at the refreshes of a
// 60 Hz display so that a pass is 1/60 s), input from a script per frame-loop pass, a
// window that is always active, message boxes on stderr, and a pass budget after which the
// window reports itself closing, so the program leaves through its own exit path.
//
// Passes are counted by Sys_BeginPass (frame-loop step 1); pass 1 is the first. Input
// scripted for pass p is what the input operations report after the p-th Sys_BeginPass;
// pass 0 is the time before the first pass (start-up, the first reset and the frame loop's
// entry), so a key scripted for pass 0 answers a box raised there. With a budget of N
// passes, the (N+1)-th Sys_BeginPass makes Sys_ProcessMessages return non-zero and Win_IsEnding
// true.
//
// A guard ends a run stuck in a modal wait: after `stuckLimit` calls of
// Sys_ProcessMessages without a new pass (pass 0 included) the window reports
// itself closing, and the process later ends with kHeadlessStuckExitCode whatever code it
// asks for; a program that goes on pumping messages for as long again is ended with it.
//
// Tests should install their own device with Headless_Start: the device made from the
// environment on first use is shared by every test of the process.
//
// The real executable takes its configuration from the environment: PLAYER_DEVICE=headless,
// PLAYER_HEADLESS_PASSES=N (default 600), PLAYER_HEADLESS_KEYS=<file of "pass keycode"
// lines>, PLAYER_HEADLESS_SHOT=<PNG path written at exit with the last frame shown, or the
// back screen when none was shown yet>, PLAYER_HEADLESS_SHOTS=<passes separated by commas:
// the frame shown in each also goes to the shot's path with "_<pass>" before ".png">,
// PLAYER_HEADLESS_AUDIO=<WAV path: everything the mixer produced, 48,000 Hz 16-bit stereo>.
//
// The SDL2 device takes the key script too when PLAYER_HEADLESS_KEYS names one (with the
// budget, without a default, and the shots, read back from the window): it then counts
// passes and runs on this device's virtual clock, and adds the script's keys and text to
// the real keyboard's, so a script plays in a window what it plays here (the mouse and the
// pads stay the real ones).
//
// Sound: each pass (Sys_BeginPass) mixes 1/fps of a second (Snd_SetFrameRate, 60 by
// default), so a 30 fps game's sound runs at its real speed and ends fall on exact passes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kHeadlessStuckExitCode = 3;
inline constexpr int kHeadlessDefaultPasses = 600;

// Input of one pass. Keys are DirectInput key numbers held during that pass only; the mouse
// keeps its last scripted position.
struct Headless_PassInput {
  std::vector<int> keys;
  bool moveMouse = false;
  int mouseX = 0;  // logical screen coordinates
  int mouseY = 0;
  int mouseButtons = 0;  // 1 left, 2 right, 4 middle
  int wheel = 0;
  uint32_t padBits = 0;  // directions 1 down, 2 left, 4 right, 8 up; buttons from 0x10
  std::string text;      // UTF-8 typed into the open text-input field in this pass
};

struct Headless_Config {
  int passLimit = 0;  // 0: no budget
  int stuckLimit = 10000;
  bool exitWhenStuck = false;  // end the process if the program ignores the closing window
  std::map<int, Headless_PassInput> script;  // by pass number
  // Input inside a pass, for modal waits (the error box, the test-play lists), keyed by
  // (pass, message check): the c-th Sys_ProcessMessages of pass p (counted from 1 after its
  // Sys_BeginPass; pass 0 counts from the device's start) replaces the pass's input with
  // this entry until the next check, which returns to the pass's input unless it has an
  // entry of its own. A key held over several checks needs an entry for each.
  std::map<std::pair<int, int>, Headless_PassInput> checkScript;
  std::string shotPath;         // PNG of the last frame shown (else the back screen), at Sys_End
  std::vector<int> shotPasses;  // frames also written, to shotPath with "_<pass>" added
  bool realClock = false;       // benchmarks: the clocks read real time and waits really wait
  bool captureAudio = false;    // keep every mixed sample for Headless_AudioCapture
  std::string audioPath;        // WAV file of the whole mix, complete at Sys_End
  // Worker threads' fixed pauses (the download's) really wait; off, they end at once.
  bool realWorkerPauses = false;
};

// Installs a fresh headless device (clock, passes, logs and window model start over).
void Headless_Start(const Headless_Config& config);

// Parses "pass keycode" lines (decimal or 0x hex; "#" starts a comment) and "pass text
// <UTF-8 text>" lines (the rest of the line after one space, "#" included, is typed into the
// open text-input field in that pass) into `script`, and "pass:check keycode" or
// "pass:first-last keycode" lines (a key held at those message checks of the pass) into
// `checkScript` when it is given. False with the line and reason in `error`.
bool Headless_ParseKeyScript(
    std::string_view text, std::map<int, Headless_PassInput>& script, std::string& error,
    std::map<std::pair<int, int>, Headless_PassInput>* checkScript = nullptr);

// What the running headless device has seen; empty or false under another device.
int Headless_Pass();
// Sys_ProcessMessages calls since the pass began (the check numbers of checkScript).
int Headless_ChecksThisPass();
bool Headless_IsStuck();
std::vector<std::string> Headless_TitleLog();
std::vector<std::string> Headless_MessageLog();  // "caption: text" of each message box
std::string Headless_Clipboard();
bool Headless_LastFrame(std::vector<uint32_t>& argb, int& width, int& height);
// The user resizes the window to `rate` times the screen (Win_GetSizeRate follows).
void Headless_ResizeWindow(double rate);
// Mixes `frames` output frames now, as a pass would (for tests that drive sounds directly).
void Headless_MixAudio(int frames);
// Interleaved stereo float samples mixed since the device started (captureAudio only).
std::vector<float> Headless_AudioCapture();

// The debug log window's model: where it was placed, what it shows, how often it was
// shown; `open` false once closed (the last content is kept).
struct Headless_DebugWindow {
  bool open = false;
  int opens = 0;
  int left = 0, top = 0, right = 0, bottom = 0;  // desktop rectangle of the client area
  int buttonLeft = 0, buttonTop = 0, buttonRight = 0, buttonBottom = 0;
  std::string title;
  std::string text;  // what the last present showed, UTF-8
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  int presents = 0;
};
Headless_DebugWindow Headless_DebugWindowState();
// The author's actions on the open window, seen by the next Win_DebugWindowTakeEvents.
void Headless_ClickDebugSave();
void Headless_CloseDebugWindow();
void Headless_TurnDebugWheel(int steps);
// The wheel tilted (or turned with Shift) over the window: rightwards positive.
void Headless_TurnDebugWheelSideways(int steps);
// The left button goes down at (x, y) of the window and stays down; the pointer moves while
// it is held; the button goes up. A click is a press and a release.
void Headless_PressDebugWindow(int x, int y);
void Headless_MoveDebugPointer(int x, int y);
void Headless_ReleaseDebugPointer();
// The files Sys_OpenWithDesktop was asked to open, in order.
std::vector<std::string> Headless_OpenedFiles();
