// Scan conversion by pixel centres (platform-internal): the spans of a polygon whose pixel
// centres lie inside it, even-odd, left and top edges inclusive, right and bottom exclusive.
#pragma once

#include <algorithm>
#include <cmath>

namespace gfx {

// Calls span(y, x0, x1) for each covered run x0 <= x < x1 of row y inside [0, w) x [0, h).
template <typename F>
void ForEachSpan(const double* px, const double* py, int n, int w, int h, F&& span) {
  if (n < 3 || w <= 0 || h <= 0) return;
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(px[i]) || !std::isfinite(py[i])) return;
  }
  double minY = py[0], maxY = py[0];
  for (int i = 1; i < n; ++i) {
    minY = std::min(minY, py[i]);
    maxY = std::max(maxY, py[i]);
  }
  if (!(minY < maxY)) return;  // also refuses NaN
  // Rows whose centre y + 0.5 lies in [minY, maxY).
  double firstRow = std::ceil(minY - 0.5), endRow = std::ceil(maxY - 0.5);
  // Both within [0, h]: a polygon wholly above or below the target leaves no row, however
  // far off it lies.
  int y0 = static_cast<int>(std::clamp(firstRow, 0.0, static_cast<double>(h)));
  int y1 = static_cast<int>(std::clamp(endRow, 0.0, static_cast<double>(h)));
  double xs[16];
  for (int y = y0; y < y1; ++y) {
    double yc = y + 0.5;
    int count = 0;
    for (int i = 0; i < n && count < 16; ++i) {
      double ax = px[i], ay = py[i], bx = px[(i + 1) % n], by = py[(i + 1) % n];
      if (ay == by) continue;
      double lo = std::min(ay, by), hi = std::max(ay, by);
      if (yc < lo || yc >= hi) continue;
      xs[count++] = ax + (yc - ay) * (bx - ax) / (by - ay);
    }
    std::sort(xs, xs + count);
    for (int i = 0; i + 1 < count; i += 2) {
      double a = std::ceil(xs[i] - 0.5), b = std::ceil(xs[i + 1] - 0.5);
      int x0 = static_cast<int>(std::clamp(a, 0.0, static_cast<double>(w)));
      int x1 = static_cast<int>(std::clamp(b, 0.0, static_cast<double>(w)));
      if (x0 < x1) span(y, x0, x1);
    }
  }
}

}  // namespace gfx
