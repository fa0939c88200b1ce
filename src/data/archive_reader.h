// The archive reader under the file layer: while lookup is on, every File_ open and folder
// search looks for the path in the data archives of its folders first (or after the plain
// file when plain-first is set). A path /game/Data/BasicData/Game.dat is served from the
// archive /game/Data.orle (entry BasicData/Game.dat) when that archive exists and holds the
// entry, and from the plain file otherwise.
//
// Archives are shared in a table of at most 4096, each with a reference count: every open
// file and search holds one, a preload holds one until released. Archives left without a
// reference stay open until the next sweep (a full table, a release, or the reader's
// first use). Opening and closing take the reader's own lock; reading does not.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr int kMaxOpenArchives = 4096;

// --- Settings, made before the first data file is read ------------------------------

// The extension archives are looked for under, without its dot: 1 to 63 characters;
// empty or longer clears it, and "DXA" applies.
void SetArchiveExtension(std::string_view extension);
// The key string for archives opened from now on (first 63 bytes); nullopt: none, each
// archive then uses the default key text.
void SetArchiveKeyString(std::optional<std::string_view> key);
// 1: plain files before archives; 0: archives first (the default).
void SetArchivePlainFirst(int flag);
// Non-zero registers the reader with the file layer; zero unregisters it. Nothing is
// looked up in archives until the start-up switches lookup on.
void EnableArchiveLookup(int flag);

// Opens the archive at `path` into memory (read once, every file deciphered in place) and
// holds one reference; an archive already open (in any mode, under the same path in any
// letter case) only gains a reference. 0 on success, -1 on failure. `async` is accepted
// and ignored: the archive is loaded when the call returns.
int PreloadArchive(std::string_view path, int async = 0);
// Drops one reference of the archive opened under `path`, then closes every archive left
// without one. Always 0.
int ReleaseArchive(std::string_view path);
// Closes every archive without a reference, or every archive when `force` is set (the
// platform's end).
void CloseUnusedArchives(bool force);

// --- Look-up, for the provider and for tests ------------------------------------------

// Finds the archive that holds `path` (a full path): the shortest folder prefix with an
// archive beside it, or the archive found last when the path lies under it. On success the
// archive gains one reference (the caller drops it with ReleaseArchiveReference), `inside`
// is the rest of the path in the archive's code page, and the result is the archive's
// index; -1 when no archive holds the path.
int FindArchiveForPath(std::string_view path, std::string& inside);
void ReleaseArchiveReference(int index);

// State for tests and diagnostics.
struct Game_ArchiveTableInfo {
  int open = 0;         // archives in the table
  int references = 0;   // of the archive asked about, -1 when it is not open
  bool memory = false;  // the archive asked about is held in memory
};
// The table as a whole, and the archive opened under `path` (any letter case) when given.
Game_ArchiveTableInfo InspectArchiveTable(std::string_view path = {});
