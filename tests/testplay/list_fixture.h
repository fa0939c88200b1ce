// A list opened straight from a test: fresh globals in test play, a 640 x 480 back screen
// on the headless device with input scripted per message check of pass 1, a text service
// that records what is drawn, and a system database built in code.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game_globals.h"
#include "platform/gfx.h"
#include "platform/gfx_surface.h"
#include "platform/headless.h"
#include "platform/sys.h"
#include "shell/shell_fixture.h"

inline constexpr int kListEnter = 0x1C;
inline constexpr int kListEscape = 0x01;

class ListTest : public ::testing::Test {
 protected:
  ListTest() {
    globals_->TestPlayMode = 1;
    globals_->UiLanguage = 0;
    globals_->GameScreen.runState = 1;
  }
  // Starts the device with `keys` held at message checks of pass 1, and begins pass 1.
  void Start(const std::vector<std::pair<int, std::vector<int>>>& keysAtCheck = {}, int width = 640,
             int height = 480, int passLimit = 0) {
    Headless_Config config;
    for (const auto& [check, keys] : keysAtCheck) config.checkScript[{1, check}].keys = keys;
    config.passLimit = passLimit;
    config.stuckLimit = 3000;
    Headless_Start(config);
    globals_->ScreenWidth = width;
    globals_->ScreenHeight = height;
    Gfx_SetGraphMode(width, height, 32, 60);
    Gfx_SetDrawScreen(kGfxBackScreen);
    Sys_BeginPass();
  }
  // Key `key` held at checks first..last.
  static std::vector<std::pair<int, std::vector<int>>> Held(int first, int last, int key) {
    std::vector<std::pair<int, std::vector<int>>> keys;
    for (int c = first; c <= last; ++c) keys.push_back({c, {key}});
    return keys;
  }
  // Gives the system database `types` types; those listed in `rows` get that many rows
  // named "<prefix><row>".
  void NameTypes(int types, const std::map<int, std::pair<int, std::string>>& rows) {
    Game_Database& db = globals_->SystemDatabase;
    db.typeData.assign(static_cast<size_t>(types), Game_DbTypeData{});
    db.types.assign(static_cast<size_t>(types), Game_DbType{});
    for (int t = 0; t < types; ++t) db.typeData[static_cast<size_t>(t)].rows.clear();
    for (const auto& [type, spec] : rows) {
      const auto& [count, prefix] = spec;
      db.typeData[static_cast<size_t>(type)].rows.assign(static_cast<size_t>(count), {});
      auto& names = db.types[static_cast<size_t>(type)].dataNames;
      names.clear();
      for (int i = 0; i < count; ++i) names.push_back(prefix + std::to_string(i));
    }
  }
  // The texts drawn at x, in order.
  std::vector<const RecordedText*> At(int x) const {
    std::vector<const RecordedText*> found;
    for (const RecordedText& t : text_.drawn) {
      if (t.x == x) found.push_back(&t);
    }
    return found;
  }
  const RecordedText* Find(const std::string& text) const {
    for (const RecordedText& t : text_.drawn) {
      if (t.text == text) return &t;
    }
    return nullptr;
  }

  ScopedGlobals globals_;
  RecordingText text_;
};
