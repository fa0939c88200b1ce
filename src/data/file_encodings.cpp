/*
 * Encoders and name checks used around data files: standard Base64 with "=" padding, a form-style
 * URL encoding, a test that a relative data path stays inside its folder, and a movie-extension
 * test.
 */
#include "data/file_utils.h"

std::string EncodeBase64(std::span<const uint8_t> bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  // Each full group of 3 bytes becomes 4 characters, 6 bits apiece, taken from the high bits down.
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t v = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // One or two bytes are left over. Example: 4 input bytes → one full group plus rest 1 → 8
  // characters, the last two "=".
  size_t rest = bytes.size() - i;
  if (rest > 0) {
    uint32_t v = uint32_t(bytes[i]) << 16;
    if (rest == 2) v |= uint32_t(bytes[i + 1]) << 8;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string UrlEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    // Letters, digits and "&*-._=" pass unchanged and a space becomes "+"; every other byte,
    // including each byte of a multibyte UTF-8 character, becomes "%" with two uppercase hex
    // digits.
    if (alnum || c == '&' || c == '*' || c == '-' || c == '.' || c == '=' || c == '_') {
      out += ch;
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

bool IsSafeDataPath(std::string_view path) {
  auto contains = [&](std::string_view s, size_t from = 0) {
    return path.find(s, from) != std::string_view::npos;
  };
  if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return false;  // "//", "\\" too
  // The search starts at 1, so a ".." only at the very start gets through here and is handled by
  // the tests below.
  if (contains("..", 1)) return false;
  if (contains(":") || contains("%")) return false;
  if (contains("./") || contains(".\\")) return false;
  if (contains("../") || contains("..\\")) return false;
  // A component that is exactly "..": only "..", "../x" or "..\x" are left by the tests
  // above, and the last two already contain a parent step.
  if (path == "..") return false;
  return true;
}

bool IsMovieFileName(std::string_view name) {
  // The dot must sit exactly four characters from the end, so the shortest accepted name is five
  // characters; the extension is compared with ASCII letters lowered.
  if (name.size() < 5 || name[name.size() - 4] != '.') return false;
  std::string ext;
  for (char c : name.substr(name.size() - 3)) ext += (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
  return ext == "avi" || ext == "mp4" || ext == "mpg" || ext == "ogv";
}
