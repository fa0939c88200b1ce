// The headless device: virtual clock, scripted input, pass budget (device_script.cpp),
// stuck guard, logs.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <utility>

#include "platform/device_backend.h"
#include "platform/device_script.h"
#include "platform/gfx_surface.h"
#include "platform/headless.h"
#include "platform/snd_output.h"
#include "platform/win.h"

namespace {

// Wraps a Device_ScriptedRun, which owns the virtual clock, the scripted input and the pass
// budget, and adds the stuck guard and the logs of titles, message boxes, clipboard, opened files
// and the debug window that the Headless_ functions below read.
class HeadlessDevice final : public Device_Backend {
 public:
  explicit HeadlessDevice(Headless_Config config) : run_(std::move(config)) {
    // Starts headless sound output when the device is made; the generation it returns is handed
    // back to SndOut_HeadlessEnd in End and OnExit.
    audio_ = SndOut_HeadlessStart(run_.config().captureAudio, run_.config().audioPath);
  }

  bool IsHeadless() const override { return true; }
  bool ScriptsTyping() const override { return run_.ScriptsTyping(); }
  bool Init() override { return true; }
  void End() override {
    // The last screenshot is written before sound output ends.
    WriteShot();
    SndOut_HeadlessEnd(audio_);
  }

  int ProcessMessages() override { return Check(std::nullopt); }
  int64_t BusyWaitEnd(int64_t dueMicros) override { return run_.BusyWaitEnd(dueMicros); }
  // Both message paths share Check; only the busy-wait path passes an end time, which the virtual
  // clock may not pass.
  int ProcessMessagesToward(int64_t endMicros) override { return Check(endMicros); }
  int Check(std::optional<int64_t> waitEndMicros) {
    // A modal wait can come before the first pass too (an error box raised by start-up or
    // by the reset that precedes the frame loop), so every check counts.
    run_.MessageCheck(waitEndMicros);
    const Headless_Config& config = run_.config();
    // The run counts as stuck once the checks since the last pass exceed stuckLimit: a limit of
    // 1000 trips at check 1001. A limit of 0 or less turns the guard off, and the message is
    // printed once.
    if (!stuck_ && config.stuckLimit > 0 && run_.checks() > config.stuckLimit) {
      stuck_ = true;
      std::fprintf(stderr, "headless: no new pass after %d message checks: stuck in a modal wait\n",
                   config.stuckLimit);
    }
    // The hard exit needs exitWhenStuck and twice the limit: with a limit of 1000 it comes at
    // check 2001.
    if (stuck_ && config.exitWhenStuck && run_.checks() > 2 * config.stuckLimit) {
      // The program ignored the closing window: end the run here.
      WriteShot();
      // _Exit skips atexit handlers and stream flushes, so the streams are flushed first.
      std::fflush(nullptr);
      std::_Exit(kHeadlessStuckExitCode);
    }
    // A stuck run reports the window as ending, which gives the program its chance to close before
    // the hard exit.
    return IsEnding() ? 1 : 0;
  }

  void BeginPass() override {
    // Each pass moves the scripted run on and lets the headless sound output do its work for the
    // pass.
    run_.BeginPass();
    SndOut_HeadlessPass();
  }

  int64_t NowMicros() override { return run_.NowMicros(); }
  void Wait(int ms) override { run_.Wait(ms); }

  void Present(const uint32_t* argb, int width, int height, int pitchPixels) override {
    run_.Presented(argb, width, height, pitchPixels);
  }

  void ReadKeys(uint8_t keys[256]) override {
    // Keys are cleared on every read, so only the key codes the script gives for now are down;
    // codes outside 0..255 are ignored.
    std::fill(keys, keys + 256, 0);
    for (int k : run_.input().keys) {
      if (k >= 0 && k < 256) keys[k] = 1;
    }
  }
  void MousePos(int& x, int& y) override { x = run_.mouseX(), y = run_.mouseY(); }
  void WarpMouse(int x, int y) override { run_.WarpMouse(x, y); }
  int MouseButtons() override { return run_.input().mouseButtons; }

