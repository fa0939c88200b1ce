// Shared set-up of the picture tests: fresh globals, a temporary game folder whose Data
// folder holds the images a test writes, the headless device with the confirm key held (so
// an error box returns at once and leaves its lines in GameScreen.lastErrorText), run state
// 1 and a back screen of the size the test asks for.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "game_globals.h"
#include "platform/file.h"
#include "platform/gfx.h"
#include "platform/headless.h"
#include "platform/sys.h"
#include "presentation/game_picture_list.h"
#include "presentation/picture_images.h"
#include "shell/shell_links.h"

namespace picturetest {

inline constexpr uint32_t kRed = 0xFFFF0000u;
inline constexpr uint32_t kGreen = 0xFF00FF00u;
inline constexpr uint32_t kBlue = 0xFF0000FFu;
inline constexpr uint32_t kWhite = 0xFFFFFFFFu;
inline constexpr uint32_t kBlack = 0xFF000000u;

class PictureTest : public ::testing::Test {
 protected:
  explicit PictureTest(int screenWidth = 640, int screenHeight = 480);
  ~PictureTest() override;

  // Writes Data/<name> as a PNG of w x h pixels (premultiplied ARGB, row by row; a single
  // pixel fills the whole image).
  void WriteImage(const std::string& name, int w, int h, const std::vector<uint32_t>& argb);
  // The picture of `number` in PictureList (fails the test when there is none).
  Game_Picture& Picture(int32_t number);
  // Shows `name` on picture `number` at once with the given arguments.
  Game_Picture& ShowImage(int32_t number, const std::string& name, Game_PictureShowArgs a = {});
  // The lines of the last error box ("" when none came since the last call).
  std::string TakeError();
  // One frame of the pictures: the list update.
  void Update(int frames = 1);
  static uint32_t Pixel(int x, int y) { return Gfx_GetPixel(kGfxBackScreen, x, y); }
  void ClearScreen();

  ScopedGlobals globals_;
  ScopedShellLinks links_;
  std::filesystem::path folder_;
};

// Picture show arguments: an image at (x, y), opacity 255, at once.
Game_PictureShowArgs At(int x, int y);

}  // namespace picturetest
