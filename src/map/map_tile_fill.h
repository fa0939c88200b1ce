// Filling a rectangle of one tile layer and joining the autotiles around it again.
//
// An autotile cell holds (z + 1) * 100000 plus four connection digits, one per quarter of the
// cell (thousands top-left, hundreds top-right, tens bottom-left, units bottom-right), each
// 0..4: 0 neither side neighbour is the same autotile, 1 only the vertical one, 2 only the
// horizontal one, 3 both without the diagonal between them, 4 both and the diagonal.
#pragma once

#include <array>
#include <cstdint>

class Game_Map;

// The four connection digits of a cell from the nine flags of its 3 x 3 neighbourhood, in
// rows (top-left, top, top-right, left, centre, right, bottom-left, bottom, bottom-right);
// a set flag is a neighbour of the same autotile. The centre is not looked at.
int32_t AutotileConnectionCode(const std::array<bool, 9>& same);

struct Game_TileRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// Writes `value` into every cell of `rect` on `layer` (0..2) of the map, the rectangle cut to
// the map's edge; then every autotile cell (other than the empty one) on the rectangle's
// border and in the ring of cells around it takes its connection code from its eight
// neighbours, a neighbour off the map counting as the same autotile. Nothing happens for a
// layer outside 0..2 or a corner off the map.
void FillMapTiles(Game_Map& map, int32_t layer, Game_TileRect rect, int32_t value);
