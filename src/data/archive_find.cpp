// Folder searches inside an archive: the entries of one directory in table order, then
// "." and, below the root, "..", each matched against the name pattern.
#include "data/archive_find.h"

#include "data/archive_table.h"
#include "platform/file.h"

namespace {

// Equal only when both characters have the same byte length and the same bytes.
bool SameChar(std::string_view a, size_t ai, size_t an, std::string_view b, size_t bi, size_t bn) {
  return an == bn && a.compare(ai, an, b, bi, bn) == 0;
}

// A zero time gives a default date; the milliseconds come from the 100-nanosecond ticks, e.g.
// 12,345,670,000 / 10,000 = 1,234,567, and % 1000 = 567.
File_Date DateOf(uint64_t fileTime) {
  if (fileTime == 0) return File_Date();
  return File_TimeToLocalDate(File_WindowsTimeToUnix(fileTime),
                              static_cast<int>(fileTime / 10000 % 1000));
}

// Holds the archive reference for its whole life and releases it on destruction under the index it
// was started with.
class ArchiveSearch final : public File_Search {
 public:
  ArchiveSearch(int index, std::shared_ptr<DataArchive> archive, uint64_t directory,
                std::string pattern)
      : index_(index),
        archive_(std::move(archive)),
        directory_(directory),
        pattern_(std::move(pattern)) {}
  ~ArchiveSearch() override { ReleaseArchiveReference(index_, archive_.get()); }

  bool Next(File_FindInfo& out) override {
    Game_ArchiveDirectory dir;
    if (!archive_->Directory(directory_, dir)) return false;
    const uint32_t cp = archive_->CodePage();
    const uint64_t pseudo = dir.parentAddress == kArchiveNone ? 1 : 2;
    // next_ runs past the real entries into one pseudo-entry at the root and two below it: index
    // entryCount is "." and entryCount + 1 is "..", each offered only when the pattern matches it.
    while (next_ < dir.entryCount + pseudo) {
      uint64_t i = next_++;
      if (i >= dir.entryCount) {
        std::string dots = i == dir.entryCount ? "." : "..";
        if (!MatchArchiveWildcard(cp, ArchiveTextFromUtf8(cp, dots), pattern_)) continue;
        out = File_FindInfo();
        out.name = dots;
        out.isDirectory = true;
        return true;
      }
      Game_ArchiveFileEntry entry;
      Game_ArchiveNameRecord name;
      uint64_t address = dir.firstEntryAddress + i * kArchiveFileEntrySize;
      // Unreadable entries are skipped rather than ending the search.
      if (!archive_->Entry(address, entry) || !archive_->Name(entry.nameAddress, name)) continue;
      // Matching uses the search name, but the reported name is the stored name converted to
      // UTF-8.
      if (!MatchArchiveWildcard(cp, archive_->SearchName(name), pattern_)) continue;
      out = File_FindInfo();
      out.name = ArchiveTextToUtf8(cp, name.storedName);
      out.isDirectory = entry.IsDirectory();
      out.size = entry.IsDirectory() ? 0 : static_cast<int64_t>(entry.dataSize);
      out.creation = DateOf(entry.creationTime);
      out.lastWrite = DateOf(entry.writeTime);
      return true;
    }
    return false;
  }

 private:
  int index_;
  std::shared_ptr<DataArchive> archive_;
  uint64_t directory_;
  std::string pattern_;
  uint64_t next_ = 0;
};

}  // namespace

// Compares whole code-page characters: "?" takes any one character, others must match exactly, and
// the whole name must be used up, so "a?c" matches "abc" but not "abcd".
bool MatchArchiveWildcard(uint32_t codePage, std::string_view name, std::string_view pattern) {
  size_t i = 0, j = 0;
  while (j < pattern.size()) {
    size_t pn = ArchiveCharLength(codePage, pattern, j);
    int pc = ArchiveCharAscii(codePage, pattern, j, pn);
    if (pc == '*') {
      while (j < pattern.size() &&
             ArchiveCharAscii(codePage, pattern, j, ArchiveCharLength(codePage, pattern, j)) ==
                 '*') {
        j += ArchiveCharLength(codePage, pattern, j);
      }
      if (j == pattern.size()) return true;
      // The character after the run is sought literally (even "?"); the first occurrence
      // is taken and never revisited.
      pn = ArchiveCharLength(codePage, pattern, j);
      while (true) {
        // "*.txt" against "a.b.txt" takes the first "." and then needs "txt", meets "b" and fails.
        if (i >= name.size()) return false;
        size_t nn = ArchiveCharLength(codePage, name, i);
        bool same = SameChar(name, i, nn, pattern, j, pn);
        i += nn;
        if (same) break;
      }
      j += pn;
      continue;
    }
    if (i >= name.size()) return false;
    size_t nn = ArchiveCharLength(codePage, name, i);
    if (pc != '?' && !SameChar(name, i, nn, pattern, j, pn)) return false;
    i += nn;
    j += pn;
  }
  return i == name.size();
}

// Splits `inside` after its last "\", "/" or ":", so "img\*.png" gives folder "img\" and pattern
// "*.png", both folded before use.
File_ArchiveFind StartArchiveSearch(int index, std::shared_ptr<DataArchive> archive,
                                    std::string_view inside, File_FindInfo& first,
                                    std::unique_ptr<File_Search>& search) {
  const uint32_t cp = archive->CodePage();
  size_t split = 0;  // just after the last "\", "/" or ":"
  for (size_t i = 0; i < inside.size();) {
    size_t n = ArchiveCharLength(cp, inside, i);
    int c = ArchiveCharAscii(cp, inside, i, n);
    i += n;
    if (c == '\\' || c == '/' || c == ':') split = i;
  }
  std::string folder = FoldArchiveName(cp, inside.substr(0, split));
  std::string pattern = FoldArchiveName(cp, inside.substr(split));
  uint64_t directory = 0;
  if (!folder.empty() && !archive->WalkDirectories(0, folder, directory, nullptr)) {
    // No search object exists yet to release the reference on destruction, so it is released here.
    ReleaseArchiveReference(index, archive.get());
    return File_ArchiveFind::NoMatch;
  }
  auto s = std::make_unique<ArchiveSearch>(index, std::move(archive), directory, pattern);
  if (!s->Next(first)) return File_ArchiveFind::NoMatch;  // the search's end drops the reference
  // search is set only when a first match exists; otherwise the new search is destroyed on return.
  search = std::move(s);
  return File_ArchiveFind::Found;
}
