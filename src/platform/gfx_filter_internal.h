// The two filters that run over the whole screen on every drawn frame while screen effects
// are on. Each has a plain loop and an eight-pixel AVX2 loop that give the same integers; the
// wide one is chosen at run time. Maths: gfx.h.
#pragma once

#include "platform/gfx_internal.h"

namespace gfx {

// Hue-saturation-brightness on every pixel of the view (gfx_filter_hsb.cpp).
void HsbFilter(const Span2D& v, int mode, int hue, int saturation, int brightness);

// The Gaussian of `width` and `strength` (sigma x 100) over the view (gfx_filter_gauss.cpp).
void GaussFilter(const Span2D& v, int width, int strength);

}  // namespace gfx
