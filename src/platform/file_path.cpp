// Path forms of the file layer: the full path, the native path found case-insensitively
// through the kept folder listings (file_listing.cpp), the current folder, wildcards and local
// dates.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "platform/file.h"
#include "platform/file_internal.h"

namespace fs = std::filesystem;

namespace {

char FoldAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

struct PathState {
  std::mutex lock;
  std::string currentDir;  // absolute, ends with '/'; empty until first use
  // The game folders as named (absolute), with the current folder the folders whose names
  // come from the disk.
  std::vector<std::string> namedFolders;
};

PathState& Paths() {
  static PathState* state = new PathState();  // outlives static destructors at exit
  return *state;
}

const std::string& CurrentDirLocked(PathState& s) {
  if (s.currentDir.empty()) {
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    s.currentDir = ec ? "/" : cwd.string();
    if (s.currentDir.back() != '/') s.currentDir += '/';
  }
  return s.currentDir;
}

// How many leading bytes of the absolute `path` name, component for component, leading
// components of the absolute folder `folder`.
size_t SharedLeadingComponents(std::string_view path, std::string_view folder) {
  size_t p = 0;
  size_t f = 0;
  size_t shared = 0;
  while (true) {
    while (p < path.size() && path[p] == '/') ++p;
    while (f < folder.size() && folder[f] == '/') ++f;
    if (p == path.size() || f == folder.size()) return shared;
    const size_t pathEnd = std::min(path.find('/', p), path.size());
    const size_t folderEnd = std::min(folder.find('/', f), folder.size());
    if (path.substr(p, pathEnd - p) != folder.substr(f, folderEnd - f)) return shared;
    shared = p = pathEnd;
    f = folderEnd;
  }
}

}  // namespace

std::vector<std::string> FileInternal_SplitFull(std::string_view path, std::string_view namedFolder,
                                                bool* namesFolder, size_t* diskNamed) {
  // A "\" separates folders in names that game data gives, as on the system the games are
  // made on. The folders the disk names (the current folder, the game folders, those above
  // them, and `namedFolder`) keep theirs: there it is a byte of a name, the second of many
  // a code-page-932 character in a folder unpacked without converting its names.
  std::string joined(path);
  const bool absolute = !joined.empty() && (joined[0] == '/' || joined[0] == '\\');
  size_t named = 0;  // leading bytes that the disk names
  // They matter for a "\" and for names beyond ASCII (the disk's are never twins).
  if (absolute && (joined.find('\\') != std::string::npos || !FileInternal_IsAscii(joined))) {
    named = SharedLeadingComponents(joined, namedFolder);
    PathState& s = Paths();
    std::lock_guard<std::mutex> guard(s.lock);
    named = std::max(named, SharedLeadingComponents(joined, CurrentDirLocked(s)));
    for (const std::string& folder : s.namedFolders) {
      named = std::max(named, SharedLeadingComponents(joined, folder));
    }
  }
  for (size_t i = named; i < joined.size(); ++i) {
    if (joined[i] == '\\') joined[i] = '/';
  }
  if (namesFolder) *namesFolder = !joined.empty() && joined.back() == '/';
  if (!absolute) {
    PathState& s = Paths();
    std::lock_guard<std::mutex> guard(s.lock);
    joined = CurrentDirLocked(s) + joined;
    named = CurrentDirLocked(s).size();
  }
  std::vector<std::string> parts;
  size_t fromDisk = 0;  // leading parts within the first `named` bytes
  size_t pos = 0;
  while (pos <= joined.size()) {
    size_t next = joined.find('/', pos);
    if (next == std::string::npos) next = joined.size();
    std::string part = joined.substr(pos, next - pos);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      fromDisk = std::min(fromDisk, parts.size());
    } else if (!part.empty() && part != ".") {
      parts.push_back(std::move(part));
      if (pos < named && fromDisk + 1 == parts.size()) fromDisk = parts.size();
    }
    pos = next + 1;
  }
  if (diskNamed) *diskNamed = fromDisk;
  return parts;
}

