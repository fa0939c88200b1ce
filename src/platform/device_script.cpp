#include "platform/device_script.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

#include "platform/inp_internal.h"
#include "platform/png_write.h"

namespace {

// A fixed non-zero start, so that clock readings never look like "unset".
constexpr int64_t kScriptClockStartMicros = 10'000'000;
constexpr int64_t kRefreshesPerSecond = 60;

[[noreturn]] void ScriptConfigError(const std::string& what) {
  std::fprintf(stderr, "Error!: headless device: %s\n", what.c_str());
  std::fflush(nullptr);
  std::_Exit(2);
}

// "shot.png" and pass 60 give "shot_60.png".
std::string ShotPathOfPass(const std::string& shotPath, int pass) {
  std::filesystem::path path(shotPath);
  path.replace_filename(path.stem().string() + "_" + std::to_string(pass) + ".png");
  return path.string();
}

}  // namespace

Device_ScriptedRun::Device_ScriptedRun(Headless_Config config)
    : config_(std::move(config)),
      micros_(kScriptClockStartMicros),
      refreshStart_(kScriptClockStartMicros) {
  StartPass();  // pass 0: the time before the first pass
}

void Device_ScriptedRun::MessageCheck(std::optional<int64_t> waitEndMicros) {
  if (!config_.realClock) {
    const int64_t now = micros_;
    const int64_t next = now + 1000;
    micros_ = waitEndMicros && *waitEndMicros > now ? std::min(next, *waitEndMicros) : next;
  }
  ++callsSincePass_;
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

void Device_ScriptedRun::BeginPass() {
  // A pass that begins more than a refresh after the last wait's end (the loop's first, the
  // one after a late pass) begins the refreshes afresh: its wait ends a refresh after its
  // beginning, as the sound mixed for it lasts.
  if (!config_.realClock && micros_ > Refresh(refreshCount_ + 1)) {
    refreshStart_ = micros_;
    refreshCount_ = 0;
  }
  ++pass_;
  callsSincePass_ = 0;
  StartPass();
}

void Device_ScriptedRun::StartPass() {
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

void Device_ScriptedRun::Apply(const Headless_PassInput& input) {
  current_ = input;
  if (current_.moveMouse) {
    mouseX_ = current_.mouseX;
    mouseY_ = current_.mouseY;
  }
  wheel_ += current_.wheel;
}

int64_t Device_ScriptedRun::NowMicros() const {
  if (!config_.realClock) return micros_;
  auto elapsed = std::chrono::steady_clock::now() - realStart_;
  return kScriptClockStartMicros +
         std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
}

int64_t Device_ScriptedRun::BusyWaitEnd(int64_t dueMicros) {
  // Waits that end at a refresh make passes as long as the mix of a pass, 1/60 s, where
  // checks of a whole millisecond made 17 ms of them. Both the refreshes and the due times
  // (the catch-up schedule's thirds of 50 ms) are rounded down to the microsecond, so a
  // refresh a microsecond before the due time is the one due.
  if (config_.realClock) return dueMicros;
  if (dueMicros - 1 <= Refresh(refreshCount_)) return dueMicros;
  if (dueMicros - 1 <= Refresh(refreshCount_ + 1)) return Refresh(++refreshCount_);
  refreshStart_ = dueMicros;
  refreshCount_ = 0;
  return dueMicros;
}

int64_t Device_ScriptedRun::Refresh(int64_t n) const {
  return refreshStart_ + n * 1'000'000 / kRefreshesPerSecond;
}

void Device_ScriptedRun::Wait(int ms) {
  if (ms <= 0) return;
  if (config_.realClock) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  } else {
    micros_ += int64_t{ms} * 1000;
  }
}

int Device_ScriptedRun::TakeWheel() {
  return std::exchange(wheel_, 0);
}

bool Device_ScriptedRun::ScriptsTyping() const {
  return std::any_of(config_.script.begin(), config_.script.end(),
                     [](const auto& entry) { return !entry.second.text.empty(); });
}

bool Device_ScriptedRun::ShotWanted() const {
  if (config_.shotPath.empty()) return false;
  if (config_.passLimit > 0 && pass_ >= config_.passLimit) return true;
  return std::find(config_.shotPasses.begin(), config_.shotPasses.end(), pass_) !=
         config_.shotPasses.end();
}

void Device_ScriptedRun::Presented(const uint32_t* argb, int width, int height, int pitchPixels) {
  frame_.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = argb + static_cast<size_t>(y) * pitchPixels;
    std::copy(row, row + width, frame_.begin() + static_cast<size_t>(y) * width);
  }
  frameWidth_ = width;
  frameHeight_ = height;
  if (config_.shotPath.empty() || std::find(config_.shotPasses.begin(), config_.shotPasses.end(),
                                            pass_) == config_.shotPasses.end()) {
    return;
  }
  const std::string path = ShotPathOfPass(config_.shotPath, pass_);
  if (!Png_WriteArgb(path, frame_.data(), width, height, width)) {
    std::fprintf(stderr, "headless: cannot write the frame of pass %d to %s\n", pass_,
                 path.c_str());
  }
}

