// The reader's shared state: the settings, the table of open archives with their
// reference counts and the last-archive memory. Internal to the archive reader's files.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/archive_data.h"
#include "platform/file_archive.h"

struct Game_OpenArchive {
  int references = 0;
  std::string key;  // the full path in upper case: archives are shared by it
  std::shared_ptr<DataArchive> archive;
};

struct Game_ArchiveReader {
  // Recursive: a stream that fails while the lock is held releases its reference.
  std::recursive_mutex lock;
  std::vector<Game_OpenArchive> archives;
  std::string extension;  // without the dot; empty: "DXA"
  std::optional<std::string> keyString;
  bool plainFirst = false;
  bool lookup = false;
  // The archive found last: its path and the length of the path prefix that named it.
  std::string lastCandidate;
  std::string lastPrefixUpper;
  int lastIndex = -1;
};

Game_ArchiveReader& ArchiveReader();

// Full paths compare without regard to ASCII letter case.
std::string UpperAsciiPath(std::string_view path);

// Drops one reference of the archive at `index` when it is still `archive`.
void ReleaseArchiveReference(int index, const DataArchive* archive);

// A stream on the file `inside` the open archive at `index`; takes over the reference the
// caller holds (released when the stream closes, or at once when the file does not open).
std::unique_ptr<File_Stream> OpenArchiveStream(int index, std::shared_ptr<DataArchive> archive,
                                               std::string_view inside);

// Starts a search of the pattern `inside` the open archive at `index`; takes over the
// caller's reference as above.
File_ArchiveFind StartArchiveSearch(int index, std::shared_ptr<DataArchive> archive,
                                    std::string_view inside, File_FindInfo& first,
                                    std::unique_ptr<File_Search>& search);
