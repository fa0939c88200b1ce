// Image filters applied in place and drawing through a rule graphic. Maths: gfx.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr int kGfxFilterGauss = 1;
constexpr int kGfxFilterHsb = 5;
constexpr int kGfxFilterInvert = 6;
constexpr int kGfxFilterLevels = 7;

// Gauss (width 8/16/32, strength x 100); Hsb (hue mode, hue, saturation, brightness); Invert;
// Levels (in low, in high, gamma x 100, out low, out high). 0, or -1 for no graphic or an
// unknown filter.
int Gfx_ApplyFilter(int32_t graph, int type, int a = 0, int b = 0, int c = 0, int d = 0, int e = 0);

// Loads an image file as a rule graphic (grey levels); -1 when it cannot be read.
int32_t Gfx_LoadRuleGraph(std::string_view path);
// The same from image bytes: each pixel becomes its opaque grey level (0.299 R + 0.587 G +
// 0.114 B of the premultiplied colour, rounded). -1 with the reason in `error`.
int32_t Gfx_CreateRuleGraphFromMem(const uint8_t* data, size_t size, std::string& error);
// Draws `graph` at (x, y) with the current blend state, each pixel's coverage from the rule's
// grey level, the border (0..255) and the border range (1..255).
int Gfx_DrawThroughRule(int x, int y, int32_t graph, int32_t rule, int border, int range);
