// The common CRC-32: reflected polynomial 0xEDB88320, initial value all ones, final value
// inverted. Archive keys are built from it, so its values are part of the archive format.
#pragma once

#include <cstdint>
#include <span>

uint32_t ComputeCrc32(std::span<const uint8_t> bytes);
