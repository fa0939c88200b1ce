// Boxes, lines, ovals and triangles: integer rasterisers feeding the blend spans of the
// current draw state with one colour.
#include "platform/gfx_shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/gfx_internal.h"
#include "platform/gfx_polygon.h"

namespace gfx {
namespace {

struct Painter {
  Span2D v;
  Blend b;
  uint32_t colour;
  // Clipped run x0 <= x < x1 of row y.
  void Run(int y, int x0, int x1) const {
    if (y < 0 || y >= v.h) return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, v.w);
    if (x0 < x1) BlendSolid(v.Row(y) + x0, colour, nullptr, x1 - x0, b);
  }
  void Dot(int x, int y) const { Run(y, x, x + 1); }
};

Painter MakePainter(uint32_t colour) {
  return Painter{Target().View(), Blend::FromState(true), colour};
}

// Bresenham from (x1, y1) towards (x2, y2), the end pixel excluded.
void ThinLine(const Painter& p, int x1, int y1, int x2, int y2) {
  int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  int x = x1, y = y1;
  while (x != x2 || y != y2) {
    p.Dot(x, y);
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

// A thin line by Bresenham, or a thick one (or one reaching far outside, where Bresenham
// would walk billions of pixels) as the rectangle around the segment between the centres.
void Line(const Painter& p, int x1, int y1, int x2, int y2, int thickness) {
  auto near = [&](int x, int y) {
    return x > -65536 && y > -65536 && x < p.v.w + 65536 && y < p.v.h + 65536;
  };
  if (thickness <= 1 && near(x1, y1) && near(x2, y2)) {
    ThinLine(p, x1, y1, x2, y2);
    return;
  }
  double dx = double(x2) - x1, dy = double(y2) - y1, len = std::hypot(dx, dy);
  if (len == 0) return;
  double t = std::max(thickness, 1);
  double nx = -dy / len * t / 2, ny = dx / len * t / 2;
  double ax = x1 + 0.5, ay = y1 + 0.5, bx = x2 + 0.5, by = y2 + 0.5;
  double px[4] = {ax + nx, bx + nx, bx - nx, ax - nx};
  double py[4] = {ay + ny, by + ny, by - ny, ay - ny};
  ForEachSpan(px, py, 4, p.v.w, p.v.h, [&](int y, int a, int b) { p.Run(y, a, b); });
}

// Half-width of row dy of the filled oval: the largest k with k^2 ry^2 <= rx^2 (ry^2 - dy^2);
// -1 when the row is outside.
int64_t OvalHalfWidth(int64_t rx, int64_t ry, int64_t dy) {
  if (dy < -ry || dy > ry) return -1;
  if (ry == 0) return rx;
  int64_t limit = rx * rx * (ry * ry - dy * dy);
  int64_t k = static_cast<int64_t>(std::sqrt(static_cast<double>(limit) / double(ry * ry)));
  while (k > 0 && k * k * ry * ry > limit) --k;
  while ((k + 1) * (k + 1) * ry * ry <= limit) ++k;
  return k;
}

}  // namespace
}  // namespace gfx

using namespace gfx;

int Gfx_DrawBox(int x1, int y1, int x2, int y2, uint32_t colour, int fill) {
  Painter p = MakePainter(colour);
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (x1 == x2 || y1 == y2) return 0;
  if (fill) {
    for (int y = std::max(y1, 0); y < std::min(y2, p.v.h); ++y) p.Run(y, x1, x2);
    return 0;
  }
  p.Run(y1, x1, x2);
  if (y2 - 1 > y1) p.Run(y2 - 1, x1, x2);
  for (int y = std::max(y1 + 1, 0); y < std::min(y2 - 1, p.v.h); ++y) {
    p.Dot(x1, y);
    if (x2 - 1 > x1) p.Dot(x2 - 1, y);
  }
  return 0;
}

int Gfx_DrawLine(int x1, int y1, int x2, int y2, uint32_t colour, int thickness) {
  Line(MakePainter(colour), x1, y1, x2, y2, thickness);
  return 0;
}

int Gfx_DrawOval(int cx, int cy, int rx, int ry, uint32_t colour, int fill, int thickness) {
  if (rx < 0 || ry < 0) return 0;
  rx = std::min(rx, 32767);  // keeps rx^2 ry^2 within 64 bits
  ry = std::min(ry, 32767);
  Painter p = MakePainter(colour);
  int t = std::max(thickness, 1);
  int64_t yFrom = std::max<int64_t>(-ry, -int64_t{cy}),
          yTo = std::min<int64_t>(ry, int64_t{p.v.h} - cy - 1);
  for (int64_t dy = yFrom; dy <= yTo; ++dy) {
    int row = static_cast<int>(cy + dy);  // inside the target by the bounds above
    int64_t k = OvalHalfWidth(rx, ry, dy);
    if (k < 0) continue;
    auto clip = [&](int64_t x) { return static_cast<int>(std::clamp<int64_t>(x, -1, p.v.w + 1)); };
    int left = clip(cx - k), right = clip(int64_t{cx} + k + 1);  // [left, right)
    if (fill) {
      p.Run(row, left, right);
      continue;
    }
    // Inner run: pixels whose four neighbours at distance t are all inside.
    int64_t up = OvalHalfWidth(rx, ry, dy - t), down = OvalHalfWidth(rx, ry, dy + t);
    int64_t inner = std::min({k - t, up, down});
    if (inner < 0) {
      p.Run(row, left, right);
    } else {
      p.Run(row, left, clip(cx - inner));
      p.Run(row, clip(int64_t{cx} + inner + 1), right);
    }
  }
  return 0;
}

int Gfx_DrawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, uint32_t colour, int fill) {
  Painter p = MakePainter(colour);
  if (!fill) {
    Line(p, x1, y1, x2, y2, 1);
    Line(p, x2, y2, x3, y3, 1);
    Line(p, x3, y3, x1, y1, 1);
    return 0;
  }
  double px[3] = {double(x1), double(x2), double(x3)};
  double py[3] = {double(y1), double(y2), double(y3)};
  ForEachSpan(px, py, 3, p.v.w, p.v.h, [&](int y, int a, int b) { p.Run(y, a, b); });
  return 0;
}
