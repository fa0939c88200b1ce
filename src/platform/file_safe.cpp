#include "platform/file_safe.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <string>

#include "platform/file.h"
#include "platform/file_guard.h"

namespace {

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool File_MakeFoldersInside(std::string_view root, std::string_view relative) {
  if (!IsFolder(File_NativePath(root)) || !File_IsInsideFolder(root, root)) return false;
  std::string sofar(root);
  if (sofar.empty() || (sofar.back() != '/' && sofar.back() != '\\')) sofar += '/';
  size_t start = 0;
  while (start <= relative.size()) {
    size_t end = relative.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = relative.size();
    const std::string_view part = relative.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") return false;
    sofar += part;
    sofar += '/';
    // Checked before it is made (a link standing there must lead inside) and after.
    if (!File_IsInsideFolder(sofar, root)) return false;
    const std::string native = File_NativePath(sofar);
    struct stat st {};
    if (::lstat(native.c_str(), &st) != 0) {
      if (errno != ENOENT) return false;
      if (::mkdir(native.c_str(), 0777) != 0 && errno != EEXIST) return false;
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
  return ::mkdir(native.c_str(), 0777) == 0;
}
