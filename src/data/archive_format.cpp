/*
 * Decodes the little-endian archive header, file-entry, directory and name records from raw bytes,
 * and handles entry names in the archive's code page. Every name routine first asks CharUnitSize
 * for the unit width and then takes one of two paths. Pages with 2- or 4-byte units are read and
 * written here through UnitValue and AppendUnit. Byte-oriented pages find multi-byte characters
 * through Char_IsLeadByte or the UTF-8 lead byte. ArchiveCharLength and ArchiveCharAscii feed
 * FoldArchiveName, whose output MakeArchiveSearchName pads into the search form, while the record
 * readers check bounds against the table span and return views that live only as long as those
 * table bytes.
 */
#include "data/archive_format.h"

#include <algorithm>
#include <cstring>

#include "platform/codepage.h"

// Assembles the bytes low byte first: {0x34, 0x12} gives 0x1234. The caller must have the bytes
// available, since nothing is bounds-checked here.
uint16_t ArchiveLoad16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t ArchiveLoad32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// The first four bytes form the low half, so 64-bit values are little-endian like the 16- and
// 32-bit ones.
uint64_t ArchiveLoad64(const uint8_t* p) {
  return uint64_t{ArchiveLoad32(p)} | uint64_t{ArchiveLoad32(p + 4)} << 32;
}

// Only the first 49 bytes carry fields; the remaining bytes of the required 64 are not read. Magic
// and version are not checked here but by IsSupportedArchive.
bool ParseArchiveHeader(std::span<const uint8_t> bytes, Game_ArchiveHeader& out) {
  if (bytes.size() < kArchiveHeaderSize) return false;
  const uint8_t* p = bytes.data();
  out.magic = ArchiveLoad16(p);
  out.version = ArchiveLoad16(p + 2);
  out.tableSize = ArchiveLoad32(p + 4);
  out.dataStart = ArchiveLoad64(p + 8);
  out.nameTableStart = ArchiveLoad64(p + 16);
  out.fileTableAddress = ArchiveLoad64(p + 24);
  out.directoryTableAddress = ArchiveLoad64(p + 32);
  out.codePage = ArchiveLoad32(p + 40);
  out.flags = ArchiveLoad32(p + 44);
  out.huffmanKiB = p[48];
  return true;
}

// Only magic and version decide support; the other header fields are not looked at.
bool IsSupportedArchive(const Game_ArchiveHeader& header) {
  return header.magic == kArchiveMagic && header.version == kArchiveVersion;
}

// Any unlisted value, for example 0, falls back to 932. Every result is therefore a page that
// CharUnitSize knows, so it never returns -1 for it.
uint32_t EffectiveArchiveCodePage(uint32_t stored) {
  switch (stored) {
    case 932:
    case 936:
    case 949:
    case 950:
    case 1200:
    case 1201:
    case 1252:
    case 32764:
    case 32766:
    case 32767:
    case 65001:
      return stored;
    default:
      return 932;
  }
}

// An unknown page gives -1. The name routines test only for 2 and 4, so they treat such a page
// like a one-byte page.
int CharUnitSize(uint32_t codePage) {
  switch (codePage) {
    case 932:
    case 936:
    case 949:
    case 950:
    case 1252:
    case 32764:
    case 32765:
    case 65001:
      return 1;
    case 1200:
    case 1201:
      return 2;
    case 32766:
    case 32767:
      return 4;
    default:
      return -1;
  }
}

