/*
 * Write-side operations of the file layer that check the game folder before touching the disk.
 * Each turns a game path into its native path with File_NativePath and acts on it with POSIX calls
 * that refuse to follow links or replace entries where that matters. Any name it makes or moves is
 * passed to FileInternal_ForgetEntry, so that later lookups through the kept listings see the
 * change.
 */
#include "platform/file_safe.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/file.h"
#include "platform/file_guard.h"
#include "platform/file_internal.h"

namespace {

// Returns 0 on success and -1 otherwise, with errno set by the failing call.
int RenameNoReplaceNative(const std::string& source, const std::string& target) {
  if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
    return 0;
  }
  // File systems without the no-replace rename: a hard link fails on a taken name too.
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // Only reached when the no-replace rename is unsupported (EINVAL or ENOSYS); a taken name still
  // fails here with EEXIST.
  if (::link(source.c_str(), target.c_str()) != 0) return -1;
  // If the old name cannot be removed, the new link is dropped again so the entry keeps only its
  // old name.
  if (::unlink(source.c_str()) != 0) {
    ::unlink(target.c_str());
    return -1;
  }
  return 0;
}

bool IsFolder(const std::string& path) {
  // stat follows links, so a link to a folder counts as a folder here.
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool File_MakeFoldersInside(std::string_view root, std::string_view relative) {
  // The root itself must be an existing folder that passes the containment check before any level
  // is made.
  if (!IsFolder(File_NativePath(root)) || !File_IsInsideFolder(root, root)) return false;
  std::string sofar(root);
  if (sofar.empty() || (sofar.back() != '/' && sofar.back() != '\\')) sofar += '/';
  size_t start = 0;
  // The `<=` also handles the part after the last separator: "a\\b/" gives "a" and "b", and empty
  // parts are skipped.
  while (start <= relative.size()) {
    size_t end = relative.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = relative.size();
    const std::string_view part = relative.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    // ".." is refused rather than resolved, so no level can climb back out.
    if (part == "..") return false;
    sofar += part;
    sofar += '/';
    // Checked before it is made (a link standing there must lead inside) and after.
    if (!File_IsInsideFolder(sofar, root)) return false;
    const std::string native = File_NativePath(sofar);
    struct stat st {};
    if (::lstat(native.c_str(), &st) != 0) {
      // Only a missing name is made; EEXIST from mkdir means a racing maker, and the check below
      // decides.
      if (errno != ENOENT) return false;
      const bool made = ::mkdir(native.c_str(), 0777) == 0;
      if (made) FileInternal_ForgetEntry(native);
      if (!made && errno != EEXIST) return false;
    }
    if (!IsFolder(native) || !File_IsInsideFolder(sofar, root)) return false;
  }
  return true;
}

bool File_IsWriteProtected(std::string_view path) {
  struct stat st {};
  if (::stat(File_NativePath(path).c_str(), &st) != 0) return false;
  return (st.st_mode & 0222) == 0;
}

bool File_MakeFolder(std::string_view path) {
  if (path.empty() || !File_IsInsideGameFolder(path)) return false;
  std::string native = File_NativePath(path);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  if (::mkdir(native.c_str(), 0777) != 0) return false;
  FileInternal_ForgetEntry(native);
  return true;
}

bool File_RenameAside(std::string_view path, std::string_view suffix) {
  if (suffix.empty() || suffix.find('/') != std::string_view::npos) return false;
  // The native path from start to end: its name may hold a "\" byte (the second byte of a
  // code-page-932 character), which a path of the game would split.
  std::string source = File_NativePath(path);
  while (source.size() > 1 && source.back() == '/') source.pop_back();
  // For example, "/g/save.dat" with ".bak" becomes "/g/save.dat.bak".
  const std::string target = source + std::string(suffix);
  if (File_RealLocationInsideGameFolder(source).empty() ||
      File_RealLocationInsideGameFolder(target).empty()) {
    return false;
  }
  const bool renamed = RenameNoReplaceNative(source, target) == 0;
  // Both names are forgotten whatever the outcome, since either may have changed on disk.
  FileInternal_ForgetEntry(source);
  FileInternal_ForgetEntry(target);
  return renamed;
}

bool File_Append(std::string_view path, std::span<const uint8_t> bytes) {
  if (!File_IsInsideGameFolder(path)) return false;
  const std::string native = File_NativePath(path);
  // O_NOFOLLOW refuses a link at the name, and O_NONBLOCK keeps a FIFO from blocking the open; the
  // fstat below rejects anything but a regular file.
  constexpr int kFlags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = ::open(native.c_str(), kFlags);
  if (fd < 0 && errno == ENOENT) {
    fd = ::open(native.c_str(), kFlags | O_CREAT | O_EXCL, 0666);
    if (fd >= 0) FileInternal_ForgetEntry(native);
  }
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  size_t done = 0;
  while (ok && done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // EINTR is retried, while a zero-byte write ends the loop as a failure.
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  return ::close(fd) == 0 && ok;
}

bool File_CreateIfAbsent(std::string_view path) {
  if (!File_IsInsideGameFolder(path)) return false;
  const std::string native = File_NativePath(path);
  const int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd >= 0) {
    ::close(fd);
    FileInternal_ForgetEntry(native);
    return true;
  }
  // An existing name counts only when stat finds a regular file there.
  if (errno != EEXIST) return false;
  struct stat st {};
  return ::stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
