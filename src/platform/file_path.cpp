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

}  // namespace

std::vector<std::string> FileInternal_SplitFull(std::string_view path) {
  std::string joined(path);
  for (char& c : joined) {
    if (c == '\\') c = '/';
  }
  if (joined.empty() || joined[0] != '/') {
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

std::string File_GetFullPath(std::string_view path) {
  std::string out;
  for (const std::string& part : FileInternal_SplitFull(path)) out += "/" + part;
  if (out.empty()) out = "/";
  // A path that names a folder ("Data/") keeps its trailing separator.
  if (!path.empty() && (path.back() == '/' || path.back() == '\\') && out != "/") out += '/';
  return out;
}

std::string File_NativePath(std::string_view path) {
  std::vector<std::string> parts = FileInternal_SplitFull(path);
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
      const int keptAnswer = FileInternal_KeptName(folder.empty() ? "/" : folder, part, kept);
      struct stat st;
      if (keptAnswer >= 0) {
        exists = keptAnswer == 1;
        if (exists) candidate = folder + "/" + kept;
      } else if (lastMissing || lstat(candidate.c_str(), &st) != 0) {
        std::string real = FileInternal_RealName(folder.empty() ? "/" : folder, part);
        if (real.empty()) {
          exists = false;
        } else {
          candidate = folder + "/" + real;
        }
      }
      folder = exists ? candidate : folder + "/" + part;
    } else {
      folder += "/" + part;
    }
  }
  if (folder.empty()) folder = "/";
  if (!path.empty() && (path.back() == '/' || path.back() == '\\') && folder != "/") folder += '/';
  return folder;
}

bool File_SetCurrentDir(std::string_view path) {
  std::string native = File_NativePath(path);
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
