// Golden images: a region of the headless back screen compared pixel for pixel with a PNG
// committed under tests/<folder>/golden/<name>.png. With PLAYER_UPDATE_GOLDEN=1 in the
// environment the golden is written instead (look at every rewritten image before committing
// it). On a mismatch the drawn image goes to <build folder>/golden_actual/<name>.png.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gfx.h"

inline void ExpectGoldenImage(const std::string& folder, const std::string& name, int width,
                              int height) {
  namespace fs = std::filesystem;
  std::vector<uint32_t> actual;
  actual.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) actual.push_back(Gfx_GetPixel(kGfxBackScreen, x, y));
  }
  const fs::path golden =
      fs::path(PLAYER_SOURCE_DIR) / "tests" / folder / "golden" / (name + ".png");
  const char* update = std::getenv("PLAYER_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    fs::create_directories(golden.parent_path());
    ASSERT_TRUE(Gfx_WritePng(golden.string(), actual.data(), width, height, width));
    return;
  }
  std::ifstream in(golden, std::ios::binary);
  ASSERT_TRUE(in) << "no golden " << golden.string();
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  Gfx_Image expected;
  std::string error;
  ASSERT_TRUE(Gfx_DecodeImage(bytes.data(), bytes.size(), expected, error)) << error;
  int differing = 0;
  int firstX = -1, firstY = -1;
  uint32_t want = 0, got = 0;
  if (expected.width == width && expected.height == height) {
    for (size_t i = 0; i < actual.size(); ++i) {
      if (expected.argb[i] == actual[i]) continue;
      if (differing++ == 0) {
        firstX = static_cast<int>(i % static_cast<size_t>(width));
        firstY = static_cast<int>(i / static_cast<size_t>(width));
        want = expected.argb[i];
        got = actual[i];
      }
    }
  } else {
    differing = width * height;
  }
  if (differing == 0) return;
  const fs::path out = fs::path(PLAYER_BINARY_DIR) / "golden_actual";
  std::error_code ec;
  fs::create_directories(out, ec);
  Gfx_WritePng((out / (name + ".png")).string(), actual.data(), width, height, width);
  ADD_FAILURE() << name << ": " << differing << " pixels differ from the golden " << expected.width
                << "x" << expected.height << " (drawn " << width << "x" << height << "); first at ("
                << firstX << ", " << firstY << ") golden " << std::hex << want << " drawn " << got
                << std::dec << "; drawn image in " << (out / (name + ".png")).string();
}