  bool DebugWindowOpen(const Device_Rect& place, const Device_Rect& saveButton,
                       std::string_view title, const std::vector<Device_Rect>&) override {
    // Opening again replaces the window: the open count grows, pending events are dropped, and
    // pixels from an earlier present stay until the next one.
    debug_.open = true;
    ++debug_.opens;
    debug_.left = place.left, debug_.top = place.top;
    debug_.right = place.right, debug_.bottom = place.bottom;
    debug_.buttonLeft = saveButton.left, debug_.buttonTop = saveButton.top;
    debug_.buttonRight = saveButton.right, debug_.buttonBottom = saveButton.bottom;
    debug_.title = title;
    debugEvents_ = {};
    return true;
  }
  void DebugWindowPresent(const uint32_t* argb, int width, int height,
                          std::string_view text) override {
    // A present to a closed window is dropped.
    if (!debug_.open) return;
    // The buffer is read as width x height pixels with no row padding.
    debug_.pixels.assign(argb, argb + static_cast<size_t>(width) * height);
    debug_.width = width;
    debug_.height = height;
    debug_.text = text;
    ++debug_.presents;
  }
  void DebugWindowClose() override {
    debug_.open = false;
    debugEvents_ = {};
  }
  Device_DebugEvents DebugWindowTakeEvents() override {
    // Hands over everything gathered since the last take and starts afresh, except that the hold
    // and the pointer carry over.
    Device_DebugEvents taken = std::exchange(debugEvents_, {});
    // A button held down stays held until it is let go.
    debugEvents_.held = taken.held;
    debugEvents_.pointer = taken.pointer;
    return taken;
  }
  bool OpenWithDesktop(const std::string& absolutePath) override {
    opened_.push_back(absolutePath);
    return true;
  }
  int TakeWheel() override { return run_.TakeWheel(); }

  Device_PadRaw ReadPad(int pad) override {
    Device_PadRaw raw;
    // Only pad 1 is scripted; every other pad reads as absent.
    if (pad != 1) return raw;
    raw.present = true;
    uint32_t bits = run_.input().padBits;
    // Bit 2 gives X -32768, bit 4 X 32767, bit 8 Y -32768, bit 1 Y 32767, and when both bits of a
    // pair are set the negative one wins. Bits 4..31 press buttons 0..27 as 0x80. Example: padBits
    // 0x12 gives X -32768 and button 0 pressed.
    raw.axes[0] = (bits & 2) ? -32768 : (bits & 4) ? 32767 : 0;
    raw.axes[1] = (bits & 8) ? -32768 : (bits & 1) ? 32767 : 0;
    for (int i = 0; i < 28; ++i) raw.buttons[i] = (bits >> (4 + i)) & 1 ? 0x80 : 0;
    return raw;  // no XInput-like state: it reads as "not read"
  }

  bool IsActive() override { return true; }
  bool IsEnding() override { return stuck_ || run_.BudgetSpent(); }

  void WindowChanged(Device_WindowChange what) override {
    // Each title change is logged in order for Headless_TitleLog.
    if (what == Device_WindowChange::Title) titles_.push_back(window.title);
    if (what == Device_WindowChange::Maximize || what == Device_WindowChange::Restore) {
      // Maximize and restore only flip the model's flag and pass the message hook one message,
      // whose parameter tells maximize from restore.
      window.maximized = what == Device_WindowChange::Maximize;
      Win_CallMessageHook(0x0112, window.maximized ? 0xF030 : 0xF120);
    }
  }

  int MessageBox(std::string_view caption, std::string_view text, int buttons,
                 const MsgBox_Labels& labels) override {
    // Logs caption and text to stderr and to the message log, and answers 1 (OK/Yes) at once
    // without waiting.
    std::string line = std::string(caption) + ": " + std::string(text);
    std::fprintf(stderr, "[message box] %s\n", line.c_str());
    messages_.push_back(std::move(line));
    return 1;
  }
  bool SetClipboardText(std::string_view utf8) override {
    // The clipboard is only this string, read back by Headless_Clipboard.
    clipboard_ = utf8;
    return true;
  }

  // Worker pauses are skipped unless the config asks for real ones.
  bool SkipsWorkerPauses() const override { return !run_.config().realWorkerPauses; }

  void OnExit(int& code) override {
    WriteShot();
    SndOut_HeadlessEnd(audio_);
    // A stuck run overrides the exit code the program chose.
    if (stuck_) code = kHeadlessStuckExitCode;
  }

