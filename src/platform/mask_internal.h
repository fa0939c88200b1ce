// What the graphics family reads of the mask family: the plane that drawing is tested
// against, only while masking is switched on.
#pragma once

#include <cstdint>
#include <vector>

namespace mask {

struct Plane {
  std::vector<uint8_t> bits;  // width x height, row by row: 1 keeps drawing out
  int width = 0;
  int height = 0;
  // Each row cut into at most 64 blocks of 1 << blockShift pixels: bit b of a row's word is
  // set when block b may hold a 1. An AND stamp never clears a bit, so a bit may be set
  // over 0s only: a span over clear blocks draws without reading the row, others read it.
  int blockShift = 0;
  std::vector<uint64_t> rowBlocks;

  // Every row clear, or every row full.
  void ResetBlocks(bool full) {
    blockShift = 0;
    while (((int64_t{width} + (int64_t{1} << blockShift) - 1) >> blockShift) > 64) ++blockShift;
    const int64_t count = (int64_t{width} + (int64_t{1} << blockShift) - 1) >> blockShift;
    const uint64_t every = count >= 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1;
    rowBlocks.assign(static_cast<size_t>(height), full ? every : 0);
  }
  // The blocks under the pixels [first, end) of a row, first < end <= width.
  uint64_t BlocksOf(int64_t first, int64_t end) const {
    const int64_t lo = first >> blockShift, hi = (end - 1) >> blockShift;
    return (~uint64_t{0} << lo) & (~uint64_t{0} >> (63 - hi));
  }
};

// The plane while masking is on and the plane exists; null otherwise (the one test every
// span writer makes before its loop).
const Plane* ActivePlane();

// Deletes the plane and switches masking off; the screen mode changed.
void ResetForScreenMode();

}  // namespace mask
