// The headless device: virtual clock, scripted input, pass budget, stuck guard, logs.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

#include "platform/device_backend.h"
#include "platform/gfx_surface.h"
#include "platform/headless.h"
#include "platform/inp_internal.h"
#include "platform/png_write.h"
#include "platform/snd_output.h"
#include "platform/win.h"

namespace {

// A fixed non-zero start, so that clock readings never look like "unset".
constexpr int64_t kClockStartMicros = 10'000'000;

class HeadlessDevice final : public Device_Backend {
 public:
  explicit HeadlessDevice(Headless_Config config) : config_(std::move(config)) {
    StartPass();  // pass 0: the time before the first pass
    audio_ = SndOut_HeadlessStart(config_.captureAudio, config_.audioPath);
  }

  bool IsHeadless() const override { return true; }
  bool ScriptsTyping() const override {
    for (const auto& entry : config_.script) {
      if (!entry.second.text.empty()) return true;
    }
    return false;
  }
  bool Init() override { return true; }
  void End() override {
    WriteShot();
    SndOut_HeadlessEnd(audio_);
  }

  int ProcessMessages() override {
    if (!config_.realClock) micros_ += 1000;
    // A modal wait can come before the first pass too (an error box raised by start-up or
    // by the reset that precedes the frame loop), so every check counts.
    ++callsSincePass_;
    TakeCheckInput();
    if (!stuck_ && config_.stuckLimit > 0 && callsSincePass_ > config_.stuckLimit) {
      stuck_ = true;
      std::fprintf(stderr, "headless: no new pass after %d message checks: stuck in a modal wait\n",
                   config_.stuckLimit);
    }
    if (stuck_ && config_.exitWhenStuck && callsSincePass_ > 2 * config_.stuckLimit) {
      // The program ignored the closing window: end the run here.
      WriteShot();
      std::fflush(nullptr);
      std::_Exit(kHeadlessStuckExitCode);
    }
    return IsEnding() ? 1 : 0;
  }

  void BeginPass() override {
    ++pass_;
    callsSincePass_ = 0;
    StartPass();
    SndOut_HeadlessPass();
  }

 private:
  void StartPass() {
    auto it = config_.script.find(pass_);
    passInput_ = it == config_.script.end() ? Headless_PassInput{} : it->second;
    checkInput_ = false;
    Apply(passInput_);
    // The keys a field takes for editing, then the text typed in this pass.
    if (InpInternal_TextInputActive()) {
      for (int k : passInput_.keys) {
        if (k == 0x1C) InpInternal_EditKeyPressed(InpInternal_EditKey::Enter);
        if (k == 0x01) InpInternal_EditKeyPressed(InpInternal_EditKey::Escape);
        if (k == 0x0E) InpInternal_EditKeyPressed(InpInternal_EditKey::Backspace);
      }
    }
    if (!passInput_.text.empty()) InpInternal_TextTyped(passInput_.text);
  }
  void Apply(const Headless_PassInput& input) {
    current_ = input;
    if (current_.moveMouse) {
      mouseX_ = current_.mouseX;
      mouseY_ = current_.mouseY;
    }
    wheel_ += current_.wheel;
  }
  // A modal wait reads input once per message check: an entry for this check replaces the
  // pass's input until the next check.
  void TakeCheckInput() {
    if (config_.checkScript.empty()) return;
    auto it = config_.checkScript.find({pass_, callsSincePass_});
    if (it != config_.checkScript.end()) {
      Apply(it->second);
      checkInput_ = true;
    } else if (checkInput_) {
      current_ = passInput_;
      checkInput_ = false;
    }
  }

 public:
  int64_t NowMicros() override {
    if (!config_.realClock) return micros_;
    auto elapsed = std::chrono::steady_clock::now() - realStart_;
    return kClockStartMicros +
           std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
  }
  void Wait(int ms) override {
    if (ms <= 0) return;
    if (config_.realClock) {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    } else {
      micros_ += int64_t{ms} * 1000;
    }
  }

  void Present(const uint32_t* argb, int width, int height, int pitchPixels) override {
    frame_.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
      const uint32_t* row = argb + static_cast<size_t>(y) * pitchPixels;
      std::copy(row, row + width, frame_.begin() + static_cast<size_t>(y) * width);
    }
    frameWidth_ = width;
    frameHeight_ = height;
  }

  void ReadKeys(uint8_t keys[256]) override {
    std::fill(keys, keys + 256, 0);
    for (int k : current_.keys) {
      if (k >= 0 && k < 256) keys[k] = 1;
    }
  }
  void MousePos(int& x, int& y) override { x = mouseX_, y = mouseY_; }
  void WarpMouse(int x, int y) override {
    mouseX_ = x;
    mouseY_ = y;
  }
  int MouseButtons() override { return current_.mouseButtons; }

