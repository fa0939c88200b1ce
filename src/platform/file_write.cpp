#include "platform/file_write.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>

#include "platform/file.h"
#include "platform/file_guard.h"

namespace {

constexpr int kNameAttempts = 16;
constexpr size_t kNameKept = 200;  // of the target's name, in bytes

// Closes the descriptor when it goes; release() hands it over.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

std::string RandomSuffix() {
  uint64_t value = 0;
  if (getrandom(&value, sizeof value, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof value)) {
    // No entropy to be had yet: the exclusive create still refuses any name in use.
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    value = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(getpid()) << 32);
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The folder's own entry must reach the disk too, or the rename may be lost.
void SyncFolder(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

bool File_WriteAtomic(std::string_view path, std::span<const uint8_t> bytes,
                      File_WriteFailure* failure) {
  File_WriteFailure ignored;
  File_WriteFailure& step = failure ? *failure : ignored;
  step = File_WriteFailure::Temporary;
  if (path.empty() || path.back() == '/' || path.back() == '\\') return false;
  if (!File_IsInsideGameFolder(path)) return false;
  const std::string target = File_NativePath(path);
  const size_t slash = target.rfind('/');
  const std::string folder = slash == 0 ? "/" : target.substr(0, slash);
  const std::string name = target.substr(slash + 1);

  mode_t mode = 0666;
  struct stat st;
  const bool keepMode = lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  if (keepMode) mode = st.st_mode & 07777;

  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
    // The name is cut so that the temporary one stays within the file system's limit.
    temporary = folder + (folder == "/" ? "" : "/") + "." + name.substr(0, kNameKept) + "." +
                RandomSuffix() + ".tmp";
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  step = File_WriteFailure::Write;
  Fd file(fd);
  bool ok = WriteAll(file.get(), bytes);
  if (ok && keepMode) ok = fchmod(file.get(), mode) == 0;
  ok = ok && fsync(file.get()) == 0;
  ok = close(file.release()) == 0 && ok;
  ok = ok && rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) {
    unlink(temporary.c_str());
    return false;
  }
  SyncFolder(folder);
  step = File_WriteFailure::None;
  return true;
}
