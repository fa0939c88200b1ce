// The sampler of transformed draws (platform-internal, seen by the tests): draws with nearest
// sampling read the graphic through their own sampler, bilinear ones composite through pixman
// in bands of rows. With the switch set, every transformed draw composites through pixman one
// covered run at a time: the reference both must match.
#pragma once

namespace gfx {

bool& SampleThroughPixman();

}  // namespace gfx
