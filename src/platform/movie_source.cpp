/*
 * Serves libavformat's read and seek callbacks from either a file of the file layer or an
 * in-memory byte vector, chosen on each call by whether `file` is above 0. Reads from memory copy
 * from `bytes` at `position` and advance it. Seeks check the target against `size` before moving
 * either the file or `position`.
 */
#include "platform/movie_source.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/file.h"
#include "platform/movie_ffmpeg.h"

int MovieInternal_ReadSource(void* opaque, uint8_t* buffer, int size) {
  auto* io = static_cast<MovieInternal_Source*>(opaque);
  int64_t n = 0;
  if (io->file > 0) {
    n = File_Read(buffer, size, io->file);
  } else {
    // Clamped to 0..size, so a position at or past the end copies nothing; e.g. 10 bytes, position
    // 7 and size 8 give 3.
    n = std::clamp<int64_t>(static_cast<int64_t>(io->bytes.size()) - io->position, 0, size);
    if (n > 0) std::memcpy(buffer, io->bytes.data() + io->position, static_cast<size_t>(n));
    io->position += n;
  }
  return n <= 0 ? AVERROR_EOF : static_cast<int>(n);
}

int64_t MovieInternal_SeekSource(void* opaque, int64_t offset, int whence) {
  auto* io = static_cast<MovieInternal_Source*>(opaque);
  if ((whence & AVSEEK_SIZE) != 0) return io->size;
  whence &= ~AVSEEK_FORCE;
  int64_t target = offset;
  if (whence == SEEK_CUR) {
    target += io->file > 0 ? File_Tell(io->file) : io->position;
  } else if (whence == SEEK_END) {
    target += io->size;
  } else if (whence != SEEK_SET) {
    return -1;
  }
  if (target < 0 || target > io->size) return -1;
  if (io->file > 0) {
    if (File_Seek(io->file, target, 0) != 0) return -1;
    return File_Tell(io->file);
  }
  io->position = target;
  return target;
}
