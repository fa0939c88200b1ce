// Shared set-up of the graphics tests: a small back screen, default draw state, and helpers
// to make graphics from pixel lists and to run ImageMagick.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gfx.h"

namespace gfxtest {

class GfxTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A graphic of w x h from premultiplied ARGB pixels, row by row.
  static int32_t Make(int w, int h, const std::vector<uint32_t>& argb);
  // One colour everywhere.
  static int32_t Fill(int w, int h, uint32_t argb);
  // The back screen (or another graphic) as rows of pixels.
  static std::vector<uint32_t> Pixels(int32_t handle = kGfxBackScreen);
  // A temporary folder removed after the test.
  std::filesystem::path Dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

// Runs a shell command; its standard output, or nullopt-like empty with ok = false.
bool Shell(const std::string& command, std::string* output = nullptr);
bool HaveImageMagick();
// Straight RGBA bytes to premultiplied ARGB words with div255 rounding.
std::vector<uint32_t> PremultipliedFromRgba(const std::string& rgba);
std::string Hex(uint32_t v);

}  // namespace gfxtest
