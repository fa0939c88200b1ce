/*
 * Converts text between code pages with iconv, keeping one cached converter per thread and pair of
 * code pages, and handles iconv's stops by hand. Output is gathered in 1 KB chunks. When iconv
 * stops on input it cannot convert, the loop writes one replacement or an undefined-byte mapping,
 * steps past the bad input, resets the converter's shift state and goes on. The undefined-byte
 * table is searched both ways, by byte and by character, so those bytes of 1252 and 932 come back
 * unchanged after a round trip. Char_IsLeadByte and Char_IsValidUtf8 are separate byte tests that
 * use no converter.
 */
#include "platform/codepage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <utility>

namespace {

// The default code page and the two Unicode pages get iconv's own names; any other number becomes
// "CP" plus its digits, e.g. 1252 gives "CP1252", and iconv_open fails on a name it does not know.
std::string IconvName(int codePage) {
  switch (codePage) {
    case kCodePageDefault:
      return "CP932";
    case kCodePageUtf8:
      return "UTF-8";
    case kCodePageUtf16:
      return "UTF-16LE";
    default:
      return "CP" + std::to_string(codePage);
  }
}

struct Converter {
  // iconv_open reports failure as (iconv_t)-1, so that value marks a converter that cannot be
  // used, and the destructor closes only real handles.
  iconv_t handle = reinterpret_cast<iconv_t>(-1);
  Converter(int from, int to) {
    handle = iconv_open(IconvName(to).c_str(), IconvName(from).c_str());
  }
  ~Converter() {
    if (Valid()) iconv_close(handle);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool Valid() const { return handle != reinterpret_cast<iconv_t>(-1); }
};

Converter& CachedConverter(int from, int to) {
  // thread_local because an iconv_t carries conversion state between calls; each thread's entries
  // live until that thread ends.
  thread_local std::map<std::pair<int, int>, std::unique_ptr<Converter>> cache;
  // operator[] makes an empty slot on first use, which the next line fills; a converter that
  // failed to open stays cached, so later calls for that pair fail at once too.
  auto& slot = cache[{from, to}];
  if (!slot) slot = std::make_unique<Converter>(from, to);
  // Back to the initial shift state for a new text.
  if (slot->Valid()) iconv(slot->handle, nullptr, nullptr, nullptr, nullptr);
  return *slot;
}

// A character given by its code point, written in the target code page's own form.
void AppendCodePoint(std::string& out, char32_t cp, int toCodePage) {
  if (toCodePage == kCodePageUtf8) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      // Callers pass only U+FFFD or a table character, all below U+10000, so two or three bytes
      // are the longest forms needed here.
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  } else if (toCodePage == kCodePageUtf16) {
    // One little-endian unit, low byte first: U+FFFD gives FD FF.
    out += static_cast<char>(cp & 0xFF);
    out += static_cast<char>(cp >> 8);
  } else {
    // Any other target gets "?" because its own form of the character is not built here.
    out += '?';
  }
}

// The bytes that code pages 1252 and 932 leave undefined, and the characters Windows converts
// them to and back: every byte string keeps a text of its own (a file name its own game name).
struct UndefinedByte {
  int codePage;
  unsigned char byte;
  char32_t character;
};
constexpr UndefinedByte kUndefinedBytes[] = {
    {1252, 0x81, 0x81},  {1252, 0x8D, 0x8D},  {1252, 0x8F, 0x8F},  {1252, 0x90, 0x90},
    {1252, 0x9D, 0x9D},  {932, 0x80, 0x80},   {932, 0xA0, 0xF8F0}, {932, 0xFD, 0xF8F1},
    {932, 0xFE, 0xF8F2}, {932, 0xFF, 0xF8F3},
};

const UndefinedByte* UndefinedByteOf(int codePage, unsigned char byte) {
  // The default code page uses the rows of 932.
  if (codePage == kCodePageDefault) codePage = 932;
  for (const UndefinedByte& u : kUndefinedBytes) {
    if (u.codePage == codePage && u.byte == byte) return &u;
  }
  return nullptr;
}

const UndefinedByte* UndefinedByteFor(int codePage, char32_t character) {
  if (codePage == kCodePageDefault) codePage = 932;
  for (const UndefinedByte& u : kUndefinedBytes) {
    if (u.codePage == codePage && u.character == character) return &u;
  }
  return nullptr;
}

// The character of the whole UTF-8 sequence of `length` bytes at `s`.
char32_t Utf8Character(const char* s, size_t length) {
  const unsigned char lead = static_cast<unsigned char>(s[0]);
  // Keeps the lead byte's payload bits: 0x7F >> 3 is 0x0F for three bytes. Trace of E2 82 AC:
  // 0x02, then 0x82, then 0x20AC.
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) c = (c << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
  return c;
}

}  // namespace

