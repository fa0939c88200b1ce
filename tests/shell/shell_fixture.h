// A running game as far as the shell needs one: fresh globals, a temporary program folder,
// the headless device with scripted input, a 640x480 back screen, run state 1, and a text
// service that records what is drawn.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/data_report.h"
#include "game_globals.h"
#include "harness/file_text.h"
#include "harness/running_game.h"
#include "platform/gfx.h"
#include "platform/headless.h"
#include "platform/sys.h"
#include "presentation/shell_text.h"
#include "shell/error_box.h"
#include "shell/shell_links.h"

struct RecordedText {
  int x, y;
  std::string text;
  uint32_t colour;
};

class RecordingText : public Game_ShellText {
 public:
  RecordingText() : previous_(SetShellText(this)) {}
  ~RecordingText() override { SetShellText(previous_); }
  void SetDefaultFont(std::string_view face, int size, int type, int thickness) override {
    font = std::string(face) + "/" + std::to_string(size) + "/" + std::to_string(type) + "/" +
           std::to_string(thickness);
  }
  void SetDefaultFontSize(int size) override { fontSize = size; }
  void DrawText(int x, int y, std::string_view text, uint32_t colour) override {
    drawn.push_back({x, y, std::string(text), colour});
  }
  std::string font;
  int fontSize = 0;
  std::vector<RecordedText> drawn;

 private:
  Game_ShellText* previous_;
};

class ShellTest : public ::testing::Test {
 protected:
  ShellTest() {
    folder_ = std::filesystem::path(::testing::TempDir()) /
              ("shell_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    globals_->ProgramFolder = folder_.string() + "/";
    globals_->UiLanguage = 0;
    globals_->GameScreen.runState = 1;
    SetDataReportSink(ShowReport);  // reports reach the error box, as in the program
    Start({});
  }
  ~ShellTest() override {
    SetDataReportSink(nullptr);
    std::filesystem::remove_all(folder_);
  }

  // Restarts the headless device with `script` (keys by pass) and begins pass 1.
  void Start(std::map<int, Headless_PassInput> script, int stuckLimit = 2000) {
    Headless_Config config;
    config.script = std::move(script);
    config.stuckLimit = stuckLimit;
    Headless_Start(config);
    Sys_BeginPass();
    Gfx_SetGraphMode(640, 480, 32, 60);
    Gfx_SetDrawScreen(-2);
  }
  static std::map<int, Headless_PassInput> Keys(
      std::initializer_list<std::pair<int, std::vector<int>>> byPass) {
    return Harness_KeysByPass(byPass);
  }
  std::string ErrorLog() const { return Harness_ReadFileText(folder_ / "Game_ErrorLog.txt"); }

  ScopedGlobals globals_;
  ScopedShellLinks links_;
  RecordingText text_;
  std::filesystem::path folder_;
};
