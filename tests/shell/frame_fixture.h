// A game made by our writers, started on the headless device up to its first reset pass,
// whose frames the tests then run one by one as the frame loop does (without its waits).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game_globals.h"
#include "map/game_map.h"
#include "platform/gfx.h"
#include "platform/headless.h"
#include "platform/sys.h"
#include "platform/timer.h"
#include "shell/frame_timing.h"
#include "shell/game_main.h"
#include "shell/game_scene.h"
#include "shell/shell_links.h"
#include "writers/database_writer.h"
#include "writers/game_folder_writer.h"

// Records what the map and the frame ask of the sound manager.
class RecordingSoundPort : public Game_MapSoundPort {
 public:
  struct PlayCall {
    int32_t kind, row, frames, startMs, tag;
    bool operator==(const PlayCall&) const = default;
  };
  RecordingSoundPort() : previous_(MapSoundPort()) { MapSoundPort() = this; }
  ~RecordingSoundPort() override { MapSoundPort() = previous_; }
  RecordingSoundPort(const RecordingSoundPort&) = delete;
  RecordingSoundPort& operator=(const RecordingSoundPort&) = delete;

  void Play(int32_t kind, int32_t row, int32_t frames, int32_t startMs, int32_t tag) override {
    plays.push_back({kind, row, frames, startMs, tag});
  }
  int32_t PlayFile(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                   const std::string&) override {
    return 0;
  }
  void SetMapVolume(int32_t, int32_t) override {}

  std::vector<PlayCall> plays;

 private:
  Game_MapSoundPort* previous_;
};

class FrameTest : public ::testing::Test {
 protected:
  FrameTest() {
    folder_ = std::filesystem::path(::testing::TempDir()) /
              ("frame_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    globals_->ProgramFolder = folder_.string() + "/";
  }
  ~FrameTest() override {
    scene_.reset();
    Sys_End();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // The minimal game with two maps: map 0 of 20 x 15 tiles (the start, tile 2, 3) and map 1
  // of 40 x 30 tiles. Map sounds are -2 (left as they are) unless a test changes them. The
  // sound types have the four items of a file-name row.
  static Writer_GameFolder TwoMaps() {
    Writer_GameFolder game = Writer_GameFolder::Minimal();
    Writer_GameMap second;
    second.fileName = "MapData/Map001.mps";
    second.map.mapInfo.width = 40;
    second.map.mapInfo.height = 30;
    second.map.AllocateLayers();
    game.maps.push_back(std::move(second));

    // Types 0 to 3 laid out anew: two map rows, and sound types with a file-name row's items.
    Game_Database layout;
    AddDatabaseType(layout, "Maps", {2000, 1001, 1002, 1003, 1004, 1005, 1006, 2001}, 2);
    // Items 1 and 2 the sounds (-2), 3 the loop mode, 4 the panorama (-1: none).
    for (auto& row : layout.typeData[0].rows) row.numberCells = {0, -2, -2, 0, -1, 0, 0};
    for (const char* name : {"BGM", "BGS", "SE"}) {
      AddDatabaseType(layout, name, {2000, 1000, 1001, 1002}, 1);
    }
    Game_Database& db = game.systemDatabase;
    for (size_t t = 0; t < 4; ++t) {
      db.typeData[t] = layout.typeData[t];
      db.types[t] = layout.types[t];
    }
    return game;
  }

  // Writes the game, starts the program and runs its first reset pass.
  void Start(const Writer_GameFolder& game, const Headless_Config& config = {}) {
    ASSERT_TRUE(game.Write(folder_.string()));
    Headless_Start(config);
    const std::vector<std::string> words;
    ASSERT_EQ(StartUp(words), 0);
    scene_ = std::make_unique<Game_Scene>();
    ASSERT_TRUE(ResetPass(*scene_, true));
  }

  // Passes as the frame loop runs them: input first, then the frame, drawn every pass.
  void Frame(int count = 1) {
    for (int i = 0; i < count; ++i) {
      Sys_BeginPass();
      Sys_ProcessMessages();
      G().GameInput.Update();
      StampPassStart();
      scene_->drawThisPass = true;
      scene_->UpdateFrame();
    }
  }

  static uint32_t Pixel(int x, int y) { return Gfx_GetPixel(kGfxBackScreen, x, y); }
  // Pixels of the back screen in the rectangle that are not black.
  static int InkCount(int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y < y2; ++y)
      for (int x = x1; x < x2; ++x) n += (Pixel(x, y) & 0xFFFFFF) != 0 ? 1 : 0;
    return n;
  }

  Game_Scene& scene() { return *scene_; }

  ScopedGlobals globals_;
  ScopedShellLinks links_;
  std::filesystem::path folder_;
  std::unique_ptr<Game_Scene> scene_;
};