std::string Char_ConvertCodePage(std::string_view text, int fromCodePage, int toCodePage) {
  std::string out;
  // Empty input returns before any converter is made.
  if (text.empty()) return out;
  Converter& conv = CachedConverter(fromCodePage, toCodePage);
  if (!conv.Valid()) return out;

  // iconv takes char** for its input; the bytes are only read.
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char chunk[1024];
  while (inLeft > 0) {
    char* dst = chunk;
    size_t dstLeft = sizeof chunk;
    size_t r = iconv(conv.handle, &in, &inLeft, &dst, &dstLeft);
    // Output that iconv made before it stopped is kept, on error too.
    out.append(chunk, static_cast<size_t>(dst - chunk));
    if (r != static_cast<size_t>(-1)) continue;
    // E2BIG only means the chunk is full; the next round starts a fresh chunk at the current
    // input.
    if (errno == E2BIG) continue;
    // An invalid or cut-short sequence: one replacement for its first byte.
    unsigned char bad = static_cast<unsigned char>(*in);
    size_t step = 1;
    if (fromCodePage == kCodePageUtf16) {
      step = 2;
    } else if (fromCodePage == kCodePageUtf8) {
      // The sequence length comes from the lead byte: 0xE3 claims 3 bytes, and a stray
      // continuation byte (0x80..0xBF) gets 1.
      step = bad >= 0xF0 ? 4 : bad >= 0xE0 ? 3 : bad >= 0xC0 ? 2 : 1;
      // A lead byte whose sequence is broken off: drop only the lead byte.
      for (size_t i = 1; i < step; ++i) {
        if (i >= inLeft || (static_cast<unsigned char>(in[i]) & 0xC0) != 0x80) step = 1;
      }
    }
    // From a Unicode source iconv also stops on valid characters the target lacks. Those are
    // looked up in the table, so U+F8F0 sent to 932 comes back as byte 0xA0.
    if (fromCodePage == kCodePageUtf8 || fromCodePage == kCodePageUtf16) {
      // A character the target code page cannot hold ("?" there), or a broken sequence.
      char32_t character = 0xFFFD;
      if (fromCodePage == kCodePageUtf16 && inLeft >= 2) {
        // A little-endian unit: bytes 30 00 read as U+0030.
        character = bad | static_cast<unsigned char>(in[1]) << 8;
      } else if (fromCodePage == kCodePageUtf8 && (step > 1 || bad < 0x80)) {
        character = Utf8Character(in, step);
      }
      if (const UndefinedByte* undefined = UndefinedByteFor(toCodePage, character)) {
        out += static_cast<char>(undefined->byte);
      } else {
        AppendCodePoint(out, 0xFFFD, toCodePage);
      }
    } else if (const UndefinedByte* undefined = UndefinedByteOf(fromCodePage, bad)) {
      AppendCodePoint(out, undefined->character, toCodePage);
    } else {
      // Any other bad byte gives U+FFFD in a Unicode target and "?" in any other.
      AppendCodePoint(out, 0xFFFD, toCodePage);
    }
    // Keeps the step inside the input, e.g. for a lone trailing UTF-16 byte.
    step = std::min(step, inLeft);
    in += step;
    inLeft -= step;
    // Resets the shift state so that the skipped input leaves nothing pending before the next
    // call.
    iconv(conv.handle, nullptr, nullptr, nullptr, nullptr);
  }
  // Flush any pending shift sequence.
  char* dst = chunk;
  size_t dstLeft = sizeof chunk;
  iconv(conv.handle, nullptr, nullptr, &dst, &dstLeft);
  out.append(chunk, static_cast<size_t>(dst - chunk));
  return out;
}

bool Char_IsLeadByte(int codePage, unsigned char byte) {
  switch (codePage) {
    case kCodePageDefault:
    case 932:
      // Shift-JIS lead ranges; 936, 949 and 950 share the single range 0x81..0xFE.
      return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 936:
    case 949:
    case 950:
      return byte >= 0x81 && byte <= 0xFE;
    default:
      return false;
  }
}

bool Char_IsValidUtf8(std::string_view text) {
  size_t i = 0;
  // Stops at the first NUL, so bytes after it are never checked.
  while (i < text.size() && text[i] != '\0') {
    unsigned char b = static_cast<unsigned char>(text[i]);
    size_t follow;
    if (b < 0x80) {
      follow = 0;
    } else if (b >= 0xC0 && b <= 0xDF) {
      follow = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      follow = 2;
    } else if (b >= 0xF0 && b <= 0xF7) {
      follow = 3;
    } else {
      return false;
    }
    for (size_t k = 1; k <= follow; ++k) {
      // A sequence cut off by the end of the view fails.
      if (i + k >= text.size()) return false;
      unsigned char c = static_cast<unsigned char>(text[i + k]);
      if (c < 0x80 || c > 0xBF) return false;
    }
    i += follow + 1;
  }
  return true;
}
