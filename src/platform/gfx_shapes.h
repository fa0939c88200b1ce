// Boxes, lines, ovals and triangles in one colour (Gfx_MakeColor) on the draw target, with the
// current blend mode and brightness. Fill rules: gfx.h. Every call returns 0.
#pragma once

#include <cstdint>

int Gfx_DrawBox(int x1, int y1, int x2, int y2, uint32_t colour, int fill);
int Gfx_DrawLine(int x1, int y1, int x2, int y2, uint32_t colour, int thickness = 1);
int Gfx_DrawOval(int cx, int cy, int rx, int ry, uint32_t colour, int fill, int thickness = 1);
int Gfx_DrawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, uint32_t colour, int fill);
