#include "map/map_tile_fill.h"

#include <algorithm>
#include <vector>

#include "map/game_map.h"

namespace {

constexpr int32_t kAutotileUnit = 100000;

// Neighbour bits of the 256-entry code table: one per neighbour, in reading order, the
// centre left out.
enum : uint32_t {
  kTopLeft = 1u << 0,
  kTop = 1u << 1,
  kTopRight = 1u << 2,
  kLeft = 1u << 3,
  kRight = 1u << 4,
  kBottomLeft = 1u << 5,
  kBottom = 1u << 6,
  kBottomRight = 1u << 7,
};

// One quarter's digit from its vertical side, its horizontal side and the diagonal between.
constexpr int32_t QuarterDigit(bool vertical, bool horizontal, bool diagonal) {
  if (vertical && horizontal) return diagonal ? 4 : 3;
  if (vertical) return 1;
  if (horizontal) return 2;
  return 0;
}

constexpr int32_t CodeOfBits(uint32_t bits) {
  const auto has = [bits](uint32_t bit) { return (bits & bit) != 0; };
  return QuarterDigit(has(kTop), has(kLeft), has(kTopLeft)) * 1000 +
         QuarterDigit(has(kTop), has(kRight), has(kTopRight)) * 100 +
         QuarterDigit(has(kBottom), has(kLeft), has(kBottomLeft)) * 10 +
         QuarterDigit(has(kBottom), has(kRight), has(kBottomRight));
}

struct CodeTable {
  std::array<int16_t, 256> codes{};
  constexpr CodeTable() {
    for (uint32_t bits = 0; bits < 256; ++bits)
      codes[bits] = static_cast<int16_t>(CodeOfBits(bits));
  }
};
constexpr CodeTable kCodes;

// The connection code of cell (x, y) for autotile group k (values k * 100000 ..
// k * 100000 + 99999).
int32_t CodeAt(const std::vector<int32_t>& cells, int32_t width, int32_t height, int32_t x,
               int32_t y, int32_t k) {
  static constexpr int32_t kOffsets[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                             {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
  uint32_t bits = 0;
  for (uint32_t i = 0; i < 8; ++i) {
    const int32_t nx = x + kOffsets[i][0];
    const int32_t ny = y + kOffsets[i][1];
    bool same = true;  // off the map
    if (nx >= 0 && ny >= 0 && nx < width && ny < height) {
      const int32_t v =
          cells[static_cast<size_t>(nx) * static_cast<size_t>(height) + static_cast<size_t>(ny)];
      same = v / kAutotileUnit == k;
    }
    if (same) bits |= 1u << i;
  }
  return kCodes.codes[bits];
}

}  // namespace

int32_t AutotileConnectionCode(const std::array<bool, 9>& same) {
  static constexpr uint32_t kBitOf[9] = {kTopLeft, kTop,        kTopRight, kLeft,       0,
                                         kRight,   kBottomLeft, kBottom,   kBottomRight};
  uint32_t bits = 0;
  for (size_t i = 0; i < 9; ++i) {
    if (same[i]) bits |= kBitOf[i];
  }
  return kCodes.codes[bits];
}

void FillMapTiles(Game_Map& map, int32_t layer, Game_TileRect rect, int32_t value) {
  const int32_t width = map.GetWidth();
  const int32_t height = map.GetHeight();
  if (layer < 0 || layer > 2 || rect.x < 0 || rect.y < 0 || rect.x >= width || rect.y >= height) {
    return;
  }
  std::vector<int32_t>& cells = map.mapData.layers[static_cast<size_t>(layer)];
  if (cells.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) return;
  const int32_t x0 = rect.x;
  const int32_t y0 = rect.y;
  const int32_t x1 = static_cast<int32_t>(std::min<int64_t>(int64_t{x0} + rect.width, width));
  const int32_t y1 = static_cast<int32_t>(std::min<int64_t>(int64_t{y0} + rect.height, height));
  if (x1 <= x0 || y1 <= y0) return;
  for (int32_t x = x0; x < x1; ++x) {
    const size_t column = static_cast<size_t>(x) * static_cast<size_t>(height);
    std::fill(cells.begin() + static_cast<std::ptrdiff_t>(column + static_cast<size_t>(y0)),
              cells.begin() + static_cast<std::ptrdiff_t>(column + static_cast<size_t>(y1)), value);
  }

  // The rectangle grown by one cell, cut to the map; cells strictly inside the rectangle
  // have only filled neighbours and keep what the fill gave them.
  const int32_t gx0 = std::max(x0 - 1, 0);
  const int32_t gy0 = std::max(y0 - 1, 0);
  const int32_t gx1 = std::min(x1 + 1, width);
  const int32_t gy1 = std::min(y1 + 1, height);
  const auto inside = [&](int32_t x, int32_t y) {
    return x > x0 && x < x1 - 1 && y > y0 && y < y1 - 1;
  };
  const auto reconnect = [&](int32_t x, int32_t y) {
    int32_t& v =
        cells[static_cast<size_t>(x) * static_cast<size_t>(height) + static_cast<size_t>(y)];
    const int32_t k = v / kAutotileUnit;
    if (k < 2) return;
    v = k * kAutotileUnit + CodeAt(cells, width, height, x, y, k);
  };
  for (int32_t x = gx0; x < gx1; ++x) {
    // Inside the rectangle only the first and last rows of each column need a look.
    for (int32_t y = gy0; y < gy1; ++y) {
      if (inside(x, y)) {
        y = y1 - 2;  // jump to the last row of the rectangle's inner part
        continue;
      }
      reconnect(x, y);
    }
  }
}
