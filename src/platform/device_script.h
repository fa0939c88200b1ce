// A run driven by a key script on a virtual clock (internal to the devices). The headless
// device always runs one. The SDL2 device runs one when the environment gives it a key
// script (PLAYER_HEADLESS_KEYS): the same script then plays the same game in a real window,
// pass for pass, and since the game's first random seed is a reading of the clock, with the
// same random numbers. What the script holds (see Headless_ParseKeyScript) and how passes
// and message checks count are described in headless.h.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless.h"

class Device_ScriptedRun {
 public:
  explicit Device_ScriptedRun(Headless_Config config);

  const Headless_Config& config() const { return config_; }

  // A Sys_ProcessMessages: the virtual clock moves on 1 ms, and an entry of the check script
  // replaces the pass's input until the next check. A check of a busy wait moves the clock
  // no further than the wait's end.
  void MessageCheck(std::optional<int64_t> waitEndMicros = std::nullopt);
  // Where a busy wait until `dueMicros` ends (Sys_ProcessMessagesUntil; once per wait). The
  // virtual clock models a machine whose 60 Hz display ends the frame loop's waits: at the
  // next refresh after the last wait's end when the wait is due by then, the refreshes lying
  // every 1/60 s from where they started (rounded down to the microsecond), so that the
  // passes are 1/60 s each as the mix of a pass is, and any n of them in a row n/60 s to the
  // microsecond. The refreshes start afresh with a pass that begins later than the next
  // (the loop's first, the one after a late pass), and with a wait due later than it, which
  // then ends when due. The real clock's wait ends when due.
  int64_t BusyWaitEnd(int64_t dueMicros);
  // A Sys_BeginPass: the pass's scripted input; its editing keys and text go to an open
  // text-input field as a keyboard's would.
  void BeginPass();
  // The pass budget is spent: the window reports itself closing.
  bool BudgetSpent() const { return config_.passLimit > 0 && pass_ > config_.passLimit; }

  int64_t NowMicros() const;
  // Moves the virtual clock on; waits for real only on the real clock.
  void Wait(int ms);

  int pass() const { return pass_; }
  int checks() const { return callsSincePass_; }
  // What the input operations report now (keys held, mouse buttons, pad bits, ...).
  const Headless_PassInput& input() const { return current_; }
  int mouseX() const { return mouseX_; }
  int mouseY() const { return mouseY_; }
  void WarpMouse(int x, int y) {
    mouseX_ = x;
    mouseY_ = y;
  }
  int TakeWheel();
  bool ScriptsTyping() const;

  // Whether a shot asks for the frame shown in this pass (one of the shot passes, or the
  // budget's last pass for the shot at the end).
  bool ShotWanted() const;
  // The frame shown in this pass: kept for the shot at the end, and written at once when
  // this pass is one of the shot passes.
  void Presented(const uint32_t* argb, int width, int height, int pitchPixels);
  // The shot at the end: the last frame shown, or `fallback` (the back screen) when none
  // was; once.
  void WriteShot(bool (*fallback)(std::vector<uint32_t>&, int&, int&) = nullptr);
  bool LastFrame(std::vector<uint32_t>& argb, int& width, int& height) const;

 private:
  void StartPass();
  int64_t Refresh(int64_t n) const;  // µs of the n-th refresh
  void Apply(const Headless_PassInput& input);

  Headless_Config config_;
  std::chrono::steady_clock::time_point realStart_ = std::chrono::steady_clock::now();
  std::atomic<int64_t> micros_;  // also read by the download worker
  // The modelled display's refreshes: the n-th lies n/60 s after refreshStart_; the last
  // busy wait ended at the refreshCount_-th.
  int64_t refreshStart_ = 0;
  int64_t refreshCount_ = 0;
  int pass_ = 0;
  int callsSincePass_ = 0;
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
};

// The headless settings from the environment (PLAYER_HEADLESS_PASSES, _KEYS, _SHOT,
// _SHOTS, _AUDIO); a setting that cannot be used ends the process with status 2 and the
// reason on stderr. `defaultPasses` is the budget without PLAYER_HEADLESS_PASSES.
Headless_Config Device_ScriptConfigFromEnvironment(int defaultPasses);
