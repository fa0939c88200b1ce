/*
 * Runs the program's start-up, frame passes and reset in-process. Start or StartInWindow must come
 * first: each closes MIDI, installs a device, runs start-up and the first reset pass, and creates
 * the scene that Pass, RunTo, RunUntil and Reset then use. The destructor drops the scene, calls
 * ExitGame only when start-up succeeded, and ends the system layer in every case.
 */
#include "harness/running_game.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/device_backend.h"
#include "platform/gfx_surface.h"
#include "platform/midi.h"
#include "platform/sys.h"
#include "shell/frame_rate.h"
#include "shell/frame_timing.h"
#include "shell/game_main.h"
#include "shell/game_scene.h"
#include "shell/hot_keys.h"
#include "shell/shell_links.h"
#include "sound/sound_lifecycle.h"

Harness_RunningGame::Harness_RunningGame(const std::string& folder) {
  // The folder always ends in '/', so later paths can be appended to it directly.
  globals_->ProgramFolder = folder.ends_with('/') ? folder : folder + "/";
}

Harness_RunningGame::~Harness_RunningGame() {
  scene_.reset();
  if (started_) ExitGame();
  Sys_End();
}

bool Harness_RunningGame::Start(const Headless_Config& config,
                                const std::vector<std::string>& words) {
  // A process starts with no MIDI synthesizer: one left open by an earlier game of this
  // process would still play that game's song, and its clock would move the new song's
  // notes, so every in-process game would sound other than the program does.
  Midi_Close();
  Headless_Start(config);
  return StartGame(words);
}

bool Harness_RunningGame::StartInWindow(const std::vector<std::string>& words) {
  Midi_Close();
  std::unique_ptr<Device_Backend> device = Device_MakeSdl();
  if (!device) {
    error_ = "no SDL2 device";
    return false;
  }
  Device_Install(std::move(device));
  return StartGame(words);
}

bool Harness_RunningGame::StartGame(const std::vector<std::string>& words) {
  if (StartUp(words) != 0) {
    error_ = "start-up failed";
    return false;
  }
  // started_ is set as soon as start-up succeeds, before the reset pass, so the destructor ends
  // the game even when that pass fails.
  started_ = true;
  scene_ = std::make_unique<Game_Scene>();
  if (!ResetPass(*scene_, true)) {
    error_ = "the reset pass failed";
    return false;
  }
  return true;
}

// Flips only when the previous pass drew, as the loop does; a run state of -1 after the frame
// skips the hot keys and the frame count.
void Harness_RunningGame::Pass() {
  Game_Globals& g = G();
  Sys_BeginPass();
  Sys_ProcessMessages();
  if (scene_->drewLastPass) Gfx_Flip();
  g.GameInput.Update();
  StampPassStart();
  scene_->drawThisPass = true;
  scene_->UpdateFrame();
  if (g.GameScreen.runState == -1) return;
  ServeHotKeysAfterFrame();
  CountFrameRate(true);
}

// Runs no pass when the count has already reached `pass`.
void Harness_RunningGame::RunTo(int pass) {
  while (Headless_Pass() < pass) Pass();
}

bool Harness_RunningGame::RunUntil(int last, const std::function<bool()>& done) {
  while (Headless_Pass() < last) {
    Pass();
    if (done && done()) return true;
  }
  // done is asked once more here, so a condition already true when no pass is run still counts.
  return done && done();
}

bool Harness_RunningGame::Reset() {
  Game_Globals& g = G();
  scene_->messageWindow.Close();
  scene_->choiceWindow.Close();
  StopSoundsAtLoopEnd();
  // Pending saves are written before the save manager is replaced, so the reset loses none of
  // them.
  ShellLinks().FlushPendingSaves();
  g.SaveManager = Game_SaveManager();
  if (!ResetPass(*scene_, false)) {
    error_ = "the reset pass failed";
    return false;
  }
  return true;
}

Harness_TempFolder::Harness_TempFolder(const std::string& stem) {
  namespace fs = std::filesystem;
  // The process id keeps tests in separate processes apart; any leftover folder of that name is
  // removed first.
  const fs::path folder = fs::temp_directory_path() / (stem + "_" + std::to_string(::getpid()));
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  fs::create_directories(folder, ignored);
  path_ = folder.string();
}

Harness_TempFolder::~Harness_TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::map<int, Headless_PassInput> Harness_KeysByPass(
    std::initializer_list<std::pair<int, std::vector<int>>> byPass) {
  std::map<int, Headless_PassInput> script;
  // A repeated pass number keeps the keys given last for it.
  for (const auto& [pass, keys] : byPass) script[pass].keys = keys;
  return script;
}
