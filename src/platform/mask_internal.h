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
};

// The plane while masking is on and the plane exists; null otherwise (the one test every
// span writer makes before its loop).
const Plane* ActivePlane();

// Deletes the plane and switches masking off; the screen mode changed.
void ResetForScreenMode();

}  // namespace mask
