// File images as the decoders read them: the cursor behind their I/O callbacks, and the end of
// an Ogg file's pages, found so that no decoder is handed what follows them.
#include <ogg/ogg.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "platform/snd.h"
#include "platform/snd_source.h"

namespace {

std::atomic<int64_t> gImageBytesRead{0};

constexpr size_t kOggHeaderBytes = 27;  // before the segment table
constexpr size_t kOggMaxHeaderBytes = kOggHeaderBytes + 255;

// Whether a whole, undamaged page starts at `at`; its length in `pageBytes`. `budget` is what
// may still be checksummed, less what this check costs.
bool PageAt(std::span<const uint8_t> bytes, size_t at, size_t& pageBytes, int64_t& budget) {
  const uint8_t* p = bytes.data() + at;
  const size_t room = bytes.size() - at;
  if (room < kOggHeaderBytes || p[4] != 0 || (p[5] & ~0x07) != 0) return false;
  const size_t headerBytes = kOggHeaderBytes + p[26];
  if (room < headerBytes) return false;
  size_t bodyBytes = 0;
  for (size_t i = kOggHeaderBytes; i < headerBytes; ++i) bodyBytes += p[i];
  if (room - headerBytes < bodyBytes) return false;
  budget -= static_cast<int64_t>(headerBytes + bodyBytes);
  if (budget < 0) return false;
  // libogg's checksum, over a copy of the header with its checksum field cleared.
  uint8_t header[kOggMaxHeaderBytes];
  std::memcpy(header, p, headerBytes);
  ogg_page page{header, static_cast<long>(headerBytes), const_cast<uint8_t*>(p + headerBytes),
                static_cast<long>(bodyBytes)};
  ogg_page_checksum_set(&page);
  if (std::memcmp(header + 22, p + 22, 4) != 0) return false;
  pageBytes = headerBytes + bodyBytes;
  return true;
}

}  // namespace

int64_t Snd_ImageBytesRead() {
  return gImageBytesRead.load(std::memory_order_relaxed);
}

size_t Snd_ImageCursor::Read(void* out, size_t count) {
  const auto left = static_cast<size_t>(static_cast<int64_t>(bytes.size()) - position);
  const size_t n = std::min(count, left);
  if (n > 0) std::memcpy(out, bytes.data() + position, n);
  position += static_cast<int64_t>(n);
  gImageBytesRead.fetch_add(static_cast<int64_t>(n), std::memory_order_relaxed);
  return n;
}

bool Snd_ImageCursor::Seek(int64_t offset, int whence) {
  const auto size = static_cast<int64_t>(bytes.size());
  int64_t base = 0;
  if (whence == SEEK_CUR) base = position;
  if (whence == SEEK_END) base = size;
  if (offset > size || offset < -size) return false;
  const int64_t target = base + offset;
  if (target < 0 || target > size) return false;
  position = target;
  return true;
}

size_t Snd_OggEnd(std::span<const uint8_t> bytes) {
  // Pages of damaged or made-up data can claim bodies of up to 64 KiB anywhere: checksumming
  // them is bounded by one pass over the image, and a little more for a short one.
  int64_t budget = static_cast<int64_t>(bytes.size()) + (int64_t{1} << 20);
  size_t end = bytes.size();  // candidates start before it
  while (end >= 4) {
    // The last "OggS" that starts before `end`: the last 'O' found by memrchr, then compared.
    const void* found = memrchr(bytes.data(), 'O', end - 3);
    if (!found) break;
    const auto at = static_cast<size_t>(static_cast<const uint8_t*>(found) - bytes.data());
    size_t pageBytes = 0;
    if (std::memcmp(bytes.data() + at, "OggS", 4) == 0 && PageAt(bytes, at, pageBytes, budget)) {
      return at + pageBytes;
    }
    if (budget < 0) break;
    end = at + 3;  // the next candidate starts before `at`
  }
  return 0;
}
