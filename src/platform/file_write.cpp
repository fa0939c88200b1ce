#include "platform/file_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/file.h"
#include "platform/file_guard.h"
#include "platform/file_internal.h"

namespace {

constexpr int kNameAttempts = 16;
constexpr size_t kNameKept = 200;  // of the target's name, in bytes
constexpr size_t kRandomDigits = 16;
// The player's own mark: a temporary name carries it between the target's name and the
// random digits, so that no other program's file is taken for one.
constexpr std::string_view kTemporaryMark = ".rpg_player-";
constexpr std::string_view kTemporaryEnd = ".tmp";

std::atomic<int64_t> failAfterBytes{-1};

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
  const int64_t limit = failAfterBytes.load();
  if (limit >= 0 && static_cast<uint64_t>(limit) < bytes.size()) {
    // The injected full disk: what fits is written, then the write fails.
    WriteAll(fd, bytes.first(static_cast<size_t>(limit)));
    errno = ENOSPC;
    return false;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = EIO;  // nothing taken and no reason given
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Removes the temporary file `name` of the folder open as `dir` when it is a regular file
// that no writer holds; true when it was removed.
bool RemoveIfStale(int dir, const std::string& name) {
  Fd fd(openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return false;
  struct stat held;
  if (fstat(fd.get(), &held) != 0 || !S_ISREG(held.st_mode)) return false;
  // A writer holds its lock from just after it made the file until the name is gone.
  if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return false;
  struct stat now;
  if (fstatat(dir, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || now.st_dev != held.st_dev ||
      now.st_ino != held.st_ino) {
    return false;
  }
  return unlinkat(dir, name.c_str(), 0) == 0;
}

struct SweptFolders {
  std::mutex lock;
  std::unordered_set<std::string> folders;  // native paths, no trailing '/'
};

SweptFolders& Swept() {
  static auto* swept = new SweptFolders();  // outlives static destructors at exit
  return *swept;
}

// The stale temporary files of `folder` (native, no trailing '/'), once per folder in a run:
// a run leaves none behind unless it dies, and then the next run sweeps.
void SweepFolder(const std::string& folder) {
  {
    SweptFolders& swept = Swept();
    std::lock_guard<std::mutex> guard(swept.lock);
    if (!swept.folders.insert(folder).second) return;
  }
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> candidates;
  while (const struct dirent* entry = readdir(dir)) {
    if (File_IsWriteTemporaryName(entry->d_name)) candidates.emplace_back(entry->d_name);
  }
  for (const std::string& name : candidates) {
    if (RemoveIfStale(dirfd(dir), name)) {
      FileInternal_ForgetEntry(FileInternal_JoinNative(folder, name));
    }
  }
  closedir(dir);
}

// The folder's own entry must reach the disk too, or the rename may be lost.
void SyncFolder(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

// Named, not anonymous: File_AtomicWriter's state holds one.
namespace file_write_internal {

// A temporary file made exclusively beside a target, put in its place by Commit.
class Replacement {
 public:
  Replacement() = default;
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;
  // False when the target lies outside the game folder or no temporary file can be made.
  bool Open(std::string_view path) {
    error_ = 0;
    if (path.empty() || path.back() == '/' || path.back() == '\\') return false;
    if (!File_IsInsideGameFolder(path)) return false;
    return OpenNative(File_NativePath(path));
  }
  // The same for the native path of a target its caller has checked.
  bool OpenNative(std::string target) {
    error_ = 0;
    if (target.empty() || target.back() == '/') return false;
    target_ = std::move(target);
    const size_t slash = target_.rfind('/');
    folder_ = slash == 0 ? "/" : target_.substr(0, slash);
    const std::string name = target_.substr(slash + 1);
    struct stat st;
    keepMode_ = lstat(target_.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    if (keepMode_) mode_ = st.st_mode & 07777;
    SweepFolder(folder_);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
      // The name is cut so that the temporary one stays within the file system's limit.
      std::string candidate = FileInternal_JoinNative(
          folder_, "." + name.substr(0, kNameKept) + std::string(kTemporaryMark) + RandomSuffix() +
                       std::string(kTemporaryEnd));
      fd_ = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd_ < 0) {
        error_ = errno;
        if (errno != EEXIST) return false;
        continue;
      }
      if (HoldName()) {
        temporary_ = std::move(candidate);  // ours to remove from now on
        return true;
      }
      close(fd_);
      fd_ = -1;
    }
    return false;
  }
  int fd() const { return fd_; }
  // The system's error number of the step of Open or Commit that failed (0: none given).
  int error() const { return error_; }
  // Syncs the temporary file, renames it over the target and closes it; false (and the
  // temporary file gone) when a step fails. The rename comes before the close, so that the
  // lock keeps sweeps away until the temporary name is gone; once fsync has taken the bytes,
  // the close has nothing left to report.
  bool Commit() {
    bool ok = !keepMode_ || fchmod(fd_, mode_) == 0;
    ok = ok && fsync(fd_) == 0;
    ok = ok && rename(temporary_.c_str(), target_.c_str()) == 0;
    if (!ok) {
      error_ = errno;
      return false;
    }
    temporary_.clear();
    close(fd_);
    fd_ = -1;
    SyncFolder(folder_);
    return true;
  }
  ~Replacement() {
    if (!temporary_.empty()) unlink(temporary_.c_str());
    if (fd_ >= 0) close(fd_);
    // The folder held a temporary name for a while and may hold a new one now.
    if (!folder_.empty()) FileInternal_ForgetEntry(target_);
  }

 private:
  // Locks the new temporary file for as long as it is ours. A sweep that came between its
  // creation and the lock has removed the name: the caller then makes another. A file
  // system without locks leaves the file unlocked, as before.
  bool HoldName() {
    int locked;
    do {
      locked = flock(fd_, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    struct stat st;
    return fstat(fd_, &st) == 0 && st.st_nlink > 0;
  }

  std::string target_;
  std::string folder_;
  std::string temporary_;
  int fd_ = -1;
  int error_ = 0;
  mode_t mode_ = 0666;
  bool keepMode_ = false;
};

}  // namespace file_write_internal

namespace {

using file_write_internal::Replacement;
constexpr size_t kCopyBlock = 64 * 1024;

}  // namespace

bool File_IsWriteTemporaryName(std::string_view name) {
  const size_t tail = kTemporaryMark.size() + kRandomDigits + kTemporaryEnd.size();
  if (name.size() < 2 + tail || name.size() > 1 + kNameKept + tail || name.front() != '.' ||
      !name.ends_with(kTemporaryEnd) || name.substr(name.size() - tail).find(kTemporaryMark) != 0) {
    return false;
  }
  const std::string_view digits =
      name.substr(name.size() - tail + kTemporaryMark.size(), kRandomDigits);
  return std::all_of(digits.begin(), digits.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

void File_RemoveStaleTemporaries(std::string_view folder) {
  if (folder.empty() || !File_IsInsideGameFolder(folder)) return;
  std::string native = File_NativePath(folder);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  SweepFolder(native);
}

void File_FailWritesAfterForTests(int64_t bytes) {
  failAfterBytes.store(bytes < 0 ? -1 : bytes);
}

File_WriteReason File_WriteReasonOf(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return File_WriteReason::NoSpace;
    case EFBIG:
      return File_WriteReason::FileTooLarge;
    case EACCES:
    case EPERM:
    case EROFS:
      return File_WriteReason::NoPermission;
    default:
      return File_WriteReason::Other;
  }
}

bool File_WriteAtomic(std::string_view path, std::span<const uint8_t> bytes,
                      File_WriteError* error) {
  File_WriteError ignored;
  File_WriteError& out = error ? *error : ignored;
  out = {File_WriteFailure::Temporary, File_WriteReason::Other};
  Replacement replacement;
  if (!replacement.Open(path)) {
    out.reason = File_WriteReasonOf(replacement.error());
    return false;
  }
  out.step = File_WriteFailure::Write;
  if (!WriteAll(replacement.fd(), bytes)) {
    out.reason = File_WriteReasonOf(errno);  // before the temporary file's removal
    return false;
  }
  if (!replacement.Commit()) {
    out.reason = File_WriteReasonOf(replacement.error());
    return false;
  }
  out = {};
  return true;
}

namespace {

// Copies the open regular file `input` into the replacement, and puts it in place.
bool CopyInto(int input, Replacement& replacement) {
  std::vector<uint8_t> block(kCopyBlock);
  for (;;) {
    const ssize_t n = read(input, block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    if (!WriteAll(replacement.fd(), std::span(block.data(), static_cast<size_t>(n)))) return false;
  }
  return replacement.Commit();
}

// The source opened for the copy: a regular file only (a pipe never blocks the open).
int OpenCopySource(const std::string& from) {
  Fd input(open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat st;
  if (input.get() < 0 || fstat(input.get(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return input.release();
}

}  // namespace

bool File_CopyReplacing(std::string_view source, std::string_view destination) {
  if (!File_IsInsideGameFolder(source)) return false;
  Fd input(OpenCopySource(File_NativePath(source)));
  if (input.get() < 0) return false;
  Replacement replacement;
  return replacement.Open(destination) && CopyInto(input.get(), replacement);
}

bool FileInternal_CopyReplacing(const std::string& nativeSource,
                                const std::string& nativeDestination) {
  Fd input(OpenCopySource(nativeSource));
  if (input.get() < 0) return false;
  Replacement replacement;
  return replacement.OpenNative(nativeDestination) && CopyInto(input.get(), replacement);
}

struct File_AtomicWriter::State {
  file_write_internal::Replacement replacement;
  off_t written = 0;
  bool open = false;
  bool failed = false;
};

File_AtomicWriter::File_AtomicWriter() : state_(std::make_unique<State>()) {}
File_AtomicWriter::~File_AtomicWriter() = default;

bool File_AtomicWriter::Open(std::string_view path) {
  if (state_->open || state_->failed) return false;
  state_->open = state_->replacement.Open(path);
  state_->failed = !state_->open;
  return state_->open;
}

bool File_AtomicWriter::Write(std::span<const uint8_t> bytes) {
  State& s = *state_;
  if (!s.open || s.failed) return false;
  if (bytes.empty()) return true;
  if (!WriteAll(s.replacement.fd(), bytes)) {
    s.failed = true;
    return false;
  }
  // Written out in the background from now on; the sync at the end only waits for the rest.
  sync_file_range(s.replacement.fd(), s.written, static_cast<off_t>(bytes.size()),
                  SYNC_FILE_RANGE_WRITE);
  s.written += static_cast<off_t>(bytes.size());
  return true;
}

bool File_AtomicWriter::Commit() {
  State& s = *state_;
  if (!s.open || s.failed) return false;
  s.failed = !s.replacement.Commit();
  s.open = false;
  return !s.failed;
}
