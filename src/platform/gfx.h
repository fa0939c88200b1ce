// The graphics family: software drawing on 32-bit premultiplied ARGB surfaces.
//
// Handles. Graphic handles come from the shared handle counter (platform/handles.h): positive,
// never reused in a run; -1 is failure. A call on 0, -1 or a deleted handle does nothing and
// returns -1. -2 names the back screen (the game's resolution, set by Gfx_SetGraphMode); it is
// no handle and is never counted or deleted. A sub-graphic is a view: it shares its parent's
// pixels, and a reload in place (Gfx_Reload, Gfx_RecreateFromImageMem) is seen by every view.
//
// Pixels. 0xAARRGGBB, premultiplied: every colour channel <= alpha. Below, S is a source
// pixel (Sa, Sc per colour channel), D the target pixel, all 0..255, and
//   div255(x) = (x + 128 + ((x + 128) >> 8)) >> 8      (x / 255 rounded to nearest, exact).
//
// Source preparation, in this order:
//   transparent flag 0:   Sa := 255 (the colour channels are used as stored);
//   blend mode 10 only:   Sc := Sa - Sc (the inverted colour);
//   brightness (r, g, b): Sc := div255(Sc * Bc), Bc the brightness clamped to 0..255
//                         (Gfx_SetBright accepts any int; 255 leaves a channel as it is).
// Blend modes (Gfx_SetBlendMode(mode, p), p clamped to 0..255; another mode is refused):
//   0 none:      A = Sa, C = Sc (p ignored)                    then "over"
//   1 alpha:     A = div255(Sa * p), C = div255(Sc * p)        then "over"
//   10 inverted: as 1, on the inverted colour                  then "over"
//     over:      Dc := C + div255(Dc * (255 - A)),  Da := A + div255(Da * (255 - A))
//   2 add:       C = div255(Sc * p), A = div255(Sa * p);  Dc := min(255, Dc + C),
//                Da := min(255, Da + A)
//   3 subtract:  C = div255(Sc * p);  Dc := max(0, Dc - C);  Da unchanged
//   4 multiply:  M = Sc + 255 - Sa (the source over white);  Dc := div255(Dc * M);
//                Da unchanged; p ignored
//   11 multiply with alpha: M = 255 - div255(p * (Sa - Sc));  Dc := div255(Dc * M);
//                Da unchanged (p = 255 equals mode 4)
// Drawing through a rule graphic or with partial coverage scales S by the coverage k first:
// Sa := div255(Sa * k), Sc := div255(Sc * k).
//
// Geometry. Pixel (x, y) covers [x, x + 1) x [y, y + 1); its centre is (x + 0.5, y + 0.5).
// Transformed drawing (stretch, rotation, quadrilateral, tiles) covers the pixels whose centre
// lies inside the destination polygon, left and top edges inclusive, right and bottom edges
// exclusive (on a row the pixels x with left <= x + 0.5 < right). Each covered centre is
// mapped back into the graphic:
//   nearest:  the source pixel floor(u - 2^-16), floor(v - 2^-16), clamped to the graphic
//             (a centre exactly on a boundary takes the pixel before it);
//   bilinear: the four pixels around (u - 0.5, v - 0.5), clamped to the graphic's edge, with
//             weights in 1/128 steps, truncated: out = floor(sum(w_i * P_i)).
//   Gfx_SetDrawFilter: 1 bilinear, any other value nearest (the default).
// A plain draw (Gfx_Draw, Gfx_DrawRect, or a stretch to the graphic's own size at integer
// corners) copies pixel for pixel.
// Boxes: (x1, y1)-(x2, y2) covers x1 <= x < x2, y1 <= y < y2 (corners in any order); the
// outline is the one-pixel border of that area. Lines: Bresenham from (x1, y1) towards (x2, y2),
// the end pixel excluded; thickness t > 1 fills the rectangle of width t around the segment
// between the two pixels' centres by the centre rule (so is a thin line with an end more than
// 65536 pixels outside the target, which Bresenham would walk for too long). Ovals: row dy (= y -
// cy, |dy| <= ry) covers cx - k .. cx + k with k the largest integer such that k^2 * ry^2 <= rx^2 *
// (ry^2 - dy^2) (k = rx when ry = 0); the outline of thickness t keeps the pixels with one of (x +-
// t, y), (x, y +- t) outside the filled oval. Triangles: the centre rule above; the outline is the
// three lines (each end excluded). Quadrilaterals (Gfx_DrawQuadF) map the graphic's corners to TL,
// TR, BR, BL projectively.
//
// Filters (Gfx_ApplyFilter) work on the graphic's view in place; colour filters act on the
// un-premultiplied colour c = round(Pc * 255 / Pa) and premultiply again (alpha unchanged):
//   1 Gaussian (width w in 8/16/32, strength s): sigma = s / 100 pixels, taps -w/2..w/2,
//     weights exp(-i^2 / (2 sigma^2)) scaled to integers summing to 65536; rows then columns,
//     edges repeated, on all four premultiplied channels, each pass (sum + 32768) >> 16.
//     s <= 0 leaves the graphic as it is; widths past 256 blur as 256.
//   5 hue-saturation-brightness (mode, hue, saturation, brightness): HSL of the colour; mode 0
//     adds hue degrees (-180..180), mode 1 sets the hue (0..360); saturation -255..255 scales S
//     by (255 + sat) / 255 (clamped to 0..1); back to RGB (rounded, halves up: the sums are
//     exact integers); then brightness b > 0: c += (255 - c) * b / 255, b < 0:
//     c = c * (255 + b) / 255 (rounded).
//   6 invert: Pc := Pa - Pc (255 - c in straight colour).
//   7 levels (inLow, inHigh, gamma x 100, outLow, outHigh): t = clamp((c - inLow) /
//     (inHigh - inLow), 0, 1) (inHigh <= inLow: t = c >= inLow), c := round(outLow +
//     t^(100 / gamma) * (outHigh - outLow)).
// Rule graphics (Gfx_LoadRuleGraph) keep the grey level v = (299 R + 587 G + 114 B + 500) /
// 1000 of each pixel. Gfx_DrawThroughRule(border b, range r in 1..255) gives each pixel the
// coverage k = clamp(floor(((v + r) * 255 - b * (255 + r)) / r), 0, 255): b = 0 shows all,
// b = 255 shows nothing, dark rule pixels vanish first. The rule is stretched (nearest) over
// the graphic when their sizes differ.
#pragma once

#include "platform/gfx_draw.h"
#include "platform/gfx_filter.h"
#include "platform/gfx_image_io.h"
#include "platform/gfx_shapes.h"
#include "platform/gfx_state.h"
#include "platform/gfx_surface.h"
