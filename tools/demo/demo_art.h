// The demo game's art, drawn by code: the same pixels on every build (no randomness).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A canvas of premultiplied ARGB pixels.
struct Demo_Canvas {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> px;
  Demo_Canvas(int w, int h) : width(w), height(h), px(static_cast<size_t>(w) * h, 0) {}
  void Set(int x, int y, uint32_t c) {
    if (x >= 0 && y >= 0 && x < width && y < height) px[static_cast<size_t>(y) * width + x] = c;
  }
  void Fill(int x0, int y0, int w, int h, uint32_t c);
  void Disc(int cx, int cy, int r, uint32_t c);
  bool Save(const std::string& path) const;
};

// Writes each image under the data folder `data`, making its folders; false, with `error`
// naming the file, at the first that cannot be written.
bool WriteDemoImages(std::string_view data,
                     std::span<const std::pair<const char*, Demo_Canvas>> images,
                     std::string& error);

constexpr uint32_t DemoRgb(uint32_t r, uint32_t g, uint32_t b) {
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}
// A straight colour of alpha a, premultiplied.
constexpr uint32_t DemoRgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  return (a << 24) | ((r * a / 255) << 16) | ((g * a / 255) << 8) | (b * a / 255);
}

// The colours of one character sheet.
struct Demo_Look {
  uint32_t hair;
  uint32_t clothes;
  uint32_t clothesShade;
  bool robe = false;  // a long robe over the legs
  bool hat = false;   // a wide straw hat
};

// Base tiles, 8 a row (Demo_Chip order).
Demo_Canvas DrawDemoTiles();
// The water autotile: two animation frames side by side, five patterns stacked.
Demo_Canvas DrawDemoWater();
// A walking sheet of 6 x 4 cells: three patterns (left foot, standing, right foot) in rows
// facing down, left, right and up; the right half holds the diagonal rows.
Demo_Canvas DrawDemoCharacter(const Demo_Look& look);
// The base chip under every character: a soft shadow at the feet of each cell of a sheet
// laid out like the character sheets.
Demo_Canvas DrawDemoShadow();
// The choice window's nine-cell skin (3 x 3 cells of 16 pixels): a dark translucent panel
// with a light rim.
Demo_Canvas DrawDemoWindowSkin();
// The choice cursor: nine cells of 16 pixels, one frame: a light bar.
Demo_Canvas DrawDemoChoiceCursor();
// The message's waiting cursor: kDemoMessageCursorFrames frames of a small arrow stacked.
inline constexpr int kDemoMessageCursorFrames = 2;
Demo_Canvas DrawDemoMessageCursor();