  int pass() const { return run_.pass(); }
  int checks() const { return run_.checks(); }
  const Headless_DebugWindow& debugWindow() const { return debug_; }
  Device_DebugEvents& debugEvents() { return debugEvents_; }
  const std::vector<std::string>& opened() const { return opened_; }
  bool stuck() const { return stuck_; }
  const std::vector<std::string>& titles() const { return titles_; }
  const std::vector<std::string>& messages() const { return messages_; }
  const std::string& clipboard() const { return clipboard_; }
  bool LastFrame(std::vector<uint32_t>& argb, int& width, int& height) const {
    return run_.LastFrame(argb, width, height);
  }

 private:
  static bool BackScreen(std::vector<uint32_t>& pixels, int& width, int& height) {
    // Screenshots read the graphics back screen, not the last presented frame.
    return Gfx_ReadPixels(kGfxBackScreen, pixels, &width, &height);
  }
  void WriteShot() { run_.WriteShot(&BackScreen); }

  Device_ScriptedRun run_;
  bool stuck_ = false;
  int audio_ = 0;  // generation of the sound output this device started
  std::vector<std::string> titles_;
  std::vector<std::string> messages_;
  std::string clipboard_;
  Headless_DebugWindow debug_;
  Device_DebugEvents debugEvents_;
  std::vector<std::string> opened_;
};

// Every Headless_ query goes through this and answers empty, zero or false when the device is not
// headless; like any Device_Get, it makes the device on first use.
HeadlessDevice* Running() {
  Device_Backend& d = Device_Get();
  return d.IsHeadless() ? static_cast<HeadlessDevice*>(&d) : nullptr;
}

}  // namespace

void Headless_Start(const Headless_Config& config) {
  // Installs a new device and ends the old one; exitWhenStuck stays as the config gives it.
  Device_Install(std::make_unique<HeadlessDevice>(config));
}

// Parses a key script line by line: "pass text <text>" adds typed text to a pass, "pass keycode"
// holds a key through the whole pass, and "pass:check[-check] keycode" holds it only in those
// message checks of the pass, kept in checkScript. The first bad line stops parsing with an error
// naming its line number; entries from earlier lines stay in the maps.
bool Headless_ParseKeyScript(std::string_view text, std::map<int, Headless_PassInput>& script,
                             std::string& error,
                             std::map<std::pair<int, int>, Headless_PassInput>* checkScript) {
  std::istringstream in{std::string(text)};
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // "pass text <UTF-8>": everything after "text " is typed, comment signs included.
    {
      std::istringstream head(line);
      std::string passText, word;
      // Checked before comments are cut, so a "#" inside typed text is kept.
      if (head >> passText >> word && word == "text") {
        char* end = nullptr;
        const long pass = std::strtol(passText.c_str(), &end, 10);
        // Just past the first "text" on the line, which must be followed by a space: "5 text"
        // alone is rejected, and "5 text " types nothing.
        const size_t at = line.find("text") + 4;
        if (*end != 0 || pass < 0 || pass > 100000000 || at >= line.size() || line[at] != ' ') {
          error = "line " + std::to_string(number) + ": expected \"pass text <text>\"";
          return false;
        }
        // Text after that one space is kept as it stands, leading spaces included; several text
        // lines for one pass are joined in order.
        std::string typed = line.substr(at + 1);
        // Drops the carriage return of a CRLF script.
        if (!typed.empty() && typed.back() == '\r') typed.pop_back();
        // An empty text types nothing: the pass gets no entry of its own for it.
        if (!typed.empty()) script[static_cast<int>(pass)].text += typed;
        continue;
      }
    }
    // In key lines everything from "#" on is a comment.
    line = line.substr(0, line.find('#'));
    std::istringstream fields(line);
    std::string passText, keyText, extra;
    if (!(fields >> passText)) continue;  // blank or comment
    char* end = nullptr;
    long pass = std::strtol(passText.c_str(), &end, 10);
    // "pass:check" or "pass:first-last": message checks within the pass.
    long firstCheck = 0, lastCheck = 0;
    // A colon counts as a check range only when checkScript is given; without it the colon leaves
    // *end non-zero and the line fails.
    const bool checks = *end == ':' && checkScript != nullptr;
    bool ok = pass >= 0 && pass <= 100000000;
    if (checks) {
      firstCheck = std::strtol(end + 1, &end, 10);
      // A lone check is a range of one: "12:3 40" covers check 3 only, "12:3-5" three checks. A
      // range must start at 1 or above, not run backwards, and span fewer than 100000 checks.
      lastCheck = *end == '-' ? std::strtol(end + 1, &end, 10) : firstCheck;
      ok = ok && firstCheck >= 1 && lastCheck >= firstCheck && lastCheck - firstCheck < 100000;
    }
    // Exactly one key field must follow the pass.
    ok = ok && *end == 0 && (fields >> keyText) && !(fields >> extra);
    // Base 0 takes decimal, hex with 0x or octal with a leading 0: "0x20" is 32.
    long key = ok ? std::strtol(keyText.c_str(), &end, 0) : -1;
    if (!ok || *end != 0 || key < 0 || key > 255) {
      error = "line " + std::to_string(number) +
              ": expected \"pass keycode\" or \"pass:check[-check] keycode\" (keycode 0..255)";
      return false;
    }
    if (!checks) {
      // Several keys on one pass add up.
      script[static_cast<int>(pass)].keys.push_back(static_cast<int>(key));
      continue;
    }
    for (long c = firstCheck; c <= lastCheck; ++c) {
      (*checkScript)[{static_cast<int>(pass), static_cast<int>(c)}].keys.push_back(
          static_cast<int>(key));
    }
  }
  return true;
}

