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

#include "platform/codepage.h"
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
  int nameCodePage = 932;  // the game's code page, for names unpacked in its bytes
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
                                                bool* namesFolder) {
  // A "\" separates folders in names that game data gives, as on the system the games are
  // made on. The folders the disk names (the current folder, the game folders, those above
  // them, and `namedFolder`) keep theirs: there it is a byte of a name, the second of many
  // a code-page-932 character in a folder unpacked without converting its names.
  std::string joined(path);
  const bool absolute = !joined.empty() && (joined[0] == '/' || joined[0] == '\\');
  size_t named = 0;
  if (absolute && joined.find('\\') != std::string::npos) {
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
  }
  std::vector<std::string> parts;
  size_t pos = 0;
  while (pos <= joined.size()) {
    size_t next = joined.find('/', pos);
    if (next == std::string::npos) next = joined.size();
    std::string part = joined.substr(pos, next - pos);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(std::move(part));
    }
    pos = next + 1;
  }
  return parts;
}

void FileInternal_SetNamedFolders(std::span<const std::string> folders) {
  PathState& s = Paths();
  std::lock_guard<std::mutex> guard(s.lock);
  s.namedFolders.clear();
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    s.namedFolders.push_back(folder[0] == '/' ? folder : CurrentDirLocked(s) + folder);
  }
}

void File_SetNameCodePage(int codePage) {
  PathState& s = Paths();
  std::lock_guard<std::mutex> guard(s.lock);
  s.nameCodePage = codePage == kCodePageDefault ? 932 : codePage;
}

namespace {

bool IsAsciiName(std::string_view name) {
  for (char c : name) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// A game unpacked from a zip made on a system of the game's code page keeps its files' names
// in that code page's bytes, while game data names them in UTF-8. The name stored in
// `folder` for the UTF-8 `name` that is not there as such: the same name in the game's code
// page, when the code page holds it and the folder has it; else empty. Only after a miss.
std::string StoredInCodePage(const std::string& folder, const std::string& name) {
  if (IsAsciiName(name)) return {};  // the same bytes in every code page
  int codePage;
  {
    PathState& s = Paths();
    std::lock_guard<std::mutex> guard(s.lock);
    codePage = s.nameCodePage;
  }
  if (codePage == kCodePageUtf8 || codePage == kCodePageUtf16) return {};
  const std::string stored = Char_ConvertCodePage(name, kCodePageUtf8, codePage);
  // A character the code page lacks would come back as "?": no file was stored so.
  if (stored.empty() || stored == name ||
      Char_ConvertCodePage(stored, codePage, kCodePageUtf8) != name) {
    return {};
  }
  return FileInternal_RealNameInCodePage(folder, stored, codePage);
}

}  // namespace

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

std::string NativePathOf(std::string_view path, std::string_view namedFolder) {
  bool namesFolder = false;
  std::vector<std::string> parts = FileInternal_SplitFull(path, namedFolder, &namesFolder);
  // Most paths name what exists as it is named, or all of it but a last part still to be
  // made or found: one look at the whole, or at its folder, spares a look at each folder on
  // the way.
  size_t known = 0;  // leading parts that exist as named
  bool lastMissing = false;
  if (!parts.empty()) {
    std::string whole;
    for (const std::string& part : parts) whole += "/" + part;
    struct stat st;
    if (lstat(whole.c_str(), &st) == 0) {
      known = parts.size();
    } else if (parts.size() > 1) {
      whole.resize(whole.size() - parts.back().size() - 1);
      if (lstat(whole.c_str(), &st) == 0) {
        known = parts.size() - 1;
        lastMissing = true;
      }
    }
  }
  std::string folder;
  for (size_t i = 0; i < known; ++i) folder += "/" + parts[i];
  bool exists = true;
  for (size_t i = known; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    if (exists) {
      std::string candidate = folder + "/" + part;
      // A folder whose listing is kept answers from it, for the exact name too.
      std::string kept;
      const std::string& listed = folder.empty() ? std::string("/") : folder;
      const int keptAnswer = FileInternal_KeptName(listed, part, kept);
      struct stat st;
      if (keptAnswer >= 0) {
        exists = keptAnswer == 1;
        if (exists) candidate = folder + "/" + kept;
      } else if (lastMissing || lstat(candidate.c_str(), &st) != 0) {
        std::string real = FileInternal_RealName(listed, part);
        if (real.empty()) {
          exists = false;
        } else {
          candidate = folder + "/" + real;
        }
      }
      if (!exists) {
        const std::string stored = StoredInCodePage(listed, part);
        exists = !stored.empty();
        if (exists) candidate = folder + "/" + stored;
      }
      folder = exists ? candidate : folder + "/" + part;
    } else {
      folder += "/" + part;
    }
  }
  if (folder.empty()) folder = "/";
  if (namesFolder && folder != "/") folder += '/';
  return folder;
}

}  // namespace

std::string File_NativePath(std::string_view path) {
  return NativePathOf(path, {});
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

// Length of the UTF-8 character starting at name[i] (1 for a stray byte).
size_t CharLength(std::string_view s, size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  return i + n <= s.size() ? n : 1;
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
