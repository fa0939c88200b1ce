/*
 * Converts text between a locale's code page, UTF-8 and UTF-16 by passing byte strings to
 * Char_ConvertCodePage, taking the code page from the number in a locale name. UTF-16 travels as a
 * little-endian byte string: WideBytes builds it and Utf8ToWide rebuilds characters from its byte
 * pairs. CodedTextToUtf8 converts only the plain runs between 0x01 tokens and copies each token's
 * bytes unchanged.
 */
#include "data/text_convert.h"

#include <cstdlib>

#include "data/data_settings.h"
#include "platform/codepage.h"

int CodePageOfLocale(std::string_view localeName) {
  size_t dot = localeName.find('.');
  std::string_view tail = dot == std::string_view::npos ? localeName : localeName.substr(dot + 1);
  // atoi: optional sign, then digits; anything else ends the number.
  size_t i = 0;
  bool negative = false;
  if (i < tail.size() && (tail[i] == '-' || tail[i] == '+')) negative = tail[i++] == '-';
  int64_t value = 0;
  for (; i < tail.size() && tail[i] >= '0' && tail[i] <= '9'; ++i) {
    value = value * 10 + (tail[i] - '0');
    // Checked after every digit, so a magnitude past 2147483647 gives 0 instead of wrapping;
    // "-2147483648" therefore also gives 0.
    if (value > 0x7FFFFFFF) return 0;
  }
  return static_cast<int>(negative ? -value : value);
}

const char* GameCodePageName() {
  int index = DataSettings().CodePageIndex;
  if (index < 0 || index >= static_cast<int>(Game_CodePageTable.size())) return "";
  return Game_CodePageTable[static_cast<size_t>(index)];
}

std::string CodePageToUtf8(std::string_view text, std::string_view localeName, int32_t* length) {
  std::string out;
  if (!text.empty()) out = Char_ConvertCodePage(text, CodePageOfLocale(localeName), kCodePageUtf8);
  if (length) *length = static_cast<int32_t>(out.size());
  return out;
}

std::string Utf8ToCodePage(std::string_view text, std::string_view localeName) {
  return Char_ConvertCodePage(text, kCodePageUtf8, CodePageOfLocale(localeName));
}

namespace {

std::string WideBytes(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t c : text) {
    // Low byte first: 0x3042 becomes the bytes 0x42, 0x30, the order Utf8ToWide reassembles.
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

}  // namespace

std::string WideToCodePage(std::u16string_view text, std::string_view localeName) {
  // A single-character text keeps its mark, so a lone 0xFEFF is converted, not dropped.
  if (text.size() >= 2 && (text[0] == 0xFEFF || text[0] == 0xFFFE)) text.remove_prefix(1);
  return Char_ConvertCodePage(WideBytes(text), kCodePageUtf16, CodePageOfLocale(localeName));
}

std::u16string Utf8ToWide(std::string_view text) {
  std::string bytes = Char_ConvertCodePage(text, kCodePageUtf8, kCodePageUtf16);
  // Halving drops an odd trailing byte from the converter: 5 bytes give 2 characters.
  std::u16string out(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                   static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
  }
  return out;
}

std::string WideToUtf8(std::u16string_view text) {
  return Char_ConvertCodePage(WideBytes(text), kCodePageUtf16, kCodePageUtf8);
}

std::string CodedTextToUtf8(std::string_view text, std::string_view localeName) {
  if (text.find('\x01') == std::string_view::npos) return CodePageToUtf8(text, localeName);
  std::string out;
  out.reserve(text.size() * 4 + 2);
  size_t runStart = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '\x01') {
      ++i;
      continue;
    }
    out += CodePageToUtf8(text.substr(runStart, i - runStart), localeName);
    unsigned length = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    // L of 16 or more gives up the token split and converts the whole original text, discarding
    // whatever out already holds.
    if (length >= 16) return CodePageToUtf8(text, localeName);
    // A token is L + 1 bytes; a broken one is cut at the text's end and steps at least 1.
    size_t tokenSize = std::max<size_t>(1, length + 1);
    // Example: at i = 10 in a 13-byte text with L = 5 the token would need 6 bytes, but only 3
    // remain, so 3 are copied and the loop ends.
    tokenSize = std::min(tokenSize, text.size() - i);
    out.append(text.substr(i, tokenSize));
    i += tokenSize;
    runStart = i;
  }
  // The run after the last token, which is empty when the text ends with a token.
  out += CodePageToUtf8(text.substr(runStart), localeName);
  return out;
}

bool IsValidUtf8(std::string_view text) {
  return Char_IsValidUtf8(text);
}

bool IsValidUtf8(const char* text) {
  return text != nullptr && IsValidUtf8(std::string_view(text));
}

std::string IntToText(int32_t value) {
  return std::to_string(value);
}
