// Conditions under which the system itself refuses a write, each set and undone in one place:
// a file-size limit (EFBIG), a folder this thread may not write (EACCES, also when the tests
// run as root), and a small file system of its own over a folder (ENOSPC once it is full).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

// While it lives, no file this process writes may grow past `bytes`: the write that would
// fails (EFBIG, as on a full disk) instead of raising SIGXFSZ.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &previousAction_);
    ::getrlimit(RLIMIT_FSIZE, &previousLimit_);
    rlimit small = previousLimit_;
    small.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previousLimit_);
    ::sigaction(SIGXFSZ, &previousAction_, nullptr);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  struct sigaction previousAction_ {};
  rlimit previousLimit_{};
};

// While it lives, `folder` is read-only (mode 0555) to this thread: root, who writes into
// such a folder all the same, has this thread's file accesses checked as the user "nobody"
// (the file-system uid is per thread, and leaving 0 drops root's override of the modes).
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(std::string folder) : folder_(std::move(folder)) {
    ::chmod(folder_.c_str(), 0555);
    if (::geteuid() == 0) {
      ::setfsuid(kNobody);
      asNobody_ = static_cast<uid_t>(::setfsuid(static_cast<uid_t>(-1))) == kNobody;
    }
  }
  ~ReadOnlyFolder() {
    if (::geteuid() == 0) ::setfsuid(0);
    ::chmod(folder_.c_str(), 0755);
  }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
  // False when the folder is writable after all (root whose uid could not be changed).
  bool holds() const { return ::geteuid() != 0 || asNobody_; }

 private:
  static constexpr uid_t kNobody = 65534;
  std::string folder_;
  bool asNobody_ = false;
};

// While it lives, a tmpfs of `bytes` lies over the (empty) folder `folder`; mounted() is false
// where this process may not mount (not root, or a container without the right).
class SmallFileSystem {
 public:
  SmallFileSystem(std::string folder, long bytes) : folder_(std::move(folder)) {
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallFileSystem() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  bool mounted() const { return mounted_; }
  // Fills the file system to its last block with the file `name`; false when it did not
  // fill (the file stays until the file system goes).
  bool Fill(const std::string& name) const {
    const std::string path = folder_ + "/" + name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const std::vector<char> block(64 * 1024, 0);
    ssize_t n = 0;
    do {
      n = ::write(fd, block.data(), block.size());
    } while (n > 0 || (n < 0 && errno == EINTR));
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
  }

 private:
  std::string folder_;
  bool mounted_ = false;
};
