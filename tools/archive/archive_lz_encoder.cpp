/*
 * Produces an LZ stream: a header with the original size, the stream size and the escape byte,
 * then literals and matches that start with the escape. The escape is the least frequent byte
 * value, and on ties the lowest such value. A literal equal to the escape is written twice, and
 * the code byte after a match's escape skips the escape value, so the two never clash. Matches
 * come greedily from a hash table with one slot per bucket and no chains.
 */
#include <algorithm>
#include <array>
#include <cstring>

#include "archive/archive_encoders.h"
#include "data/archive_lz.h"

namespace {

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void PutLiteral(std::vector<uint8_t>& out, uint8_t b, uint8_t escape) {
  out.push_back(b);
  if (b == escape) out.push_back(escape);
}

// Length 10 at distance 300: d 299 needs 2 bytes and l is 6, so the code is 49 (6 << 3 | 1). It is
// written as 50 when the escape is 49 or less, followed by 0x2B 0x01. Lengths of 36 or more set
// bit 2 and add l >> 5 as an extra byte.
void PutMatch(std::vector<uint8_t>& out, uint32_t length, uint32_t distance, uint8_t escape) {
  uint32_t d = distance - 1;
  uint32_t distanceBytes = d < 0x100 ? 1 : d < 0x10000 ? 2 : 3;
  uint32_t l = length - 4;
  uint32_t code = (l & 31) << 3 | (l >= 32 ? 4u : 0u) | (distanceBytes - 1);
  out.push_back(escape);
  out.push_back(static_cast<uint8_t>(code < escape ? code : code + 1));
  if (l >= 32) out.push_back(static_cast<uint8_t>(l >> 5));
  for (uint32_t i = 0; i < distanceBytes; ++i) out.push_back(static_cast<uint8_t>(d >> (8 * i)));
}

// The top 15 bits of the product index the 32768-slot head table.
uint32_t Hash4(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return (v * 2654435761u) >> 17;
}

}  // namespace

std::vector<uint8_t> EncodeArchiveLz(std::span<const uint8_t> data, bool matches) {
  std::array<size_t, 256> counts{};
  for (uint8_t b : data) ++counts[b];
  auto escape =
      static_cast<uint8_t>(std::min_element(counts.begin(), counts.end()) - counts.begin());
  std::vector<uint8_t> out(kArchiveLzHeaderSize);
  out.reserve(data.size() + data.size() / 8 + 16);
  out[8] = escape;
  const size_t n = data.size();
  std::vector<int64_t> head(matches ? size_t{1} << 15 : 0, -1);
  size_t i = 0;
  while (i < n) {
    uint32_t bestLength = 0, bestDistance = 0;
    if (matches && i + 4 <= n) {
      uint32_t h = Hash4(&data[i]);
      int64_t candidate = head[h];
      head[h] = static_cast<int64_t>(i);
      // Bytes are compared directly, so a hash collision only costs the scan and is rejected when
      // fewer than 4 bytes match.
      if (candidate >= 0 && i - candidate <= kArchiveLzMaxDistance) {
        size_t limit = std::min<size_t>(n - i, kArchiveLzMaxLength);
        size_t len = 0;
        while (len < limit && data[candidate + len] == data[i + len]) ++len;
        if (len >= 4) {
          bestLength = static_cast<uint32_t>(len);
          bestDistance = static_cast<uint32_t>(i - candidate);
        }
      }
    }
    if (bestLength == 0) {
      PutLiteral(out, data[i], escape);
      ++i;
      continue;
    }
    PutMatch(out, bestLength, bestDistance, escape);
    // Index a few positions inside the match so later repeats find it.
    size_t end = i + bestLength;
    for (size_t j = i + 1; j < end && j + 4 <= n; j += (bestLength > 64 ? 16 : 1)) {
      head[Hash4(&data[j])] = static_cast<int64_t>(j);
    }
    i = end;
  }
  Put32(out, 0, static_cast<uint32_t>(n));
  Put32(out, 4, static_cast<uint32_t>(out.size()));
  return out;
}