namespace {

// Classifies by the lead byte alone: bytes below 0xC0, stray continuation bytes 0x80-0xBF
// included, count as one byte, and 0xF0 and above all count as four.
size_t Utf8SequenceLength(uint8_t b) {
  if (b < 0xC0) return 1;
  if (b < 0xE0) return 2;
  if (b < 0xF0) return 3;
  return 4;
}

// Unit value at `pos` for 2- and 4-byte code pages (little-endian for 1200 and 32766).
uint32_t UnitValue(uint32_t codePage, std::string_view text, size_t pos) {
  const auto* p = reinterpret_cast<const uint8_t*>(text.data()) + pos;
  switch (codePage) {
    case 1200:
      return uint32_t{p[0]} | uint32_t{p[1]} << 8;
    case 1201:
      return uint32_t{p[1]} | uint32_t{p[0]} << 8;
    case 32766:
      return ArchiveLoad32(p);
    // The default branch reads four bytes big-endian, which serves 32767. The caller must ensure
    // the whole unit lies inside text.
    default:
      return uint32_t{p[3]} | uint32_t{p[2]} << 8 | uint32_t{p[1]} << 16 | uint32_t{p[0]} << 24;
  }
}

// Writes the unit in the same byte order that UnitValue reads it, so UnitValue returns the low 16
// or 32 bits of what was appended.
void AppendUnit(uint32_t codePage, std::string& out, uint32_t value) {
  auto put = [&](int shift) { out.push_back(static_cast<char>((value >> shift) & 0xFF)); };
  switch (codePage) {
    case 1200:
      put(0);
      put(8);
      break;
    case 1201:
      put(8);
      put(0);
      break;
    case 32766:
      put(0);
      put(8);
      put(16);
      put(24);
      break;
    default:
      put(24);
      put(16);
      put(8);
      put(0);
      break;
  }
}

// Decodes UTF-8 leniently: a bad byte stands for itself.
std::u32string Utf8ToCodePoints(std::string_view utf8) {
  std::u32string out;
  for (size_t i = 0; i < utf8.size();) {
    auto b = static_cast<uint8_t>(utf8[i]);
    size_t n = Utf8SequenceLength(b);
    // A single-byte value, or a lead byte whose sequence would run past the end, is pushed as its
    // own byte value. Decoding then resumes at the next byte, so no input byte is skipped.
    if (n == 1 || i + n > utf8.size()) {
      out.push_back(b);
      ++i;
      continue;
    }
    // The mask keeps the lead byte's payload bits: 0x1F for n=2, 0x0F for 3 and 0x07 for 4. For E3
    // 81 82 this gives 0x03, then 0xC1, then 0x3042.
    uint32_t cp = b & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) cp = cp << 6 | (static_cast<uint8_t>(utf8[i + k]) & 0x3F);
    out.push_back(cp);
    i += n;
  }
  return out;
}

void AppendUtf8(std::string& out, uint32_t cp) {
  // The ranges mirror Utf8ToCodePoints: below 0x80 one byte, below 0x800 two, below 0x10000 three,
  // else four.
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | cp >> 6));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | cp >> 12));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | ((cp >> 18) & 0x07)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Lets the conversions skip the platform call when every byte is below 0x80.
bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<uint8_t>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

// pos must be less than text.size(). On 2-byte pages a high surrogate (0xD800-0xDBFF) makes the
// character four bytes, but only when four bytes remain. The final min clamps the result to what
// is left, so a UTF-8 lead 0xE3 with two bytes remaining yields 2.
size_t ArchiveCharLength(uint32_t codePage, std::string_view text, size_t pos) {
  size_t left = text.size() - pos;
  int unit = CharUnitSize(codePage);
  size_t n = 1;
  if (unit == 2) {
    n = 2;
    if (left >= 4) {
      uint32_t v = UnitValue(codePage, text, pos);
      if (v >= 0xD800 && v <= 0xDBFF) n = 4;
    }
  } else if (unit == 4) {
    n = 4;
  } else {
    auto b = static_cast<uint8_t>(text[pos]);
    if (codePage == 65001)
      n = Utf8SequenceLength(b);
    else if (Char_IsLeadByte(static_cast<int>(codePage), b))
      n = 2;
  }
  return n < left ? n : left;
}

int ArchiveCharAscii(uint32_t codePage, std::string_view text, size_t pos, size_t length) {
  int unit = CharUnitSize(codePage);
  if (unit == 2 || unit == 4) {
    // Requiring exactly one unit means a double-byte character never reports as ASCII, even when
    // its trail byte lies in a-z, so FoldArchiveName leaves such a character whole.
    if (length != static_cast<size_t>(unit)) return -1;
    uint32_t v = UnitValue(codePage, text, pos);
    return v < 0x80 ? static_cast<int>(v) : -1;
  }
  if (length != 1) return -1;
  auto b = static_cast<uint8_t>(text[pos]);
  return b < 0x80 ? b : -1;
}

