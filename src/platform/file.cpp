// Open files of the file layer: one handle table over plain streams and archive streams.
#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/file_archive.h"
#include "platform/file_guard.h"
#include "platform/handles.h"

namespace {

// Keeps its own read position and reads with pread at that position, so the descriptor's shared
// offset is never used; the size is refreshed from fstat on each seek.
class PlainStream final : public File_Stream {
 public:
  PlainStream(int fd, int64_t size) : fd_(fd), size_(size) {}
  ~PlainStream() override { close(fd_); }
  PlainStream(const PlainStream&) = delete;
  PlainStream& operator=(const PlainStream&) = delete;

  int64_t Read(void* buffer, int64_t size) override {
    if (size <= 0) return 0;
    int64_t total = 0;
    auto* out = static_cast<char*>(buffer);
    while (total < size) {
      // pread does not move the descriptor offset; an interrupted call is retried, while an error
      // or a zero return (end of file) ends the loop with whatever was read so far.
      ssize_t got = pread(fd_, out + total, static_cast<size_t>(size - total), pos_ + total);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      total += got;
    }
    pos_ += total;
    // Like the C library: a short read marks the end.
    atEnd_ = total < size;
    return total;
  }
  int64_t Seek(int64_t offset, int origin) override {
    // Origin 0 counts from the start, 1 from the current position, and 2 from the current size.
    // Example with size 100 and position 90: Seek(50, 1) aims at 140 and is clamped to 100, and
    // Seek(-200, 0) is clamped to 0.
    int64_t base = origin == 0 ? 0 : origin == 1 ? pos_ : CurrentSize();
    int64_t target = base + offset;
    pos_ = std::clamp<int64_t>(target, 0, std::max<int64_t>(CurrentSize(), 0));
    atEnd_ = false;
    return pos_;
  }
  int64_t Tell() const override { return pos_; }
  bool AtEnd() const override { return atEnd_; }
  bool IsArchived() const override { return false; }

 private:
  // Re-reads the size so that growth of the file after opening is seen; if fstat fails, the last
  // known size is kept.
  int64_t CurrentSize() {
    struct stat st;
    if (fstat(fd_, &st) == 0) size_ = st.st_size;
    return size_;
  }
  int fd_;
  int64_t size_;
  int64_t pos_ = 0;
  bool atEnd_ = false;
};

struct FileTable {
  std::mutex lock;
  File_ArchiveProvider* provider = nullptr;
  // Handle to stream. Shared ownership lets a caller that got a stream from FindStream keep using
  // it even if File_Close erases the entry meanwhile.
  std::unordered_map<int32_t, std::shared_ptr<File_Stream>> open;
};

FileTable& Files() {
  static FileTable* table = new FileTable();  // outlives static destructors at exit
  return *table;
}

// Returns a copy of the entry taken under the lock, or null for an unknown handle.
std::shared_ptr<File_Stream> FindStream(int32_t handle) {
  FileTable& t = Files();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.open.find(handle);
  return it == t.open.end() ? nullptr : it->second;
}

}  // namespace

void File_SetArchiveProvider(File_ArchiveProvider* provider) {
  FileTable& t = Files();
  std::lock_guard<std::mutex> guard(t.lock);
  t.provider = provider;
}

File_ArchiveProvider* File_GetArchiveProvider() {
  FileTable& t = Files();
  std::lock_guard<std::mutex> guard(t.lock);
  return t.provider;
}

namespace {

// The plain open after the game-folder check. The open does not wait: a named pipe would
// block a plain open until a writer came, and only a regular file is kept.
std::unique_ptr<File_Stream> OpenPlainChecked(std::string_view path) {
  std::string native = File_NativePath(path);
  int fd = open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat st;
  // Anything that is not a regular file, or cannot be stat'ed, is closed here so the descriptor
  // does not leak.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return nullptr;
  }
  return std::make_unique<PlainStream>(fd, st.st_size);
}

std::unique_ptr<File_Stream> OpenAny(std::string_view path) {
  // Empty paths and paths outside the game folder are refused before either source is tried. The
  // plain open uses the given path, while the provider gets File_GetFullPath of it.
  if (path.empty() || !File_IsInsideGameFolder(path)) return nullptr;
  File_ArchiveProvider* provider = File_GetArchiveProvider();
  if (!provider) return OpenPlainChecked(path);
  std::string full = File_GetFullPath(path);
  // The provider decides the order: plain first with archive as fallback, or archive first with
  // plain as fallback.
  if (provider->PlainFirst()) {
    if (auto plain = OpenPlainChecked(path)) return plain;
    return provider->Open(full);
  }
  if (auto archived = provider->Open(full)) return archived;
  return OpenPlainChecked(path);
}

}  // namespace

std::unique_ptr<File_Stream> File_OpenPlain(std::string_view path) {
  if (!File_IsInsideGameFolder(path)) return nullptr;
  return OpenPlainChecked(path);
}

