// The sampler of transformed draws (platform-internal, seen by the tests): draws with nearest
// sampling read the graphic through their own sampler; with the switch set they composite
// through pixman, as bilinear draws do, which is the reference the own sampler must match.
#pragma once

namespace gfx {

bool& SampleThroughPixman();

}  // namespace gfx
