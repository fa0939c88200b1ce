#include "platform/file_safe.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "platform/file.h"

namespace {

// The real path of an existing name, or "" when it cannot be resolved.
std::string RealPath(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return {};
  std::string result(resolved);
  std::free(resolved);
  return result;
}

bool IsWithin(const std::string& real, const std::string& realRoot) {
  if (real == realRoot) return true;
  if (realRoot == "/") return true;
  return real.size() > realRoot.size() && real.compare(0, realRoot.size(), realRoot) == 0 &&
         real[realRoot.size()] == '/';
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool File_IsInsideFolder(std::string_view path, std::string_view root) {
  const std::string realRoot = RealPath(File_NativePath(root));
  const std::string real = RealPath(File_NativePath(path));
  return !realRoot.empty() && !real.empty() && IsWithin(real, realRoot);
}

bool File_MakeFoldersInside(std::string_view root, std::string_view relative) {
  const std::string nativeRoot = File_NativePath(root);
  const std::string realRoot = RealPath(nativeRoot);
  if (realRoot.empty() || !IsFolder(realRoot)) return false;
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
    const std::string native = File_NativePath(sofar);
    struct stat st {};
    if (::lstat(native.c_str(), &st) != 0) {
      if (errno != ENOENT) return false;
      if (::mkdir(native.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    // Whatever stands there now (made by us, by the game, or a link) must be a folder whose
    // real path stays inside the root.
    const std::string real = RealPath(native);
    if (real.empty() || !IsWithin(real, realRoot) || !IsFolder(real)) return false;
  }
  return true;
}

bool File_IsWriteProtected(std::string_view path) {
  struct stat st {};
  if (::stat(File_NativePath(path).c_str(), &st) != 0) return false;
  return (st.st_mode & 0222) == 0;
}