void Device_ScriptedRun::WriteShot(bool (*fallback)(std::vector<uint32_t>&, int&, int&)) {
  if (config_.shotPath.empty() || shotWritten_) return;
  shotWritten_ = true;
  std::vector<uint32_t> pixels = frame_;
  int width = frameWidth_;
  int height = frameHeight_;
  // A run that ends before any frame was shown (a frame is shown at the start of the pass
  // after the one that drew it) still leaves its picture: the back screen as drawn last.
  if (pixels.empty() && !(fallback && fallback(pixels, width, height))) pixels.clear();
  if (pixels.empty() || !Png_WriteArgb(config_.shotPath, pixels.data(), width, height, width)) {
    std::fprintf(stderr, "headless: cannot write the last frame to %s\n", config_.shotPath.c_str());
  }
}

bool Device_ScriptedRun::LastFrame(std::vector<uint32_t>& argb, int& width, int& height) const {
  if (frame_.empty()) return false;
  argb = frame_;
  width = frameWidth_;
  height = frameHeight_;
  return true;
}

Headless_Config Device_ScriptConfigFromEnvironment(int defaultPasses) {
  Headless_Config config;
  config.passLimit = defaultPasses;
  if (const char* passes = std::getenv("PLAYER_HEADLESS_PASSES")) {
    char* end = nullptr;
    long n = std::strtol(passes, &end, 10);
    if (*passes == 0 || *end != 0 || n < 0 || n > 1000000000) {
      ScriptConfigError(std::string("PLAYER_HEADLESS_PASSES is not a pass count: ") + passes);
    }
    config.passLimit = static_cast<int>(n);
  }
  if (const char* keys = std::getenv("PLAYER_HEADLESS_KEYS"); keys && *keys) {
    std::ifstream file(keys, std::ios::binary);
    if (!file) ScriptConfigError(std::string("cannot read the key script ") + keys);
    std::ostringstream text;
    text << file.rdbuf();
    std::string error;
    if (!Headless_ParseKeyScript(text.str(), config.script, error, &config.checkScript)) {
      ScriptConfigError(std::string(keys) + ": " + error);
    }
  }
  if (const char* shot = std::getenv("PLAYER_HEADLESS_SHOT")) config.shotPath = shot;
  if (const char* shots = std::getenv("PLAYER_HEADLESS_SHOTS"); shots && *shots) {
    // Passes separated by commas.
    for (const char* at = shots;;) {
      char* end = nullptr;
      const long pass = std::strtol(at, &end, 10);
      if (end == at || pass < 0 || pass > 1000000000 || (*end != ',' && *end != 0)) {
        ScriptConfigError(std::string("PLAYER_HEADLESS_SHOTS is not a list of passes: ") + shots);
      }
      config.shotPasses.push_back(static_cast<int>(pass));
      if (*end == 0) break;
      at = end + 1;
    }
  }
  if (const char* audio = std::getenv("PLAYER_HEADLESS_AUDIO")) config.audioPath = audio;
  return config;
}
