// A tiny game for the drawing tests: fresh globals, a temporary data folder with images
// drawn here as PNG, maps written by our map writer, the headless device with a small back
// screen, and helpers that read its pixels.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game_globals.h"
#include "map/game_map.h"
#include "platform/gfx.h"
#include "platform/headless.h"
#include "platform/sys.h"
#include "presentation/graphic_cache.h"
#include "writers/data_file_writer.h"
#include "writers/map_writer.h"

// Opaque colour of a numbered swatch, far apart for neighbouring numbers.
inline uint32_t Swatch(int n) {
  const uint32_t r = static_cast<uint32_t>(37 * n + 20) & 0xFF;
  const uint32_t g = static_cast<uint32_t>(91 * n + 60) & 0xFF;
  const uint32_t b = static_cast<uint32_t>(53 * n + 100) & 0xFF;
  return 0xFF000000u | r << 16 | g << 8 | b;
}

class MapDrawTest : public ::testing::Test {
 protected:
  MapDrawTest() {
    folder_ = std::filesystem::path(::testing::TempDir()) /
              ("map_draw_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    globals_->DataPath = folder_.string() + "/";
    globals_->ProgramFolder = folder_.string() + "/";
    globals_->UiLanguage = 0;  // reports in their Japanese keys
    UseScreen(64, 48, 16);
  }
  ~MapDrawTest() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  void UseScreen(int w, int h, int tile) {
    Headless_Start({});
    Sys_BeginPass();
    globals_->ScreenWidth = w;
    globals_->ScreenHeight = h;
    globals_->TileSize = tile;
    Gfx_SetGraphMode(w, h, 32, 60);
    Gfx_SetDrawScreen(-2);
    Gfx_ClearScreen();
  }

  std::string Path(const std::string& name) const { return (folder_ / name).string(); }

  // A PNG of w x h whose pixel (x, y) is colour(x, y) (premultiplied ARGB).
  void WriteImage(const std::string& name, int w, int h,
                  const std::function<uint32_t(int, int)>& colour) {
    std::vector<uint32_t> p(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) p[static_cast<size_t>(y) * w + x] = colour(x, y);
    }
    std::filesystem::create_directories(std::filesystem::path(Path(name)).parent_path());
    ASSERT_TRUE(Gfx_WritePng(Path(name), p.data(), w, h, w));
  }

  // A grid image of cells cw x ch, cell i (row by row) in Swatch(base + i).
  void WriteGrid(const std::string& name, int cols, int rows, int cw, int ch, int base) {
    WriteImage(name, cols * cw, rows * ch,
               [=](int x, int y) { return Swatch(base + (y / ch) * cols + x / cw); });
  }

  // Map row 0 of the system database names "map.mps" with the loop setting; the map is
  // written by our writer and entered.
  void EnterMap(const Game_MapData& data, int32_t loop = 0) {
    Game_Database& db = globals_->SystemDatabase;
    db.dbKind = kDbKindSystem;
    db.typeData.resize(std::max<size_t>(db.typeData.size(), 10));
    Game_DbTypeData& type = db.typeData[0];
    type.itemKinds = {2000, 1000, 1001, 1002};
    type.rows.assign(1, Game_DbData{});
    type.rows[0].numberCells = {-2, -2, loop, -2};
    type.rows[0].stringCells = {"map.mps", "", "", ""};
    ASSERT_TRUE(WriteBytesToFile(Path("map.mps"), WriteMapFile(data)));
    ASSERT_TRUE(globals_->GameMap.Setup(0));
  }

  static Game_MapData MakeMap(int32_t w, int32_t h) {
    Game_MapData data;
    data.mapInfo.width = w;
    data.mapInfo.height = h;
    data.AllocateLayers();
    return data;
  }

  Game_TileSet& TileSet() { return globals_->GameMap.tileSets[0]; }

  uint32_t Pixel(int x, int y) const { return Gfx_GetPixel(kGfxBackScreen, x, y); }

  Game_Globals& g() { return *globals_; }

  ScopedGlobals globals_;
  std::filesystem::path folder_;
};