std::string FoldArchiveName(uint32_t codePage, std::string_view name) {
  std::string out(name);
  int unit = CharUnitSize(codePage);
  for (size_t i = 0; i < out.size();) {
    size_t n = ArchiveCharLength(codePage, out, i);
    int c = ArchiveCharAscii(codePage, out, i, n);
    if (c >= 'a' && c <= 'z') {
      // ArchiveCharAscii succeeds only when n equals the unit size, so the replacement has the
      // same length as the bytes it replaces and i stays on character boundaries.
      if (unit == 2 || unit == 4) {
        std::string folded;
        AppendUnit(codePage, folded, static_cast<uint32_t>(c - 'a' + 'A'));
        out.replace(i, n, folded);
      } else {
        out[i] = static_cast<char>(c - 'a' + 'A');
      }
    }
    i += n;
  }
  return out;
}

Game_ArchiveSearchName MakeArchiveSearchName(uint32_t codePage, std::string_view name) {
  Game_ArchiveSearchName out;
  std::string folded = FoldArchiveName(codePage, name);
  uint32_t parity = 0;
  for (char c : folded) parity += static_cast<uint8_t>(c);
  // A 5-byte folded name gives 5/4+1 = 2 units, which is 8 bytes with three zero bytes of padding.
  // An 8-byte name still gets 3 units and four zero bytes. Parity is the byte sum kept modulo
  // 65536.
  out.units = static_cast<uint16_t>(folded.size() / 4 + 1);
  out.parity = static_cast<uint16_t>(parity);
  out.bytes = folded;
  out.bytes.resize(size_t{out.units} * 4, '\0');
  return out;
}

std::string ArchiveTextFromUtf8(uint32_t codePage, std::string_view utf8) {
  int unit = CharUnitSize(codePage);
  if (unit == 2 || unit == 4) {
    std::string out;
    for (uint32_t cp : Utf8ToCodePoints(utf8)) {
      // Only 2-byte pages split code points above 0xFFFF into surrogate pairs. U+1F600 becomes
      // 0xF600 after the subtraction, giving 0xD83D and 0xDE00. 4-byte pages store the code point
      // whole.
      if (unit == 2 && cp >= 0x10000) {
        cp -= 0x10000;
        AppendUnit(codePage, out, 0xD800 | (cp >> 10));
        AppendUnit(codePage, out, 0xDC00 | (cp & 0x3FF));
      } else {
        AppendUnit(codePage, out, cp);
      }
    }
    return out;
  }
  // Pages 65001 and 32764 keep the UTF-8 bytes unchanged; for the other pages, pure ASCII also
  // skips the platform conversion.
  if (codePage == 65001 || codePage == 32764 || IsAscii(utf8)) return std::string(utf8);
  return Char_ConvertCodePage(utf8, kCodePageUtf8, static_cast<int>(codePage));
}

std::string ArchiveTextToUtf8(uint32_t codePage, std::string_view text) {
  int unit = CharUnitSize(codePage);
  if (unit == 2 || unit == 4) {
    std::string out;
    size_t u = static_cast<size_t>(unit);
    // Steps one whole unit at a time, so trailing bytes that do not fill a unit are not converted.
    for (size_t i = 0; i + u <= text.size(); i += u) {
      uint32_t v = UnitValue(codePage, text, i);
      // A high surrogate joins with a following low one into one code point. Any other unit is
      // written as its own value.
      if (unit == 2 && v >= 0xD800 && v <= 0xDBFF && i + 2 * u <= text.size()) {
        uint32_t low = UnitValue(codePage, text, i + u);
        if (low >= 0xDC00 && low <= 0xDFFF) {
          v = 0x10000 + ((v - 0xD800) << 10) + (low - 0xDC00);
          i += u;
        }
      }
      AppendUtf8(out, v);
    }
    return out;
  }
  if (codePage == 65001 || codePage == 32764 || IsAscii(text)) return std::string(text);
  return Char_ConvertCodePage(text, static_cast<int>(codePage), kCodePageUtf8);
}

