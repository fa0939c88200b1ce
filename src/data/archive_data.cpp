/*
 * Opens an archive from a file kept open, from a file read whole into memory, or from bytes
 * already in memory; each path ends in OpenCommon, which reads the header, deciphers and decodes
 * the table block, and checks the directory tree before marking the archive open. Every open
 * begins with Close, and a failed open closes again, so a failed open holds nothing. Later
 * accessors read table_ at addresses CheckTree already tested, and file bytes come from image_ or
 * file_ through ReadAt. In memory mode every file is deciphered once at open, so reads of the
 * image skip the XOR; in file mode each read deciphers with the file's own key from FileKey.
 */
#include "data/archive_data.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_set>

#include "data/archive_huffman.h"
#include "data/archive_lz.h"
#include "platform/file_archive.h"

namespace {

// Decoded files and tables larger than this are refused: the file layer treats anything
// beyond 2 GiB as unreadable, and a damaged size must never drive a huge allocation.
constexpr uint64_t kMaxDecoded = uint64_t{1} << 31;

// Returns false instead of throwing when the size passes kMaxDecoded or memory runs out.
bool Allocate(std::vector<uint8_t>& buffer, uint64_t size) {
  if (size > kMaxDecoded) return false;
  try {
    buffer.assign(static_cast<size_t>(size), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Splits at "\" and "/" (whole characters of the code page); empty components stay, so a
// leading separator gives an empty first component.
std::vector<std::string_view> SplitComponents(uint32_t codePage, std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  // Steps one code-page character at a time, so a byte inside a double-byte character is never
  // taken for a separator.
  for (size_t i = 0; i < path.size();) {
    size_t n = ArchiveCharLength(codePage, path, i);
    int c = ArchiveCharAscii(codePage, path, i, n);
    if (c == '\\' || c == '/') {
      parts.push_back(path.substr(start, i - start));
      start = i + n;
    }
    i += n;
  }
  // The last part is pushed even when empty: "a/" gives {"a", ""}, which FindFileEntry reads as a
  // folder path, and "" gives {""}, so the result always has at least one part.
  parts.push_back(path.substr(start));
  return parts;
}

// True only when `name` is exactly `count` dot characters: with count 2, ".." passes while "...",
// "." and ".a" fail.
bool IsDots(uint32_t codePage, std::string_view name, int count) {
  size_t at = 0;
  for (int k = 0; k < count; ++k) {
    if (at >= name.size()) return false;
    size_t n = ArchiveCharLength(codePage, name, at);
    if (ArchiveCharAscii(codePage, name, at, n) != '.') return false;
    at += n;
  }
  return at == name.size();
}

}  // namespace

DataArchive::DataArchive() = default;
DataArchive::~DataArchive() = default;

// Falls back to one byte when CharUnitSize gives no positive unit for the code page.
int DataArchive::UnitSize() const {
  int unit = CharUnitSize(codePage_);
  return unit > 0 ? unit : 1;
}

// shrink_to_fit releases the image and table memory, not just their contents; key_, codePage_ and
// fileSize_ stay as they are, and each open sets them again before use.
void DataArchive::Close() {
  open_ = memory_ = noKey_ = false;
  path_.clear();
  keyText_.clear();
  image_.clear();
  image_.shrink_to_fit();
  file_.reset();
  table_.clear();
  table_.shrink_to_fit();
  fileEntries_.clear();
  header_ = Game_ArchiveHeader();
}

bool DataArchive::OpenFromFile(std::string_view path, std::string_view keyText) {
  Close();
  file_ = File_OpenPlain(path);
  if (!file_) return false;
  // The position after seeking to the end (origin 2) is taken as the size; a negative result
  // counts as empty, which then fails the header read.
  int64_t size = file_->Seek(0, 2);
  file_->Seek(0, 0);
  fileSize_ = size > 0 ? static_cast<uint64_t>(size) : 0;
  path_ = std::string(path);
  if (!OpenCommon(keyText)) {
    Close();
    return false;
  }
  return true;
}

bool DataArchive::OpenIntoMemory(std::string_view path, std::string_view keyText) {
  Close();
  std::unique_ptr<File_Stream> file = File_OpenPlain(path);
  if (!file) return false;
  int64_t size = file->Seek(0, 2);
  file->Seek(0, 0);
  std::vector<uint8_t> image;
  // A negative size, a size past kMaxDecoded, or a short read fails before the image is used, so
  // the image always holds the whole file.
  if (size < 0 || !Allocate(image, static_cast<uint64_t>(size))) return false;
  if (file->Read(image.data(), size) != size) return false;
  file.reset();
  // path_ is set only after OpenFromImage succeeds, because the Close it begins with would clear
  // it.
  if (!OpenFromImage(std::move(image), keyText)) return false;
  path_ = std::string(path);
  return true;
}

bool DataArchive::OpenFromImage(std::vector<uint8_t> image, std::string_view keyText) {
  Close();
  image_ = std::move(image);
  memory_ = true;
  fileSize_ = image_.size();
  if (!OpenCommon(keyText)) {
    Close();
    return false;
  }
  // Deciphering every file now lets ReadPlainBytes and ReadStored copy from the image with no XOR.
  DecodeImageFiles();
  return true;
}

bool DataArchive::ReadAt(uint64_t offset, std::span<uint8_t> out) const {
  // Offset is tested first and size is compared against the remainder, so offset + size is never
  // computed and cannot wrap.
  if (offset > fileSize_ || out.size() > fileSize_ - offset) return false;
  if (out.empty()) return true;
  if (memory_) {
    std::copy_n(image_.data() + offset, out.size(), out.data());
    return true;
  }
  // The seek must land exactly on the offset asked for, and a short read fails too.
  if (file_->Seek(static_cast<int64_t>(offset), 0) != static_cast<int64_t>(offset)) return false;
  return file_->Read(out.data(), static_cast<int64_t>(out.size())) ==
         static_cast<int64_t>(out.size());
}

bool DataArchive::OpenCommon(std::string_view keyText) {
  // Only the first kArchiveKeyStringMax bytes of the key text count, both for this table key and
  // for every file key built later from keyText_.
  keyText_ = std::string(keyText.substr(0, kArchiveKeyStringMax));
  key_ = MakeArchiveKey(keyText_);
  uint8_t raw[kArchiveHeaderSize];
  // raw is exactly one header long, so an archive shorter than the header fails here.
  if (!ReadAt(0, raw) || !ParseArchiveHeader(raw, header_) || !IsSupportedArchive(header_)) {
    return false;
  }
  noKey_ = (header_.flags & kArchiveFlagNoKey) != 0;
  codePage_ = EffectiveArchiveCodePage(header_.codePage);
  if (!DecodeTableBlock() || !CheckTree()) return false;
  open_ = true;
  return true;
}

// A plain table is tableSize bytes read as they are; otherwise everything from nameTableStart to
// the end of the archive is the Huffman stream, decoded to an LZ stream and then to the table,
// whose decoded size must equal tableSize. Either way the stored bytes are XORed with the archive
// key from position 0 unless the archive has no key.
bool DataArchive::DecodeTableBlock() {
  const uint64_t start = header_.nameTableStart;
  if (start > fileSize_) return false;
  if (header_.flags & kArchiveFlagPlainTable) {
    if (header_.tableSize > fileSize_ - start || !Allocate(table_, header_.tableSize)) return false;
    if (!ReadAt(start, table_)) return false;
    if (!noKey_) XorArchiveData(table_, key_, 0);
    return true;
  }
  std::vector<uint8_t> stored, lz;
  if (!Allocate(stored, fileSize_ - start) || !ReadAt(start, stored)) return false;
  if (!noKey_) XorArchiveData(stored, key_, 0);
  int64_t lzSize = ArchiveHuffmanDecodedSize(stored);
  if (lzSize < 0 || !Allocate(lz, static_cast<uint64_t>(lzSize)) ||
      DecodeArchiveHuffman(stored, lz) < 0) {
    return false;
  }
  // The Huffman input is freed before table_ is allocated, so at most two of the three buffers are
  // held at once.
  stored = {};
  if (ArchiveLzDecodedSize(lz) != header_.tableSize || !Allocate(table_, header_.tableSize)) {
    return false;
  }
  return DecodeArchiveLz(lz, table_) >= 0;
}

// Visits every directory once from the root and checks what later accessors rely on:
// readable entries and names, directory records that point back at their parent and
// entry, no directory reached twice, and every file's stored bytes inside the archive.
bool DataArchive::CheckTree() {
  Game_ArchiveDirectory root;
  // Walks towards the root stop at the directory without a parent: the root must be it.
  if (!Directory(0, root) || root.parentAddress != kArchiveNone) return false;
  std::vector<uint64_t> pending{0};
  std::unordered_set<uint64_t> seen{0};
  fileEntries_.clear();
  const uint64_t dataEnd = fileSize_;
  uint64_t entryBudget = table_.size() / kArchiveFileEntrySize;
  while (!pending.empty()) {
    uint64_t address = pending.back();
    pending.pop_back();
    Game_ArchiveDirectory dir;
    if (!Directory(address, dir)) return false;
    // Each entry belongs to one directory, so the entries visited in all directories
    // together fit in the table; more means ranges shared between directories.
    if (dir.entryCount > entryBudget) return false;
    entryBudget -= dir.entryCount;
    for (uint64_t i = 0; i < dir.entryCount; ++i) {
      uint64_t entryAddress = dir.firstEntryAddress + i * kArchiveFileEntrySize;
      // Fails when a large index makes the address wrap past the uint64_t range.
      if (entryAddress < dir.firstEntryAddress) return false;
      Game_ArchiveFileEntry entry;
      Game_ArchiveNameRecord name;
      // Reading every entry and name here lets later reads of checked entries rely on them
      // succeeding.
      if (!Entry(entryAddress, entry) || !Name(entry.nameAddress, name)) return false;
      if (entry.IsDirectory()) {
        Game_ArchiveDirectory child;
        if (!Directory(entry.dataAddress, child) || child.parentAddress != address ||
            child.entryAddress != entryAddress || !seen.insert(entry.dataAddress).second) {
          return false;
        }
        pending.push_back(entry.dataAddress);
        continue;
      }
      // Coded files are decoded whole into memory: their size must be one we can hold.
      bool coded = entry.lzSize != kArchiveNone || entry.huffmanSize != kArchiveNone;
      if (coded && entry.dataSize > kMaxDecoded) return false;
      if (entry.lzSize != kArchiveNone && entry.lzSize > kMaxDecoded) return false;
      // The range test subtracts step by step, so dataStart + dataAddress + length is never formed
      // and cannot wrap; StoredLength gives kArchiveNone when its own sum would.
      uint64_t length = StoredLength(entry);
      if (length == kArchiveNone || header_.dataStart > dataEnd ||
          entry.dataAddress > dataEnd - header_.dataStart ||
          length > dataEnd - header_.dataStart - entry.dataAddress) {
        return false;
      }
      // Recorded as (entry address, directory address), the pair DecodeImageFiles needs to build
      // each file's key.
      fileEntries_.emplace_back(entryAddress, address);
    }
  }
  return true;
}

// With no Huffman stage the stored bytes are the LZ stream if any, else the raw data. With Huffman
// and huffmanKiB = N, only the first and last N KiB are coded unless the stream is at most 2N KiB
// or the header marks it whole; the uncoded middle follows, e.g. N = 1, a 10,000-byte stream and a
// 900-byte coded part give 900 + (10,000 − 2,048) = 8,852.
uint64_t DataArchive::StoredLength(const Game_ArchiveFileEntry& entry) const {
  if (entry.huffmanSize == kArchiveNone) {
    return entry.lzSize != kArchiveNone ? entry.lzSize : entry.dataSize;
  }
  uint64_t x = entry.lzSize != kArchiveNone ? entry.lzSize : entry.dataSize;
  uint64_t ends = uint64_t{header_.huffmanKiB} * 1024;
  if (header_.huffmanKiB == kArchiveHuffmanWhole || x <= 2 * ends) return entry.huffmanSize;
  uint64_t middle = x - 2 * ends;
  // Keeping the sum below kArchiveNone means a returned kArchiveNone can only mean the length is
  // too large.
  if (entry.huffmanSize > kArchiveNone - 1 - middle) return kArchiveNone;
  return entry.huffmanSize + middle;
}

bool DataArchive::Directory(uint64_t address, Game_ArchiveDirectory& out) const {
  return ReadArchiveDirectory(table_, header_.directoryTableAddress, address, out);
}

bool DataArchive::Entry(uint64_t address, Game_ArchiveFileEntry& out) const {
  return ReadArchiveFileEntry(table_, header_.fileTableAddress, address, out);
}

bool DataArchive::Name(uint64_t nameAddress, Game_ArchiveNameRecord& out) const {
  return ReadArchiveNameRecord(table_, nameAddress, UnitSize(), out);
}

// Strips whole trailing units that are all zero bytes: with a 2-byte unit "AB\0\0\0\0" becomes
// "AB"; a unit with any non-zero byte stops the strip, and a tail shorter than one unit stays.
std::string_view DataArchive::SearchName(const Game_ArchiveNameRecord& record) const {
  std::string_view s = record.searchBytes;
  const size_t unit = static_cast<size_t>(UnitSize());
  while (s.size() >= unit) {
    std::string_view last = s.substr(s.size() - unit);
    if (last.find_first_not_of('\0') != std::string_view::npos) break;
    s.remove_suffix(unit);
  }
  return s;
}

bool DataArchive::FindInDirectory(uint64_t directory, std::string_view name, bool directories,
                                  Game_ArchiveEntryRef& out) const {
  Game_ArchiveDirectory dir;
  if (!Directory(directory, dir)) return false;
  // The sought name is built once; entries are compared by unit count and parity before their
  // bytes, and entries whose entry or name cannot be read are skipped, not treated as errors.
  Game_ArchiveSearchName sought = MakeArchiveSearchName(codePage_, name);
  for (uint64_t i = 0; i < dir.entryCount; ++i) {
    uint64_t address = dir.firstEntryAddress + i * kArchiveFileEntrySize;
    Game_ArchiveFileEntry entry;
    Game_ArchiveNameRecord record;
    // Skipping the other kind means a file and a folder of the same name are told apart by
    // `directories`.
    if (!Entry(address, entry) || entry.IsDirectory() != directories) continue;
    if (!Name(entry.nameAddress, record)) continue;
    if (record.units != sought.units || record.parity != sought.parity ||
        record.searchBytes != sought.bytes) {
      continue;
    }
    out.entry = entry;
    out.entryAddress = address;
    out.directoryAddress = directory;
    return true;
  }
  return false;
}

bool DataArchive::WalkDirectories(uint64_t from, std::string_view path, uint64_t& reached,
                                  std::string* failedName) const {
  // reached follows each component entered, so on failure it names the last directory reached.
  reached = from;
  std::vector<std::string_view> parts = SplitComponents(codePage_, path);
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string_view part = parts[i];
    // Empty components after the first, as in "a//b" or a trailing separator, are skipped.
    if (part.empty()) {
      if (i == 0) reached = 0;  // a leading separator starts at the root
      continue;
    }
    if (IsDots(codePage_, part, 1)) continue;
    if (IsDots(codePage_, part, 2)) {
      Game_ArchiveDirectory dir;
      // ".." at the root fails as a component that cannot be entered.
      if (!Directory(reached, dir) || dir.parentAddress == kArchiveNone) {
        if (failedName) *failedName = FoldArchiveName(codePage_, part);
        return false;
      }
      reached = dir.parentAddress;
      continue;
    }
    Game_ArchiveEntryRef ref;
    // Only directory entries match here, so a file of that name counts as not found.
    if (!FindInDirectory(reached, part, true, ref)) {
      if (failedName) *failedName = FoldArchiveName(codePage_, part);
      return false;
    }
    reached = ref.entry.dataAddress;
  }
  return true;
}

bool DataArchive::FindFileEntry(std::string_view path, Game_ArchiveEntryRef& out) const {
  if (!open_) return false;
  std::vector<std::string_view> parts = SplitComponents(codePage_, path);
  // An empty path yields one empty part and fails at the next line.
  std::string_view last = parts.back();
  if (last.empty()) return false;  // a path ending in a separator names a folder
  // Every component before the last must be a folder; the last is sought among the files
  // of the folder reached.
  std::string_view folder = path.substr(0, path.size() - last.size());
  uint64_t reached = 0;
  if (!folder.empty() && !WalkDirectories(0, folder, reached, nullptr)) return false;
  return FindInDirectory(reached, last, false, out);
}

// Collects the file's search name, then each enclosing directory's search name from the nearest
// outwards, stopping before the root, whose name is never added; BuildArchiveFileKeySource
// combines them with keyText_.
Game_ArchiveKey DataArchive::FileKey(const Game_ArchiveEntryRef& ref) const {
  Game_ArchiveNameRecord record;
  std::string fileName;
  if (Name(ref.entry.nameAddress, record)) fileName = std::string(SearchName(record));
  std::vector<std::string> dirs;
  Game_ArchiveDirectory dir;
  uint64_t at = ref.directoryAddress;
  // The tree was checked when the archive opened, so this walk ends at the root.
  while (Directory(at, dir) && dir.parentAddress != kArchiveNone) {
    Game_ArchiveFileEntry entry;
    if (Entry(dir.entryAddress, entry) && Name(entry.nameAddress, record)) {
      dirs.emplace_back(SearchName(record));
    }
    at = dir.parentAddress;
  }
  return MakeArchiveKey(BuildArchiveFileKeySource(keyText_, fileName, dirs, UnitSize()));
}

// The XOR starts at key position dataSize, the same position DecodeImageFiles uses and
// ReadPlainBytes uses for offset 0; in memory mode the bytes were already deciphered at open.
bool DataArchive::ReadStored(const Game_ArchiveEntryRef& ref, std::vector<uint8_t>& out) {
  uint64_t length = StoredLength(ref.entry);
  if (!Allocate(out, length)) return false;
  if (!ReadAt(header_.dataStart + ref.entry.dataAddress, out)) return false;
  if (!memory_ && !noKey_) XorArchiveData(out, FileKey(ref), ref.entry.dataSize);
  return true;
}

// Undoes the stages in order, Huffman then LZ, and checks each decoded size against the entry
// before allocating: the Huffman output must be the LZ-or-raw length (2N KiB when split), the LZ
// output exactly dataSize.
bool DataArchive::DecodeFile(const Game_ArchiveEntryRef& ref, std::vector<uint8_t>& out) {
  const Game_ArchiveFileEntry& e = ref.entry;
  std::vector<uint8_t> stored;
  if (!ReadStored(ref, stored)) return false;
  std::vector<uint8_t> x;
  if (e.huffmanSize == kArchiveNone) {
    x = std::move(stored);
  } else {
    const uint64_t xLength = e.lzSize != kArchiveNone ? e.lzSize : e.dataSize;
    const uint64_t ends = uint64_t{header_.huffmanKiB} * 1024;
    const bool whole = header_.huffmanKiB == kArchiveHuffmanWhole || xLength <= 2 * ends;
    std::span<const uint8_t> stream(stored.data(), static_cast<size_t>(e.huffmanSize));
    if (whole) {
      if (static_cast<uint64_t>(ArchiveHuffmanDecodedSize(stream)) != xLength ||
          !Allocate(x, xLength) || DecodeArchiveHuffman(stream, x) < 0) {
        return false;
      }
    } else {
      // The coded part holds the first and the last N KiB; the middle follows uncoded.
      if (static_cast<uint64_t>(ArchiveHuffmanDecodedSize(stream)) != 2 * ends ||
          !Allocate(x, xLength)) {
        return false;
      }
      std::span<uint8_t> both(x.data(), static_cast<size_t>(2 * ends));
      if (DecodeArchiveHuffman(stream, both) < 0) return false;
      // Moves the decoded last N KiB to the end of the buffer: with N KiB = 1,024 and xLength =
      // 5,000, bytes 1,024–2,047 go to 3,976–4,999, and the stored middle then fills 1,024–3,975.
      std::memmove(x.data() + xLength - ends, x.data() + ends, ends);  // may overlap
      std::copy_n(stored.data() + e.huffmanSize, xLength - 2 * ends, x.data() + ends);
    }
  }
  // Without an LZ stage the Huffman output or the stored bytes are the file itself and must
  // already be dataSize long.
  if (e.lzSize == kArchiveNone) {
    if (x.size() != e.dataSize) return false;
    out = std::move(x);
    return true;
  }
  if (ArchiveLzDecodedSize(x) != static_cast<int64_t>(e.dataSize)) return false;
  if (!Allocate(out, e.dataSize)) return false;
  return DecodeArchiveLz(x, out) >= 0;
}

bool DataArchive::ReadPlainBytes(const Game_ArchiveEntryRef& ref, const Game_ArchiveKey& key,
                                 File_Stream* stream, uint64_t offset,
                                 std::span<uint8_t> out) const {
  const Game_ArchiveFileEntry& e = ref.entry;
  // The range is checked against the data size, not the stored length, so this serves only uncoded
  // files.
  if (offset > e.dataSize || out.size() > e.dataSize - offset) return false;
  uint64_t at = header_.dataStart + e.dataAddress + offset;
  if (memory_) {
    // The image was deciphered at open, so it is copied without an XOR.
    std::copy_n(image_.data() + at, out.size(), out.data());
    return true;
  }
  if (!stream) return false;
  // The seek is skipped when the stream already stands at the position, so sequential reads
  // through one stream avoid seeking.
  if (stream->Tell() != static_cast<int64_t>(at) &&
      stream->Seek(static_cast<int64_t>(at), 0) != static_cast<int64_t>(at)) {
    return false;
  }
  if (stream->Read(out.data(), static_cast<int64_t>(out.size())) !=
      static_cast<int64_t>(out.size())) {
    return false;
  }
  // The key position dataSize + offset matches ReadStored, which starts at dataSize for offset 0,
  // so any slice deciphers like the same bytes of a whole read.
  if (!noKey_) XorArchiveData(out, key, e.dataSize + offset);
  return true;
}

// Runs once per memory open, deciphering each file in place with its own key from FileKey from key
// position dataSize; a file whose entry cannot be read or whose stored length is zero is left as
// it is.
void DataArchive::DecodeImageFiles() {
  if (noKey_) return;
  for (const auto& [address, directory] : fileEntries_) {
    Game_ArchiveEntryRef ref;
    ref.entryAddress = address;
    ref.directoryAddress = directory;
    // Stored length, not data size: an empty file may still have a coded stream.
    if (!Entry(address, ref.entry)) continue;
    uint64_t length = StoredLength(ref.entry);
    if (length == 0) continue;
    std::span<uint8_t> bytes(image_.data() + header_.dataStart + ref.entry.dataAddress,
                             static_cast<size_t>(length));
    XorArchiveData(bytes, FileKey(ref), ref.entry.dataSize);
  }
}