void File_SetDiskNamedFolders(std::span<const std::string> folders) {
  PathState& s = Paths();
  std::lock_guard<std::mutex> guard(s.lock);
  s.namedFolders.clear();
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    s.namedFolders.push_back(folder[0] == '/' ? folder : CurrentDirLocked(s) + folder);
  }
}

std::string File_GetFullPath(std::string_view path) {
  bool namesFolder = false;
  std::string out;
  for (const std::string& part : FileInternal_SplitFull(path, {}, &namesFolder)) out += "/" + part;
  if (out.empty()) out = "/";
  // A path that names a folder ("Data/") keeps its trailing separator.
  if (namesFolder && out != "/") out += '/';
  return out;
}

namespace {

// The native forms of a full path (its components as FileInternal_SplitFull gives them):
// each component the game names is matched through its folder's listing to the names on
// disk it may stand for (FileInternal_NamesFor). A name of ASCII alone, or one the disk
// named, stands for the first of them; another may stand for a UTF-8 name and its twin in
// the game's code page, tried in turn while a later component is missing.
class NativeWalk {
 public:
  NativeWalk(const std::vector<std::string>& parts, size_t diskNamed)
      : parts_(parts), diskNamed_(diskNamed) {
    // Most paths name what exists as it is named, or all of it but a last part still to be
    // made or found: one look at the whole, or at its folder, spares a look at each folder
    // on the way.
    if (parts_.empty()) return;
    std::string whole;
    for (const std::string& part : parts_) whole += "/" + part;
    struct stat st;
    if (lstat(whole.c_str(), &st) == 0) {
      known_ = parts_.size();
    } else if (parts_.size() > 1) {
      whole.resize(whole.size() - parts_.back().size() - 1);
      if (lstat(whole.c_str(), &st) == 0) {
        known_ = parts_.size() - 1;
        lastMissing_ = true;
      }
    }
  }

  // The native path: the first in which every component exists, else one in which the most
  // do (the first such), the rest as given.
  std::string Best() {
    std::string native;
    Walk({}, 0, native);
    return native.empty() ? "/" : native;
  }

  // Every native path in which every component exists, best first.
  std::vector<std::string> Every() {
    std::vector<std::string> every;
    every_ = &every;
    std::string native;
    Walk({}, 0, native);
    every_ = nullptr;
    return every;
  }

 private:
  // Walks parts_[i..] below the native `folder` ("" for the root); the count of parts found
  // on the best way, `native` that way.
  size_t Walk(const std::string& folder, size_t i, std::string& native) {
    if (i == parts_.size()) {
      native = folder;
      if (every_) every_->push_back(folder.empty() ? "/" : folder);
      return i;
    }
    const std::string& part = parts_[i];
    const bool twins = i >= diskNamed_ && !FileInternal_IsAscii(part);
    if (i < known_ && !twins) return Walk(folder + "/" + part, i + 1, native);
    const std::string listed = folder.empty() ? std::string("/") : folder;
    std::vector<std::string> names;
    bool complete = false;  // `names` holds every name the part may stand for
    struct stat st;
    if (i < known_) {
      names.push_back(part);
    } else if (FileInternal_NamesFor(listed, part, true, names) >= 0) {
      complete = true;  // a folder whose listing is kept answers from it, the exact name too
    } else if (!(lastMissing_ && i + 1 == parts_.size()) &&
               lstat((folder + "/" + part).c_str(), &st) == 0) {
      names.push_back(part);
    } else {
      FileInternal_NamesFor(listed, part, false, names);
      complete = true;
    }
    if (names.empty()) {
      native = folder;
      for (size_t k = i; k < parts_.size(); ++k) native += "/" + parts_[k];
      return i;
    }
    size_t best = i;
    for (size_t k = 0; k < names.size(); ++k) {
      std::string found;
      const size_t reached = Walk(folder + "/" + names[k], i + 1, found);
      if (reached > best) {
        best = reached;
        native = std::move(found);
      }
      if (!twins || (reached == parts_.size() && !every_)) break;
      if (!complete) {
        std::vector<std::string> others;
        FileInternal_NamesFor(listed, part, false, others);
        std::erase(others, names.front());
        names.insert(names.end(), others.begin(), others.end());
        complete = true;
      }
    }
    return best;
  }

