// The layout of a data archive (format version 8): the 64-byte header, the table block with
// its name, file and directory tables, and the search names by which entries are matched.
// All integers are little-endian; addresses are offsets relative to a region, never
// pointers. Nothing read here is trusted: every accessor checks its bounds.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

inline constexpr size_t kArchiveHeaderSize = 64;
inline constexpr uint16_t kArchiveMagic = 0x5844;  // "DX"
inline constexpr uint16_t kArchiveVersion = 8;
inline constexpr uint32_t kArchiveFlagNoKey = 0x1;       // nothing is enciphered
inline constexpr uint32_t kArchiveFlagPlainTable = 0x2;  // table block stored uncompressed
inline constexpr uint64_t kArchiveNone = ~uint64_t{0};   // "no LZ", "no Huffman", "no parent"
inline constexpr uint64_t kArchiveAttributeDirectory = 0x10;
inline constexpr size_t kArchiveFileEntrySize = 72;
inline constexpr size_t kArchiveDirectorySize = 32;
inline constexpr uint8_t kArchiveHuffmanWhole = 255;

struct Game_ArchiveHeader {
  uint16_t magic = 0;
  uint16_t version = 0;
  uint32_t tableSize = 0;
  uint64_t dataStart = 0;
  uint64_t nameTableStart = 0;
  uint64_t fileTableAddress = 0;
  uint64_t directoryTableAddress = 0;
  uint32_t codePage = 0;
  uint32_t flags = 0;
  uint8_t huffmanKiB = 0;
  uint16_t Variant() const { return static_cast<uint16_t>(flags >> 16); }
};

struct Game_ArchiveFileEntry {
  uint64_t nameAddress = 0;
  uint64_t attributes = 0;
  uint64_t creationTime = 0;
  uint64_t accessTime = 0;
  uint64_t writeTime = 0;
  uint64_t dataAddress = 0;  // directory: address of its directory record
  uint64_t dataSize = 0;
  uint64_t lzSize = kArchiveNone;
  uint64_t huffmanSize = kArchiveNone;
  bool IsDirectory() const { return (attributes & kArchiveAttributeDirectory) != 0; }
};

struct Game_ArchiveDirectory {
  uint64_t entryAddress = 0;
  uint64_t parentAddress = kArchiveNone;
  uint64_t entryCount = 0;
  uint64_t firstEntryAddress = 0;
};

// A name as it is matched: a-z folded to A-Z (whole one-byte characters only), padded with
// 1 to 4 zero bytes to `units` x 4 bytes; parity is the byte sum of the unpadded name.
struct Game_ArchiveSearchName {
  std::string bytes;  // padded, units x 4 bytes
  uint16_t units = 0;
  uint16_t parity = 0;
};

// Reads the header from the first 64 bytes; false when fewer bytes are given.
bool ParseArchiveHeader(std::span<const uint8_t> bytes, Game_ArchiveHeader& out);
bool IsSupportedArchive(const Game_ArchiveHeader& header);

// The code page in effect for names: the stored one when known, else 932.
uint32_t EffectiveArchiveCodePage(uint32_t stored);
// Bytes per character unit: 1, 2 (1200, 1201), 4 (32766, 32767), or -1 when unknown.
int CharUnitSize(uint32_t codePage);
// Length in bytes of the character at `pos` in code page `codePage` (at least 1 unit,
// never past the end).
size_t ArchiveCharLength(uint32_t codePage, std::string_view text, size_t pos);
// The character at `pos` when it is one ASCII character (any unit size), else -1.
int ArchiveCharAscii(uint32_t codePage, std::string_view text, size_t pos, size_t length);

// The upper-cased copy of `name` (a-z only, whole characters only).
std::string FoldArchiveName(uint32_t codePage, std::string_view name);
Game_ArchiveSearchName MakeArchiveSearchName(uint32_t codePage, std::string_view name);

// Converts a UTF-8 text into the archive's code page and back. Unicode code pages are
// converted here; for the others ASCII passes unchanged and other text goes through the
// platform's code-page conversion.
std::string ArchiveTextFromUtf8(uint32_t codePage, std::string_view utf8);
std::string ArchiveTextToUtf8(uint32_t codePage, std::string_view text);

// Checked readers over a decoded table block.
bool ReadArchiveFileEntry(std::span<const uint8_t> table, uint64_t fileTable, uint64_t address,
                          Game_ArchiveFileEntry& out);
bool ReadArchiveDirectory(std::span<const uint8_t> table, uint64_t directoryTable, uint64_t address,
                          Game_ArchiveDirectory& out);
// The name record at `address`: its search name (unpadded view excluded: the whole padded
// bytes), units, parity and the stored name (without its terminating zero unit).
struct Game_ArchiveNameRecord {
  uint16_t units = 0;
  uint16_t parity = 0;
  std::string_view searchBytes;  // units x 4 bytes
  std::string_view storedName;
};
bool ReadArchiveNameRecord(std::span<const uint8_t> table, uint64_t address, int unitSize,
                           Game_ArchiveNameRecord& out);

// Little-endian helpers shared by the archive code.
uint16_t ArchiveLoad16(const uint8_t* p);
uint32_t ArchiveLoad32(const uint8_t* p);
uint64_t ArchiveLoad64(const uint8_t* p);
