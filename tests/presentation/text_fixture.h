// Shared set-up of the text tests: fresh globals, a 640x480 back screen, and the font cache
// set to fonts the install script installs (DejaVu Sans for Latin, IPA Gothic for Japanese).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game_globals.h"
#include "platform/gfx.h"
#include "presentation/game_text.h"

namespace texttest {

inline constexpr const char* kLatin = "DejaVu Sans";
inline constexpr const char* kJapanese = "IPAGothic";

// A token: 0x01, length, code, argument bytes.
std::string Token(int code, const std::string& args = {});
// `digits` base-64 digits (+14) of value, most significant first.
std::string Digits(int value, int digits);

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Pixels of the back screen that differ from black.
  static int InkCount(int x1 = 0, int y1 = 0, int x2 = 640, int y2 = 480);
  // Adds `rows` colours to system-database type 12.
  static void SetColours(const std::vector<std::array<int, 3>>& rows);

  ScopedGlobals globals_;
};

}  // namespace texttest
