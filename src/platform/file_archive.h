// The seam between the file layer and an archive reader. The file layer (file.h) serves
// every open and every folder search; while an archive provider is registered it asks the
// provider too, archives first unless the provider says plain files come first. The
// provider sees only whole requests and hands back streams and searches; handles, the lock
// and the plain files stay with the file layer.
//
// Paths handed to a provider are full paths: absolute, separated by "/", with "." and ".."
// resolved and the caller's letter case kept (an archive's folders need not exist on disk,
// so nothing is matched against the disk). The provider does its own upper-casing.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/file.h"

// One open file: a plain file or a file inside an archive. Not shared between threads.
class File_Stream {
 public:
  virtual ~File_Stream() = default;
  // Copies up to `size` bytes to `buffer`; returns the count copied (0 at the end) and
  // sets the at-end flag when no byte was left to read.
  virtual int64_t Read(void* buffer, int64_t size) = 0;
  // Moves to `offset` from the start (origin 0), the current position (1) or the end (2);
  // the result is clamped to 0 .. size and returned. Clears the at-end flag.
  virtual int64_t Seek(int64_t offset, int origin) = 0;
  virtual int64_t Tell() const = 0;
  // True after a read found no byte left.
  virtual bool AtEnd() const = 0;
  // False while a deferred read is pending (no stream defers reads today).
  virtual bool IsIdle() const { return true; }
  // True for a file inside an archive.
  virtual bool IsArchived() const = 0;
};

// One running folder search.
class File_Search {
 public:
  virtual ~File_Search() = default;
  // Fills `out` with the next match; false when nothing more matches.
  virtual bool Next(File_FindInfo& out) = 0;
};

enum class File_ArchiveFind {
  NoArchive,  // no archive covers the pattern's folder: the plain search runs instead
  NoMatch,    // an archive covers it but nothing matches: the search fails (-1)
  Found,      // `first` holds the first match and `search` the rest
};

class File_ArchiveProvider {
 public:
  virtual ~File_ArchiveProvider() = default;
  // True when the plain file is tried before the archives.
  virtual bool PlainFirst() const { return false; }
  // Opens `fullPath` inside the archive that holds it; nullptr when no archive does.
  virtual std::unique_ptr<File_Stream> Open(std::string_view fullPath) = 0;
  // Starts a search for `fullPattern` ("*" and "?" in its last component).
  virtual File_ArchiveFind FindFirst(std::string_view fullPattern, File_FindInfo& first,
                                     std::unique_ptr<File_Search>& search) = 0;
};

// Registers the provider the file layer asks from now on; nullptr turns archive lookup
// off. The caller keeps ownership and keeps the provider alive while it is registered.
// Files and searches opened earlier keep their streams.
void File_SetArchiveProvider(File_ArchiveProvider* provider);
File_ArchiveProvider* File_GetArchiveProvider();

// Opens a plain file only, never asking the provider: the archive reader opens archive
// files with it. The path is looked up like every other (case-insensitive, "\" or "/",
// relative to the program folder). nullptr when it does not open.
std::unique_ptr<File_Stream> File_OpenPlain(std::string_view path);

// The archive reader's file times are Windows file times (100 ns units since 1601-01-01
// UTC); this turns one into the seconds since 1970 that File_TimeToLocalDate takes.
inline int64_t File_WindowsTimeToUnix(uint64_t fileTime) {
  return static_cast<int64_t>(fileTime / 10000000ULL) - 11644473600LL;
}
