/*
 * Helpers for game text that may hold 0x01 tokens, plus a path splitter and a number parser.
 * TextTokenSize is the shared rule for stepping over a token: FindInCodedText uses it to skip
 * tokens in short searches, and StripTextCodes uses it to drop them. NormalizePath is built on
 * ReplaceAll. Every function works on views, returns new values and keeps no state.
 */
#include "data/text_utils.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <system_error>

size_t TextTokenSize(std::string_view text, size_t i) {
  const size_t length = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
  // Example: in "\x01\x03ab" with i = 0, L = 3 gives 4 bytes; at the last byte L reads as 0 and
  // the step is 1; the step never exceeds text.size() - i.
  return std::min(std::max<size_t>(1, length + 1), text.size() - i);
}

int32_t FindInCodedText(std::string_view text, std::string_view needle, int32_t start) {
  if (needle.empty() || start < 0 || static_cast<size_t>(start) > text.size()) return -1;
  // Needles of 4 or more bytes use a plain find, so they may match inside tokens.
  if (needle.size() >= 4) {
    const size_t at = text.find(needle, static_cast<size_t>(start));
    return at == std::string_view::npos ? -1 : static_cast<int32_t>(at);
  }
  size_t i = static_cast<size_t>(start);
  while (i + needle.size() <= text.size()) {
    // Tokens are skipped whole unless the needle itself starts with 0x01, in which case the
    // token's first byte is compared like any other.
    if (text[i] == '\x01' && needle[0] != '\x01') {
      i += TextTokenSize(text, i);
      continue;
    }
    if (text.compare(i, needle.size(), needle) == 0) return static_cast<int32_t>(i);
    ++i;
  }
  return -1;
}

std::string StripTextCodes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '\x01') {
      out += text[i++];
      continue;
    }
    // The code is the token's third byte; a token cut before it gets -1 and is only skipped.
    const int code = i + 2 < text.size() ? static_cast<unsigned char>(text[i + 2]) : -1;
    if (code == 1) {
      out += '\\';
      // Code 1 always consumes exactly three bytes, whatever its length byte says.
      i = std::min(text.size(), i + 3);
      continue;
    }
    i += TextTokenSize(text, i);
    // With no comma after the token everything left is kept; with a comma but no later "]" the
    // rest after the comma is dropped.
    if (code == 9) {
      const size_t comma = text.find(',', i);
      if (comma == std::string_view::npos) {
        out.append(text.substr(i));
        break;
      }
      out.append(text.substr(i, comma - i));
      const size_t bracket = text.find(']', comma);
      i = bracket == std::string_view::npos ? text.size() : bracket + 1;
    } else if (code == 23 || code == 34) {
      const size_t bracket = text.find(']', i);
      i = bracket == std::string_view::npos ? text.size() : bracket + 1;
    }
  }
  return out;
}

std::string ReplaceAll(std::string_view text, std::string_view search,
                       std::string_view replacement) {
  std::string out(text);
  if (search.empty()) return out;
  size_t at = 0;
  while ((at = out.find(search, at)) != std::string::npos) {
    out.replace(at, search.size(), replacement);
    // Searching resumes after the inserted text, so replacing "a" by "aa" ends instead of
    // repeating.
    at += replacement.size();
  }
  return out;
}

int32_t TextDisplayWidth(std::string_view text) {
  int32_t width = 0;
  size_t i = 0;
  while (i < text.size() && text[i] != '\0') {
    const auto b = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    if (b >= 0x20 && b <= 0x7E) {
      length = 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
      length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3;
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4;
    }
    // Bytes 0x00..0x1F, 0x7F..0xC1 and 0xF5..0xFF start no character, count 0 and step one byte.
    if (length == 0) {
      ++i;
      continue;
    }
    if (length == 1) {
      width += 1;
    } else if (length == 3 && b == 0xEF && i + 2 < text.size()) {
      const auto b1 = static_cast<unsigned char>(text[i + 1]);
      const auto b2 = static_cast<unsigned char>(text[i + 2]);
      // EF BD A6..BF, EF BE xx and EF BF 80..9F are the UTF-8 forms of U+FF66..U+FFDF, counted 1.
      const bool halfWidth = (b1 == 0xBD && b2 >= 0xA6 && b2 <= 0xBF) || (b1 == 0xBE) ||
                             (b1 == 0xBF && b2 >= 0x80 && b2 <= 0x9F);
      width += halfWidth ? 1 : 2;
    } else {
      width += 2;
    }
    // A character cut short by the end (or a NUL) still ends the walk there.
    size_t next = i + 1;
    while (next < i + length && next < text.size() && text[next] != '\0') ++next;
    i = next;
  }
  return width;
}

std::string NormalizePath(std::string_view path, std::string_view baseFolder) {
  // Backslashes become "/" first, then every ".." is removed: "..\a\b.txt" becomes "/a/b.txt".
  std::string p = ReplaceAll(ReplaceAll(path, "\\", "/"), "..", "");
  std::string base = ReplaceAll(baseFolder, "//", "/");
  const size_t lastSlash = p.rfind('/');
  // The error code keeps create_directories from throwing, and its result is not looked at here.
  if (p.size() > 1 && lastSlash != std::string::npos) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(base + p.substr(0, lastSlash)), ec);
  }
  // Example: "/a/b.txt" creates base + "/a" and returns "b.txt"; a path without a slash creates
  // nothing and is returned whole.
  return lastSlash == std::string::npos ? p : p.substr(lastSlash + 1);
}

int32_t ParseLeadingInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Capping the running value at 2^32 keeps long digit strings inside int64 while staying above
    // every int32, so the final clamp saturates: "99999999999" gives 2147483647, and with a "-" it
    // gives -2147483648.
    value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t{1} << 32);
  }
  if (negative) value = -value;
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}