  bool DebugWindowOpen(const Device_Rect& place, const Device_Rect& saveButton,
                       std::string_view title) override {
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
    if (!debug_.open) return;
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
  Device_DebugEvents DebugWindowTakeEvents() override { return std::exchange(debugEvents_, {}); }
  bool OpenWithDesktop(const std::string& absolutePath) override {
    opened_.push_back(absolutePath);
    return true;
  }
  int TakeWheel() override { return std::exchange(wheel_, 0); }

  Device_PadRaw ReadPad(int pad) override {
    Device_PadRaw raw;
    if (pad != 1) return raw;
    raw.present = true;
    uint32_t bits = current_.padBits;
    raw.axes[0] = (bits & 2) ? -32768 : (bits & 4) ? 32767 : 0;
    raw.axes[1] = (bits & 8) ? -32768 : (bits & 1) ? 32767 : 0;
    for (int i = 0; i < 28; ++i) raw.buttons[i] = (bits >> (4 + i)) & 1 ? 0x80 : 0;
    return raw;  // no XInput-like state: it reads as "not read"
  }

  bool IsActive() override { return true; }
  bool IsEnding() override {
    return stuck_ || (config_.passLimit > 0 && pass_ > config_.passLimit);
  }

  void WindowChanged(Device_WindowChange what) override {
    if (what == Device_WindowChange::Title) titles_.push_back(window.title);
    if (what == Device_WindowChange::Maximize || what == Device_WindowChange::Restore) {
      window.maximized = what == Device_WindowChange::Maximize;
      Win_CallMessageHook(0x0112, window.maximized ? 0xF030 : 0xF120);
    }
  }

  int MessageBox(std::string_view caption, std::string_view text, int buttons) override {
    std::string line = std::string(caption) + ": " + std::string(text);
    std::fprintf(stderr, "[message box] %s\n", line.c_str());
    messages_.push_back(std::move(line));
    return 1;
  }
  bool SetClipboardText(std::string_view utf8) override {
    clipboard_ = utf8;
    return true;
  }

  bool SkipsWorkerPauses() const override { return !config_.realWorkerPauses; }

  void OnExit(int& code) override {
    WriteShot();
    SndOut_HeadlessEnd(audio_);
    if (stuck_) code = kHeadlessStuckExitCode;
  }

  int pass() const { return pass_; }
  int checks() const { return callsSincePass_; }
  const Headless_DebugWindow& debugWindow() const { return debug_; }
  Device_DebugEvents& debugEvents() { return debugEvents_; }
  const std::vector<std::string>& opened() const { return opened_; }
  bool stuck() const { return stuck_; }
  const std::vector<std::string>& titles() const { return titles_; }
  const std::vector<std::string>& messages() const { return messages_; }
  const std::string& clipboard() const { return clipboard_; }
  bool LastFrame(std::vector<uint32_t>& argb, int& width, int& height) const {
    if (frame_.empty()) return false;
    argb = frame_;
    width = frameWidth_;
    height = frameHeight_;
    return true;
  }

 private:
  void WriteShot() {
    if (config_.shotPath.empty() || shotWritten_) return;
    shotWritten_ = true;
    std::vector<uint32_t> pixels = frame_;
    int width = frameWidth_;
    int height = frameHeight_;
    // A run that ends before any frame was shown (a frame is shown at the start of the pass
    // after the one that drew it) still leaves its picture: the back screen as drawn last.
    if (pixels.empty() && !Gfx_ReadPixels(kGfxBackScreen, pixels, &width, &height)) {
      pixels.clear();
    }
    if (pixels.empty() || !Png_WriteArgb(config_.shotPath, pixels.data(), width, height, width)) {
      std::fprintf(stderr, "headless: cannot write the last frame to %s\n",
                   config_.shotPath.c_str());
    }
  }

  Headless_Config config_;
  std::chrono::steady_clock::time_point realStart_ = std::chrono::steady_clock::now();
  std::atomic<int64_t> micros_{kClockStartMicros};  // also read by the download worker
  int pass_ = 0;
  int callsSincePass_ = 0;
  bool stuck_ = false;
  Headless_PassInput passInput_;  // the pass's scripted input
  Headless_PassInput current_;    // what the input operations report now
  bool checkInput_ = false;       // current_ comes from checkScript
  int mouseX_ = 0;
  int mouseY_ = 0;
  int wheel_ = 0;
  std::vector<uint32_t> frame_;
  int frameWidth_ = 0;
  int frameHeight_ = 0;
  bool shotWritten_ = false;
  int audio_ = 0;  // generation of the sound output this device started
  std::vector<std::string> titles_;
  std::vector<std::string> messages_;
  std::string clipboard_;
  Headless_DebugWindow debug_;
  Device_DebugEvents debugEvents_;
  std::vector<std::string> opened_;
};

HeadlessDevice* Running() {
  Device_Backend& d = Device_Get();
  return d.IsHeadless() ? static_cast<HeadlessDevice*>(&d) : nullptr;
}

[[noreturn]] void ConfigError(const std::string& what) {
  std::fprintf(stderr, "Error!: headless device: %s\n", what.c_str());
  std::fflush(nullptr);
  std::_Exit(2);
}

}  // namespace