  const std::vector<std::string>& parts_;
  size_t diskNamed_ = 0;
  size_t known_ = 0;  // leading parts that exist as named
  bool lastMissing_ = false;
  std::vector<std::string>* every_ = nullptr;
};

std::string NativePathOf(std::string_view path, std::string_view namedFolder) {
  bool namesFolder = false;
  size_t diskNamed = 0;
  const std::vector<std::string> parts =
      FileInternal_SplitFull(path, namedFolder, &namesFolder, &diskNamed);
  std::string native = NativeWalk(parts, diskNamed).Best();
  if (namesFolder && native != "/") native += '/';
  return native;
}

}  // namespace

std::string File_NativePath(std::string_view path) {
  return NativePathOf(path, {});
}

std::string FileInternal_JoinNative(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

std::vector<std::string> FileInternal_NativeFolders(std::string_view path) {
  size_t diskNamed = 0;
  const std::vector<std::string> parts = FileInternal_SplitFull(path, {}, nullptr, &diskNamed);
  NativeWalk walk(parts, diskNamed);
  std::vector<std::string> every = walk.Every();
  if (every.empty()) every.push_back(walk.Best());
  return every;
}

bool File_SetCurrentDir(std::string_view path) {
  // The folder is named by the disk (the program folder) or relative to the current one.
  std::string native = NativePathOf(path, path);
  struct stat st;
  if (stat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  if (native.back() != '/') native += '/';
  PathState& s = Paths();
  std::lock_guard<std::mutex> guard(s.lock);
  s.currentDir = native;
  return true;
}

std::string File_GetCurrentDir() {
  PathState& s = Paths();
  std::lock_guard<std::mutex> guard(s.lock);
  return CurrentDirLocked(s);
}

bool File_GetCurrentDir(std::span<char> buffer) {
  std::string dir = File_GetCurrentDir();
  if (buffer.size() < dir.size() + 1) return false;
  std::memcpy(buffer.data(), dir.c_str(), dir.size() + 1);
  return true;
}

namespace {

// Length of the UTF-8 character starting at s[i]: 1 for a byte that starts no whole
// character (a stray or broken-off byte), so that bytes of another code page step singly.
size_t CharLength(std::string_view s, size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  if (i + n > s.size()) return 1;
  for (size_t k = 1; k < n; ++k) {
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
  }
  return n;
}

}  // namespace

bool File_MatchWildcard(std::string_view name, std::string_view pattern) {
  if (pattern == "*.*" || pattern == "*") return true;
  // Iterative matching with one backtrack point: the last "*" seen.
  size_t n = 0, p = 0;
  size_t starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = ++p;
      starN = n;
    } else if (p < pattern.size() && pattern[p] == '?') {
      n += CharLength(name, n);
      ++p;
    } else if (p < pattern.size() && FoldAscii(pattern[p]) == FoldAscii(name[n])) {
      ++n;
      ++p;
    } else if (starP != std::string_view::npos) {
      starN += CharLength(name, starN);
      n = starN;
      p = starP;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

File_Date File_TimeToLocalDate(int64_t unixSeconds, int milliseconds) {
  File_Date d;
  time_t t = static_cast<time_t>(unixSeconds);
  struct tm tmv;
  if (!localtime_r(&t, &tmv)) return d;
  d.year = tmv.tm_year + 1900;
  d.month = tmv.tm_mon + 1;
  d.day = tmv.tm_mday;
  d.hour = tmv.tm_hour;
  d.minute = tmv.tm_min;
  d.second = tmv.tm_sec;
  d.milliseconds = milliseconds;
  d.dayOfWeek = tmv.tm_wday;
  return d;
}
