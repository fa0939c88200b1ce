// The game-folder check of the file layer: the real location of a path against the real
// location of each game folder.
#include "platform/file_guard.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/file.h"

namespace {

struct GuardState {
  std::mutex lock;
  std::vector<std::string> roots;  // real locations, no trailing '/' (except "/")
  std::vector<std::string> named;  // the same as named, and the real ones, upper-case ASCII
};

GuardState& Guard() {
  static GuardState* state = new GuardState();  // outlives static destructors at exit
  return *state;
}

// The kernel resolves the whole path in one open, and names what it found through /proc;
// realpath() reads every component as a possible link instead, which made this check the
// start's most frequent system call. Without /proc, realpath() does it.
std::string RealPathOf(const std::string& path) {
  const int fd = open(path.c_str(), O_PATH | O_CLOEXEC);
  if (fd < 0) return {};  // what realpath() would fail on too: missing, not a folder, no access
  char name[PATH_MAX];
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = readlink(proc.c_str(), name, sizeof name);
  close(fd);
  if (length > 0 && static_cast<size_t>(length) < sizeof name && name[0] == '/') {
    std::string real(name, static_cast<size_t>(length));
    // Removed since it was opened: realpath() looks at what is there now.
    if (!real.ends_with(" (deleted)")) return real;
  }
  std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : std::string();
}

// The real location of an absolute, "."- and ".."-free path: the longest existing prefix
// resolved through its links, then the components that do not exist yet (which cannot be
// links). Empty when an existing component cannot be resolved.
std::string RealLocation(std::string path) {
  std::string tail;
  while (true) {
    std::string real = RealPathOf(path);
    if (!real.empty()) return real == "/" && !tail.empty() ? tail : real + tail;
    struct stat st;
    if (lstat(path.c_str(), &st) == 0) return {};  // exists, yet unresolvable
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || path.size() <= 1) return {};
    tail = path.substr(slash) + tail;
    path = slash == 0 ? "/" : path.substr(0, slash);
  }
}

std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return out;
}

bool Within(const std::string& path, const std::string& root) {
  if (root == "/") return true;
  return path.size() >= root.size() && path.compare(0, root.size(), root) == 0 &&
         (path.size() == root.size() || path[root.size()] == '/');
}

}  // namespace

void File_SetGameFolders(std::span<const std::string> folders) {
  // Their names come from the disk: a "\" in them is no separator.
  File_SetDiskNamedFolders(folders);
  std::vector<std::string> roots;
  std::vector<std::string> named;
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    std::string full = File_NativePath(folder);
    while (full.size() > 1 && full.back() == '/') full.pop_back();
    std::string real = RealLocation(full);
    roots.push_back(real.empty() ? full : real);
    std::string given = File_GetFullPath(folder);
    while (given.size() > 1 && given.back() == '/') given.pop_back();
    for (const std::string* name : {&given, &full, &roots.back()}) {
      named.push_back(UpperAscii(*name));
    }
  }
  GuardState& s = Guard();
  std::lock_guard<std::mutex> guard(s.lock);
  s.roots = std::move(roots);
  s.named = std::move(named);
}

bool File_IsNamedInsideGameFolder(std::string_view fullPath) {
  GuardState& s = Guard();
  std::lock_guard<std::mutex> guard(s.lock);
  if (s.roots.empty()) return true;
  std::string path = UpperAscii(fullPath);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  for (const std::string& root : s.named) {
    if (Within(path, root)) return true;
  }
  return false;
}

bool File_IsInsideFolder(std::string_view path, std::string_view root) {
  std::string nativeRoot = File_NativePath(root);
  std::string native = File_NativePath(path);
  for (std::string* p : {&nativeRoot, &native}) {
    while (p->size() > 1 && p->back() == '/') p->pop_back();
  }
  const std::string realRoot = RealLocation(nativeRoot);
  const std::string real = RealLocation(native);
  return !realRoot.empty() && !real.empty() && Within(real, realRoot);
}

namespace {

// The roots of the game folders; empty while none is set.
std::vector<std::string> GameRoots() {
  GuardState& s = Guard();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.roots;
}

std::string RealLocationWithin(std::string native, const std::vector<std::string>& roots) {
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  const std::string real = RealLocation(native);
  if (real.empty() || roots.empty()) return real;
  for (const std::string& root : roots) {
    if (Within(real, root)) return real;
  }
  return {};
}

}  // namespace

bool File_IsInsideGameFolder(std::string_view path) {
  const std::vector<std::string> roots = GameRoots();
  if (roots.empty()) return true;
  return !RealLocationWithin(File_NativePath(path), roots).empty();
}

std::string File_RealLocationInsideGameFolder(std::string_view nativePath) {
  return RealLocationWithin(std::string(nativePath), GameRoots());
}
