// What the graphics family asks of the movie family (internal to platform/).
#pragma once

#include <cstdint>
#include <string_view>

namespace gfx {
struct Pixels;
}

// Opens a movie file as a graphic of the video's size showing its first frame, paused at 0;
// -1 (the reason on the error stream) when FFmpeg cannot open or decode it.
int32_t MovieInternal_Open(std::string_view path);
// Brings the pixels of a movie graphic to the frame due at the movie's clock.
void MovieInternal_Refresh(gfx::Pixels& pixels);
// The graphic `graph` is being deleted (or all of them): its movie stops and is freed.
void MovieInternal_Forget(int32_t graph);
void MovieInternal_ForgetAll();
