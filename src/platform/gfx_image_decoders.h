// The format decoders behind Gfx_DecodeImage (platform-internal). Each fills `out` with
// premultiplied ARGB or returns false with a reason; none allocates by a size that has not
// passed CheckImageSize.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx_image_io.h"

namespace gfx {

bool CheckImageSize(int64_t width, int64_t height, std::string& error);
// Straight-alpha ARGB to premultiplied, in place: Pc = div255(c * a).
void Premultiply(std::vector<uint32_t>& argb);

bool DecodeJpeg(const uint8_t* data, size_t size, Gfx_Image& out, std::string& error);
bool DecodeTiff(const uint8_t* data, size_t size, Gfx_Image& out, std::string& error);
bool DecodeBmp(const uint8_t* data, size_t size, Gfx_Image& out, std::string& error);

}  // namespace gfx