void Headless_Start(const Headless_Config& config) {
  Device_Install(std::make_unique<HeadlessDevice>(config));
}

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
      if (head >> passText >> word && word == "text") {
        char* end = nullptr;
        const long pass = std::strtol(passText.c_str(), &end, 10);
        const size_t at = line.find("text") + 4;
        if (*end != 0 || pass < 0 || pass > 100000000 || at >= line.size() || line[at] != ' ') {
          error = "line " + std::to_string(number) + ": expected \"pass text <text>\"";
          return false;
        }
        std::string typed = line.substr(at + 1);
        if (!typed.empty() && typed.back() == '\r') typed.pop_back();
        // An empty text types nothing: the pass gets no entry of its own for it.
        if (!typed.empty()) script[static_cast<int>(pass)].text += typed;
        continue;
      }
    }
    line = line.substr(0, line.find('#'));
    std::istringstream fields(line);
    std::string passText, keyText, extra;
    if (!(fields >> passText)) continue;  // blank or comment
    char* end = nullptr;
    long pass = std::strtol(passText.c_str(), &end, 10);
    // "pass:check" or "pass:first-last": message checks within the pass.
    long firstCheck = 0, lastCheck = 0;
    const bool checks = *end == ':' && checkScript != nullptr;
    bool ok = pass >= 0 && pass <= 100000000;
    if (checks) {
      firstCheck = std::strtol(end + 1, &end, 10);
      lastCheck = *end == '-' ? std::strtol(end + 1, &end, 10) : firstCheck;
      ok = ok && firstCheck >= 1 && lastCheck >= firstCheck && lastCheck - firstCheck < 100000;
    }
    ok = ok && *end == 0 && (fields >> keyText) && !(fields >> extra);
    long key = ok ? std::strtol(keyText.c_str(), &end, 0) : -1;
    if (!ok || *end != 0 || key < 0 || key > 255) {
      error = "line " + std::to_string(number) +
              ": expected \"pass keycode\" or \"pass:check[-check] keycode\" (keycode 0..255)";
      return false;
    }
    if (!checks) {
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
  Headless_Config config;
  config.passLimit = kHeadlessDefaultPasses;
  config.exitWhenStuck = true;
  if (const char* passes = std::getenv("PLAYER_HEADLESS_PASSES")) {
    char* end = nullptr;
    long n = std::strtol(passes, &end, 10);
    if (*passes == 0 || *end != 0 || n < 0 || n > 1000000000) {
      ConfigError(std::string("PLAYER_HEADLESS_PASSES is not a pass count: ") + passes);
    }
    config.passLimit = static_cast<int>(n);
  }
  if (const char* keys = std::getenv("PLAYER_HEADLESS_KEYS"); keys && *keys) {
    std::ifstream file(keys, std::ios::binary);
    if (!file) ConfigError(std::string("cannot read the key script ") + keys);
    std::ostringstream text;
    text << file.rdbuf();
    std::string error;
    if (!Headless_ParseKeyScript(text.str(), config.script, error, &config.checkScript)) {
      ConfigError(std::string(keys) + ": " + error);
    }
  }
  if (const char* shot = std::getenv("PLAYER_HEADLESS_SHOT")) config.shotPath = shot;
  if (const char* audio = std::getenv("PLAYER_HEADLESS_AUDIO")) config.audioPath = audio;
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
  if (HeadlessDevice* d = Running()) d->window.sizeRateX = d->window.sizeRateY = rate;
}

bool Headless_LastFrame(std::vector<uint32_t>& argb, int& width, int& height) {
  return Running() && Running()->LastFrame(argb, width, height);
}

void Headless_MixAudio(int frames) {
  SndOut_HeadlessMix(frames);
}
std::vector<float> Headless_AudioCapture() {
  return SndOut_HeadlessCapture();
}

Headless_DebugWindow Headless_DebugWindowState() {
  return Running() ? Running()->debugWindow() : Headless_DebugWindow{};
}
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
std::vector<std::string> Headless_OpenedFiles() {
  return Running() ? Running()->opened() : std::vector<std::string>{};
}