std::unique_ptr<Device_Backend> Device_MakeHeadlessFromEnvironment() {
  Headless_Config config = Device_ScriptConfigFromEnvironment(kHeadlessDefaultPasses);
  // A run started from the environment always takes the hard exit once stuck.
  config.exitWhenStuck = true;
  return std::make_unique<HeadlessDevice>(std::move(config));
}

int Headless_Pass() {
  return Running() ? Running()->pass() : 0;
}
int Headless_ChecksThisPass() {
  return Running() ? Running()->checks() : 0;
}
bool Headless_IsStuck() {
  return Running() && Running()->stuck();
}
std::vector<std::string> Headless_TitleLog() {
  return Running() ? Running()->titles() : std::vector<std::string>{};
}
std::vector<std::string> Headless_MessageLog() {
  return Running() ? Running()->messages() : std::vector<std::string>{};
}
std::string Headless_Clipboard() {
  return Running() ? Running()->clipboard() : std::string();
}
void Headless_ResizeWindow(double rate) {
  // Sets both rates to one value in the window model only; no WindowChanged is raised.
  if (HeadlessDevice* d = Running()) d->window.sizeRateX = d->window.sizeRateY = rate;
}

bool Headless_LastFrame(std::vector<uint32_t>& argb, int& width, int& height) {
  return Running() && Running()->LastFrame(argb, width, height);
}

// The sound calls go straight to the headless sound output and do not look for the headless
// device.
void Headless_MixAudio(int frames) {
  SndOut_HeadlessMix(frames);
}
std::vector<float> Headless_AudioCapture() {
  return SndOut_HeadlessCapture();
}

Headless_DebugWindow Headless_DebugWindowState() {
  return Running() ? Running()->debugWindow() : Headless_DebugWindow{};
}
// Simulated debug window input counts only while the window is open, and waits for
// DebugWindowTakeEvents.
void Headless_ClickDebugSave() {
  if (HeadlessDevice* d = Running(); d && d->debugWindow().open)
    d->debugEvents().saveClicked = true;
}
void Headless_CloseDebugWindow() {
  if (HeadlessDevice* d = Running(); d && d->debugWindow().open)
    d->debugEvents().closeClicked = true;
}
void Headless_TurnDebugWheel(int steps) {
  if (HeadlessDevice* d = Running(); d && d->debugWindow().open)
    d->debugEvents().wheelSteps += steps;
}
void Headless_TurnDebugWheelSideways(int steps) {
  if (HeadlessDevice* d = Running(); d && d->debugWindow().open)
    d->debugEvents().sideSteps += steps;
}
void Headless_PressDebugWindow(int x, int y) {
  // A press records its point, marks the button held and moves the pointer there;
  // Headless_ReleaseDebugPointer clears the hold.
  if (HeadlessDevice* d = Running(); d && d->debugWindow().open) {
    Device_DebugEvents& e = d->debugEvents();
    e.presses.push_back({x, y});
    e.held = true;
    e.pointer = {x, y};
  }
}
void Headless_MoveDebugPointer(int x, int y) {
  if (HeadlessDevice* d = Running(); d && d->debugWindow().open) d->debugEvents().pointer = {x, y};
}
void Headless_ReleaseDebugPointer() {
  if (HeadlessDevice* d = Running(); d && d->debugWindow().open) d->debugEvents().held = false;
}
std::vector<std::string> Headless_OpenedFiles() {
  return Running() ? Running()->opened() : std::vector<std::string>{};
}