// Returns 0 on any failure. If no handle can be allocated, the opened stream is destroyed when it
// goes out of scope.
int32_t File_OpenRead(std::string_view path, int async) {
  std::unique_ptr<File_Stream> stream = OpenAny(path);
  if (!stream) return 0;
  int32_t handle = Handle_Allocate(HandleKind::File);
  if (handle <= 0) return 0;
  FileTable& t = Files();
  std::lock_guard<std::mutex> guard(t.lock);
  t.open.emplace(handle, std::move(stream));
  return handle;
}

int File_Close(int32_t handle) {
  std::shared_ptr<File_Stream> stream;
  {
    FileTable& t = Files();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.open.find(handle);
    if (it == t.open.end()) return -1;
    // The stream is moved out before erasing so that its destructor runs after the lock is
    // released. Closing an unknown or already closed handle returns -1.
    stream = std::move(it->second);
    t.open.erase(it);
  }
  Handle_Release(handle);
  return 0;  // the stream closes here, outside the lock
}

int64_t File_Tell(int32_t handle) {
  auto stream = FindStream(handle);
  return stream ? stream->Tell() : -1;
}

int File_Seek(int32_t handle, int64_t offset, int origin) {
  auto stream = FindStream(handle);
  if (!stream || origin < 0 || origin > 2) return -1;
  // The clamped position that Seek returns is dropped; success is 0 even if the target was out of
  // range.
  stream->Seek(offset, origin);
  return 0;
}

int64_t File_Read(void* buffer, int64_t size, int32_t handle) {
  auto stream = FindStream(handle);
  if (!stream) return -1;
  // A valid handle with a null buffer or a non-positive size reads nothing and returns 0, not -1.
  if (!buffer || size <= 0) return 0;
  return stream->Read(buffer, size);
}

int File_Eof(int32_t handle) {
  auto stream = FindStream(handle);
  // Returns -1 at end, and 0 otherwise, including for an unknown handle.
  return stream && stream->AtEnd() ? -1 : 0;
}

int File_IsIdle(int32_t handle) {
  auto stream = FindStream(handle);
  if (!stream) return -1;
  return stream->IsIdle() ? 1 : 0;
}

int File_IsArchived(int32_t handle) {
  auto stream = FindStream(handle);
  if (!stream) return -1;
  return stream->IsArchived() ? 1 : 0;
}

int64_t File_GetSize(std::string_view path) {
  std::unique_ptr<File_Stream> stream = OpenAny(path);
  if (!stream) return -1;
  // Seeking to the end yields the size; the temporary stream is closed on return.
  return stream->Seek(0, 2);
}

namespace {

// What a read that may give way reads between two askings.
constexpr int64_t kGiveWayReadBytes = int64_t{4} << 20;

// With giveWay, reads in 4 MiB steps and asks it before each step after the first; true abandons
// the read. Example: 10 MiB reads 4, 4 and 2 MiB with two askings. Without giveWay, the whole size
// is read in one step.
File_ReadResult ReadWholeStream(File_Stream& stream, int64_t maxBytes, std::vector<uint8_t>& out,
                                const std::function<bool()>& giveWay = {}) {
  out.clear();
  const int64_t size = stream.Seek(0, 2);
  // Rewinds before reading, so for an open handle the position is moved and ends at the size after
  // success.
  stream.Seek(0, 0);
  if (size < 0) return File_ReadResult::Unreadable;
  // A size exactly equal to maxBytes is still accepted.
  if (size > maxBytes) return File_ReadResult::TooLarge;
  out.resize(static_cast<size_t>(size));
  const int64_t step = giveWay ? kGiveWayReadBytes : size;
  for (int64_t at = 0; at < size; at += step) {
    const int64_t n = std::min(step, size - at);
    if ((at > 0 && giveWay()) || stream.Read(out.data() + at, n) != n) {
      // Assigning a new vector releases the buffer, rather than keeping its capacity as clear
      // would.
      out = std::vector<uint8_t>();
      return File_ReadResult::Unreadable;
    }
  }
  return File_ReadResult::Read;
}

}  // namespace

File_ReadResult File_ReadWhole(std::string_view path, int64_t maxBytes, std::vector<uint8_t>& out,
                               const std::function<bool()>& giveWay) {
  out.clear();
  std::unique_ptr<File_Stream> stream = OpenAny(path);
  if (!stream) return File_ReadResult::Unreadable;
  return ReadWholeStream(*stream, maxBytes, out, giveWay);
}

bool File_ReadAll(std::string_view path, std::vector<uint8_t>& out, int64_t maxBytes) {
  // TooLarge and Unreadable both give false.
  return File_ReadWhole(path, maxBytes, out) == File_ReadResult::Read;
}

File_ReadResult File_ReadWholeOpen(int32_t handle, int64_t maxBytes, std::vector<uint8_t>& out,
                                   const std::function<bool()>& giveWay) {
  out.clear();
  auto stream = FindStream(handle);
  if (!stream) return File_ReadResult::Unreadable;
  return ReadWholeStream(*stream, maxBytes, out, giveWay);
}
