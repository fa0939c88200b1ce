#include "interpreter/text_escapes.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

constexpr char kTokenByte = '\x01';

// Length byte of the current token for each old code (the code byte itself is unchanged);
// 0 for a byte that was never an old code.
constexpr std::array<uint8_t, 256> MakeOldTokenLengths() {
  std::array<uint8_t, 256> lengths{};
  for (int code : {1, 5, 6, 9, 11, 14, 15, 16, 19, 20, 21, 23, 26, 27, 32}) lengths[code] = 2;
  lengths[7] = 3;
  lengths[17] = 4;
  lengths[18] = 4;
  for (int code : {3, 4, 22, 24, 25, 29, 30, 31}) lengths[code] = 5;
  lengths[2] = 6;
  lengths[12] = 6;
  return lengths;
}
constexpr std::array<uint8_t, 256> kOldTokenLengths = MakeOldTokenLengths();

// The spelling an argument-less token (0x01, 2, code) goes back to; empty when it has none.
std::string_view EscapeOf(uint8_t code) {
  switch (code) {
    case 1:
      return "\\";
    case 5:
      return "\\E";
    case 6:
      return "\\N";
    case 9:
      return "\\r[";
    case 11:
      return "\\<";
    case 14:
      return "\\.";
    case 15:
      return "\\!";
    case 16:
      return "\\^";
    case 19:
      return "<L>";
    case 20:
      return "<C>";
    case 21:
      return "<R>";
    case 23:
      return "\\img[";
    case 26:
      return "\\A+";
    case 27:
      return "\\A-";
    case 32:
      return "\\>";
    case 34:
      return "\\imgS[";
    case 40:
      return "\\sh+";
    case 41:
      return "\\sh-";
    default:
      return {};
  }
}

}  // namespace

std::string UpgradeTextTokens(std::string text) {
  if (text.find(kTokenByte) == std::string::npos) return text;
  // One forward pass into a new text: each old token gets its length byte and its argument
  // bytes are copied whole, so a closing 0x01 among them is never taken for a new token.
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const uint8_t next = i + 1 < n ? static_cast<uint8_t>(text[i + 1]) : 0;
    const uint8_t length = kOldTokenLengths[next];
    if (text[i] != kTokenByte || length == 0) {
      out.push_back(text[i]);
      ++i;
      continue;
    }
    out.push_back(kTokenByte);
    out.push_back(static_cast<char>(length));
    out.push_back(static_cast<char>(next));
    // A token cut short by the end of the text keeps what is there.
    const std::size_t args = std::min<std::size_t>(length - 2u, n - (i + 2));
    out.append(text, i + 2, args);
    i += 2 + args;
  }
  return out;
}

std::string RestoreTextEscapes(std::string text) {
  static constexpr std::string_view kShortToken{"\x01\x02", 2};
  static constexpr std::string_view kSixByteToken{"\x01\x05", 2};
  // No escape spelling begins with 0x02 or ends with 0x01, so a replacement never forms a
  // new pair and the search may go on where it stands.
  for (std::size_t at = text.find(kShortToken); at != std::string::npos;
       at = text.find(kShortToken, at)) {
    if (at + 2 >= text.size()) break;
    const std::string_view escape = EscapeOf(static_cast<uint8_t>(text[at + 2]));
    if (escape.empty()) {
      at += 2;
      continue;
    }
    text.replace(at, 3, escape);
    at += escape.size();
  }
  // Removing a token may join a 0x01 before it with a 0x05 after it; that pair counts too.
  for (std::size_t at = text.find(kSixByteToken); at != std::string::npos;
       at = text.find(kSixByteToken, at == 0 ? 0 : at - 1)) {
    text.erase(at, 6);
  }
  return text;
}

std::string RestoreBackslashes(std::string text) {
  static constexpr std::string_view kBackslashToken{"\x01\x02\x01", 3};
  std::size_t at = text.find(kBackslashToken);
  if (at == std::string::npos) return text;
  // One pass that writes behind the read position: a log of megabytes full of paths holds a
  // token in every line, and a replace per token would move the rest of the text each time.
  // The search only reads at or after `at`, which the writes never reach.
  std::size_t out = at;
  while (at != std::string::npos) {
    text[out++] = '\\';
    at += kBackslashToken.size();
    std::size_t next = text.find(kBackslashToken, at);
    const std::size_t end = next == std::string::npos ? text.size() : next;
    std::memmove(text.data() + out, text.data() + at, end - at);
    out += end - at;
    at = next;
  }
  text.resize(out);
  return text;
}
