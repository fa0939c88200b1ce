/*
 * Decodes the archive LZ stream into a buffer sized to the header's decoded size. The header is
 * checked first. Body bytes are literals unless they equal the escape byte, which starts either a
 * literal escape or a match copied from output already written. Every read and copy is
 * bounds-checked, and any breach returns -1.
 */
#include "data/archive_lz.h"

#include <cstring>

#include "data/archive_format.h"

namespace {

// The most a body byte can stand for: a match of 8195 bytes takes at least 4 bytes
// (escape, code, extension, one distance byte).
constexpr uint64_t kMaxExpansion = 2049;

}  // namespace

int64_t ArchiveLzDecodedSize(std::span<const uint8_t> stream) {
  if (stream.size() < kArchiveLzHeaderSize) return -1;
  uint32_t decoded = ArchiveLoad32(stream.data());
  uint32_t streamSize = ArchiveLoad32(stream.data() + 4);
  if (streamSize < kArchiveLzHeaderSize || streamSize > stream.size()) return -1;
  uint64_t body = streamSize - kArchiveLzHeaderSize;
  // The body size is 64-bit, so the product cannot overflow. For example, a 4-byte body allows at
  // most 8196 decoded bytes.
  if (decoded > body * kMaxExpansion) return -1;
  return decoded;
}

int64_t DecodeArchiveLz(std::span<const uint8_t> stream, std::span<uint8_t> out) {
  int64_t decoded = ArchiveLzDecodedSize(stream);
  if (decoded < 0 || static_cast<uint64_t>(decoded) != out.size()) return -1;
  const uint8_t* in = stream.data() + kArchiveLzHeaderSize;
  const uint8_t* end = stream.data() + ArchiveLoad32(stream.data() + 4);
  const uint8_t escape = stream[8];
  uint8_t* dst = out.data();
  size_t produced = 0;
  const size_t total = out.size();
  while (in < end && produced < total) {
    uint8_t b = *in++;
    if (b != escape) {
      dst[produced++] = b;
      continue;
    }
    if (in == end) return -1;
    uint8_t c = *in++;
    if (c == escape) {
      dst[produced++] = escape;
      continue;
    }
    // Codes above the escape shift down by one, so codes fill 0..254. With escape 0x40, c = 0x41
    // gives code 0x40.
    uint32_t code = c > escape ? c - 1u : c;
    uint32_t distanceBytes = (code & 3) + 1;
    if (distanceBytes == 4) return -1;
    // Bits 3-7 are the low length bits, and an extension byte supplies bits 5-12, so the longest
    // match is 31 + 8160 + 4 = 8195.
    uint32_t length = code >> 3;
    if (code & 4) {
      if (in == end) return -1;
      length |= uint32_t{*in++} << 5;
    }
    length += 4;
    if (static_cast<size_t>(end - in) < distanceBytes) return -1;
    uint32_t distance = in[0];
    if (distanceBytes > 1) distance |= uint32_t{in[1]} << 8;
    if (distanceBytes > 2) distance |= uint32_t{in[2]} << 16;
    in += distanceBytes;
    // The distance is stored minus one, so a single distance byte of 0 repeats the previous byte.
    distance += 1;
    if (distance > produced || length > total - produced) return -1;
    // Overlapping copies repeat the last `distance` bytes: copying from a fixed source in
    // blocks that double keeps each block disjoint from its destination.
    uint8_t* to = dst + produced;
    const uint8_t* from = to - distance;
    if (distance >= length) {
      std::memcpy(to, from, length);
    } else {
      size_t done = 0;
      size_t block = distance;
      // For example, distance 2 and length 7 copy blocks of 2, 4 and then 1 byte.
      while (done < length) {
        size_t n = block < length - done ? block : length - done;
        std::memcpy(to + done, from, n);
        done += n;
        block = done + distance;
      }
    }
    produced += length;
  }
  if (produced != total) return -1;
  return decoded;
}
