// The set-up that the drawing benchmarks share: fresh globals, a temporary data folder for
// the images a benchmark writes, and the headless device on a back screen of the given size
// with a real clock. The folder and the graphic cache go with it.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "game_globals.h"
#include "platform/gfx.h"
#include "platform/headless.h"
#include "platform/sys.h"
#include "presentation/graphic_cache.h"

class BenchScreenGame {
 public:
  explicit BenchScreenGame(const std::string& name, int width = 640, int height = 480) {
    folder_ = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    Game_Globals& g = *globals_;
    g.DataPath = folder_.string() + "/";
    g.ScreenWidth = width;
    g.ScreenHeight = height;
    Headless_Config config;
    config.realClock = true;
    Headless_Start(config);
    Sys_BeginPass();
    Gfx_SetGraphMode(width, height, 32, 60);
    Gfx_SetDrawScreen(-2);
  }
  ~BenchScreenGame() {
    ClearGraphicCache();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  BenchScreenGame(const BenchScreenGame&) = delete;
  BenchScreenGame& operator=(const BenchScreenGame&) = delete;

  Game_Globals& globals() { return *globals_; }

 private:
  ScopedGlobals globals_;
  std::filesystem::path folder_;
};
