// One open data archive: its header, its decoded and checked tables, and the decoding of
// the files it holds. File mode keeps the archive file open and reads on demand; memory
// mode holds the whole archive with every file deciphered in place. Opening checks every
// table address, entry count and stored range, so the accessors below can rely on them:
// a damaged archive does not open.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/archive_format.h"
#include "data/archive_keys.h"

class File_Stream;

// Where a file entry lies: its entry and the directory record that holds it.
struct Game_ArchiveEntryRef {
  Game_ArchiveFileEntry entry;
  uint64_t entryAddress = 0;
  uint64_t directoryAddress = 0;
};

class DataArchive {
 public:
  DataArchive();
  ~DataArchive();
  DataArchive(const DataArchive&) = delete;
  DataArchive& operator=(const DataArchive&) = delete;

  // `path` goes to File_OpenPlain; `keyText` is the key string (cut to 63 bytes) or the
  // default key text. False, and nothing held, when the archive cannot be opened.
  bool OpenFromFile(std::string_view path, std::string_view keyText);
  bool OpenIntoMemory(std::string_view path, std::string_view keyText);
  // Memory mode over bytes already read (the archive takes them).
  bool OpenFromImage(std::vector<uint8_t> image, std::string_view keyText);
  void Close();

  bool IsOpen() const { return open_; }
  bool IsMemory() const { return memory_; }
  const std::string& Path() const { return path_; }
  const Game_ArchiveHeader& Header() const { return header_; }
  uint32_t CodePage() const { return codePage_; }
  int UnitSize() const;
  bool NoKey() const { return noKey_; }

  // Table access. Addresses are those of the archive's tables; false when out of range.
  bool Directory(uint64_t address, Game_ArchiveDirectory& out) const;
  bool Entry(uint64_t address, Game_ArchiveFileEntry& out) const;
  bool Name(uint64_t nameAddress, Game_ArchiveNameRecord& out) const;
  // The search name without its padding.
  std::string_view SearchName(const Game_ArchiveNameRecord& record) const;

  // Walks `path` (in the archive's code page, "\" or "/" between components; "." stays,
  // ".." goes up, a leading separator starts at the root) from directory `from`. On
  // failure `reached` is where the walk stopped and `failedName` the component that could
  // not be entered.
  bool WalkDirectories(uint64_t from, std::string_view path, uint64_t& reached,
                       std::string* failedName) const;
  // Seeks an entry by name among a directory's entries (directories or files only).
  bool FindInDirectory(uint64_t directory, std::string_view name, bool directories,
                       Game_ArchiveEntryRef& out) const;
  // The file (not directory) entry that `path` names, from the root.
  bool FindFileEntry(std::string_view path, Game_ArchiveEntryRef& out) const;

  // The file's 7-byte key (key text, its search name, its directories' search names).
  Game_ArchiveKey FileKey(const Game_ArchiveEntryRef& ref) const;
  // Length of a file's stored bytes (checked against the archive when it opened).
  uint64_t StoredLength(const Game_ArchiveFileEntry& entry) const;
  // Decodes a whole LZ- or Huffman-coded file into `out` (data-size bytes).
  bool DecodeFile(const Game_ArchiveEntryRef& ref, std::vector<uint8_t>& out);
  // Reads stored (uncoded) bytes of a file, deciphered: from the image in memory mode, or
  // through `stream` (an open file on the archive) in file mode.
  bool ReadPlainBytes(const Game_ArchiveEntryRef& ref, const Game_ArchiveKey& key,
                      File_Stream* stream, uint64_t offset, std::span<uint8_t> out) const;

 private:
  bool OpenCommon(std::string_view keyText);
  bool ReadAt(uint64_t offset, std::span<uint8_t> out) const;
  bool DecodeTableBlock();
  bool CheckTree();
  void DecodeImageFiles();
  bool ReadStored(const Game_ArchiveEntryRef& ref, std::vector<uint8_t>& out);

  bool open_ = false;
  bool memory_ = false;
  bool noKey_ = false;
  std::string path_;
  std::string keyText_;
  Game_ArchiveKey key_{};
  Game_ArchiveHeader header_;
  uint32_t codePage_ = 932;
  uint64_t fileSize_ = 0;
  std::vector<uint8_t> image_;         // memory mode
  std::unique_ptr<File_Stream> file_;  // file mode
  std::vector<uint8_t> table_;
  // Every file (not directory) entry with the directory that holds it.
  std::vector<std::pair<uint64_t, uint64_t>> fileEntries_;
};
