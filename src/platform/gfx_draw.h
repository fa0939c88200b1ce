// Drawing graphics onto the draw target with the current draw state: plain, part, stretched,
// rotated, four-corner and tiled. Every call returns 0, or -1 when the graphic is missing.
// Coordinates are target pixels; geometry and sampling rules: gfx.h. `transparent` 1 uses the
// graphic's alpha, 0 draws it as opaque.
#pragma once

#include <cstdint>

int Gfx_Draw(int x, int y, int32_t graph, int transparent);
// The source rectangle (srcX, srcY, w, h) of `graph` at (x, y); the flags mirror it.
int Gfx_DrawRect(int x, int y, int srcX, int srcY, int width, int height, int32_t graph,
                 int transparent, int reverseX = 0, int reverseY = 0);
// The graphic stretched onto (x1, y1)-(x2, y2); x2 < x1 or y2 < y1 mirror it.
int Gfx_DrawStretched(int x1, int y1, int x2, int y2, int32_t graph, int transparent);
int Gfx_DrawStretchedF(double x1, double y1, double x2, double y2, int32_t graph, int transparent);
// The graphic's point (cx, cy) placed at (x, y), scaled by (xScale, yScale) and turned by
// `angle` radians (clockwise on screen: x' = x cos a - y sin a, y' = x sin a + y cos a).
int Gfx_DrawRotatedXY(double x, double y, double cx, double cy, double xScale, double yScale,
                      double angle, int32_t graph, int transparent, int reverseX = 0,
                      int reverseY = 0);
int Gfx_DrawRotatedXYFast(double x, double y, double cx, double cy, double xScale, double yScale,
                          double angle, int32_t graph, int transparent, int reverseX = 0,
                          int reverseY = 0);
// About the graphic's centre (w / 2, h / 2), one scale.
int Gfx_DrawRotatedF(double x, double y, double scale, double angle, int32_t graph, int transparent,
                     int reverseX = 0, int reverseY = 0);
// The graphic's corners top-left, top-right, bottom-right, bottom-left onto these points.
int Gfx_DrawQuadF(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                  double y4, int32_t graph, int transparent);
// Fills (x1, y1)-(x2, y2) with the graphic repeated at `scale`, its tile grid moved right and
// down by (offsetX, offsetY) graphic pixels and the pattern turned by `angle` radians about
// the rectangle's centre (the rectangle itself stays upright):
//   u = (R(-angle) (p - centre) + centre - (x1, y1)) / scale - offset, taken modulo the size.
int Gfx_DrawTiled(double x1, double y1, double x2, double y2, double offsetX, double offsetY,
                  double scale, double angle, int32_t graph, int transparent);

// For other platform families (glyphs, masks): draws `colour` (premultiplied ARGB) through an
// 8-bit coverage bitmap at (x, y) of the draw target with the current blend and brightness.
void Gfx_DrawCoverage(int x, int y, const uint8_t* coverage, int width, int height, int pitch,
                      uint32_t colour);
