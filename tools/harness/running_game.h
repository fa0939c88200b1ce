// A game folder started in-process on the headless device, with its first reset pass done,
// whose passes a test or benchmark then steps one at a time in the frame loop's order
// (begin pass, messages, flip, input, frame, hot keys), without the loop's waits, every frame
// drawn.
// It owns a fresh set of globals for its lifetime.
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game_globals.h"
#include "platform/headless.h"

class Game_Scene;

class Harness_RunningGame {
 public:
  // `folder` holds the game (its Data folder); nothing is started yet.
  explicit Harness_RunningGame(const std::string& folder);
  // Ends the game as the program does and stops the device.
  ~Harness_RunningGame();
  Harness_RunningGame(const Harness_RunningGame&) = delete;
  Harness_RunningGame& operator=(const Harness_RunningGame&) = delete;

  // Starts the device with `config`, the program's start-up (with the command-line `words`)
  // and the first reset pass, with a fresh MIDI synthesizer as a new process has; false
  // with error() saying which step failed.
  bool Start(const Headless_Config& config = {}, const std::vector<std::string>& words = {});
  // The same on the SDL2 device, as the environment sets it up (a display, a sound driver, a
  // key script): a real window, with the sound mixed by SDL's audio thread.
  bool StartInWindow(const std::vector<std::string>& words = {});
  // One pass as the frame loop runs it.
  void Pass();
  // Passes until the headless device has counted `pass` passes.
  void RunTo(int pass);
  // Passes until `done` holds (checked after each), at most up to pass `last`; whether it
  // held. Without `done`, RunTo(last).
  bool RunUntil(int last, const std::function<bool()>& done = {});
  // The reset the main loop runs when a frame ends with the run state 0 (a load for
  // replay, a reset by the game): windows closed, sounds stopped, pending saves written, a
  // fresh save manager, then the reset pass. False when the reset pass fails.
  bool Reset();

  Game_Scene& scene() { return *scene_; }
  const std::string& error() const { return error_; }

 private:
  bool StartGame(const std::vector<std::string>& words);

  ScopedGlobals globals_;
  std::unique_ptr<Game_Scene> scene_;
  std::string error_;
  bool started_ = false;
};

// A fresh, empty folder under the system's temporary folder, named from `stem` and the
// process id, removed with everything in it when the object goes.
class Harness_TempFolder {
 public:
  explicit Harness_TempFolder(const std::string& stem);
  ~Harness_TempFolder();
  Harness_TempFolder(const Harness_TempFolder&) = delete;
  Harness_TempFolder& operator=(const Harness_TempFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A key script from (pass, keys held in that pass) pairs.
std::map<int, Headless_PassInput> Harness_KeysByPass(
    std::initializer_list<std::pair<int, std::vector<int>>> byPass);
