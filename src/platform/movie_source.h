// Where a movie's bytes come from (internal to platform/): an open file of the file layer, or
// bytes in memory, read and sought by libavformat's I/O context through the two callbacks
// below, each given the source as its opaque pointer.
#pragma once

#include <cstdint>
#include <vector>

struct MovieInternal_Source {
  int32_t file = 0;  // a file of the file layer, when above 0; else `bytes`
  int64_t size = 0;
  std::vector<uint8_t> bytes;
  int64_t position = 0;  // in `bytes`
};

// Reads up to `size` bytes into `buffer`: the count read, or AVERROR_EOF at the end.
int MovieInternal_ReadSource(void* opaque, uint8_t* buffer, int size);
// Moves to `offset` from `whence` (SEEK_SET, SEEK_CUR or SEEK_END); AVSEEK_SIZE gives the
// size. The new position, or -1 for a place outside the source.
int64_t MovieInternal_SeekSource(void* opaque, int64_t offset, int whence);