namespace {

// The `size` bytes of a record at `address` inside the sub-table starting at `base`, or null
// when they do not lie wholly inside the table.
const uint8_t* TableRecord(std::span<const uint8_t> table, uint64_t base, uint64_t address,
                           uint64_t size) {
  // The tests are ordered so that each subtraction only runs on values already known not to
  // underflow. Example: a 100-byte table with base 90 and address 8 leaves 2 bytes, so a 72-byte
  // record is refused.
  if (base > table.size() || address > table.size() - base ||
      size > table.size() - base - address) {
    return nullptr;
  }
  return table.data() + base + address;
}

}  // namespace

bool ReadArchiveFileEntry(std::span<const uint8_t> table, uint64_t fileTable, uint64_t address,
                          Game_ArchiveFileEntry& out) {
  const uint8_t* p = TableRecord(table, fileTable, address, kArchiveFileEntrySize);
  if (p == nullptr) return false;
  // Nine 8-byte fields fill exactly kArchiveFileEntrySize (72) bytes.
  out.nameAddress = ArchiveLoad64(p);
  out.attributes = ArchiveLoad64(p + 8);
  out.creationTime = ArchiveLoad64(p + 16);
  out.accessTime = ArchiveLoad64(p + 24);
  out.writeTime = ArchiveLoad64(p + 32);
  out.dataAddress = ArchiveLoad64(p + 40);
  out.dataSize = ArchiveLoad64(p + 48);
  out.lzSize = ArchiveLoad64(p + 56);
  out.huffmanSize = ArchiveLoad64(p + 64);
  return true;
}

bool ReadArchiveDirectory(std::span<const uint8_t> table, uint64_t directoryTable, uint64_t address,
                          Game_ArchiveDirectory& out) {
  const uint8_t* p = TableRecord(table, directoryTable, address, kArchiveDirectorySize);
  if (p == nullptr) return false;
  // Four 8-byte fields fill exactly kArchiveDirectorySize (32) bytes.
  out.entryAddress = ArchiveLoad64(p);
  out.parentAddress = ArchiveLoad64(p + 8);
  out.entryCount = ArchiveLoad64(p + 16);
  out.firstEntryAddress = ArchiveLoad64(p + 24);
  return true;
}

bool ReadArchiveNameRecord(std::span<const uint8_t> table, uint64_t address, int unitSize,
                           Game_ArchiveNameRecord& out) {
  // Refuses an address that leaves fewer than the 4 bytes of units and parity. Testing address
  // first keeps table.size() - address from underflowing.
  if (address > table.size() || table.size() - address < 4) return false;
  const uint8_t* p = table.data() + address;
  out.units = ArchiveLoad16(p);
  out.parity = ArchiveLoad16(p + 2);
  uint64_t left = table.size() - address - 4;
  uint64_t searchLength = uint64_t{out.units} * 4;
  // A unit count of zero is refused, so searchBytes is never empty.
  if (out.units == 0 || searchLength > left) return false;
  out.searchBytes = std::string_view(reinterpret_cast<const char*>(p + 4), searchLength);
  // The stored name has as many bytes as the search name, so its zero unit comes within
  // the search name's padded length; a name without one there is damaged.
  size_t unit = unitSize > 0 ? static_cast<size_t>(unitSize) : 1;
  const char* stored = reinterpret_cast<const char*>(p + 4 + searchLength);
  // The scan covers at most the search length plus one unit, fewer if the table ends first. With
  // one-byte units and 2 search units, the 8 search bytes mean the zero must lie within the next 9
  // bytes.
  size_t storedLeft =
      static_cast<size_t>(std::min<uint64_t>(left - searchLength, searchLength + unit));
  // Zero units are sought only at unit-aligned offsets, so a zero byte inside a 2- or 4-byte
  // character does not end the name.
  for (size_t i = 0; i + unit <= storedLeft; i += unit) {
    bool zero = true;
    for (size_t k = 0; k < unit; ++k) zero = zero && stored[i + k] == 0;
    if (zero) {
      out.storedName = std::string_view(stored, i);
      return true;
    }
  }
  return false;
}
