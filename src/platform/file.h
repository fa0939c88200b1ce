// The file layer: every game data file, image, sound and save is read through it, from a
// plain file or, through the provider of file_archive.h, from an archive.
//
// Names cross between the disk and the game here. Above the layer every name is the game's:
// UTF-8, "\" or "/" a separator. On disk a name is bytes, which a game unpacked without
// converting its names holds in the game's code page (File_SetNameCodePage). A name read
// from the disk (a search, a listing) goes up as the game sees it: as it is when it is UTF-8,
// else decoded from that code page. A path goes down component by component, each matched to
// the disk's names by that game form without regard to ASCII letter case, the exact name
// winning when it exists. In a multibyte code page, UTF-8 bytes may also be the bytes of a
// name of the code page (ﾃｨ is C3 A8 in 932, è in UTF-8; 표 C7 A5 in 949, U+01E5): such a name
// has that second reading where no name reads so first, and is found, searched and matched
// under both; a search or listing gives it by the second where the first holds a character
// the code page has not (ﾃｨ, not è), else by the first. A folder stored both in UTF-8 and in
// the code page (twins) answers from either: the UTF-8 one first, the other when a later
// component is missing there.
//
// In the names of the program folder, the game folders and the folders above them (names the
// disk gives) "\" is a byte of a name. A relative path resolves against the program folder
// (which is also the "current folder" of the current-folder operations: nothing here ever
// changes the process's real current folder). Folder listings are kept for the run and read
// again when the folder changes (its times move, or the player writes there).
// Once start-up names the game folder (file_guard.h), reads and searches outside it fail.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A local date and time (the process's time zone).
struct File_Date {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int milliseconds = 0;
  int dayOfWeek = 0;  // 0 Sunday .. 6 Saturday
};

// One result of a folder search.
struct File_FindInfo {
  std::string name;  // the name without its folder, as the game sees it (UTF-8)
  bool isDirectory = false;
  int64_t size = 0;
  File_Date creation;  // the birth time where the file system keeps one, else the write time
  File_Date lastWrite;
};

// --- Whole files ---------------------------------------------------------------------

// Size in bytes, or -1 when the file cannot be opened.
int64_t File_GetSize(std::string_view path);

// How a whole-file read ended.
enum class File_ReadResult {
  Read,        // `out` holds the whole file
  Unreadable,  // missing, outside the game folder, no regular file, or a failed read
  TooLarge,    // larger than the caller's limit; nothing was allocated
};

// Reads a whole file of at most `maxBytes` bytes into `out` (left empty unless Read). The size
// is checked before anything is allocated, so a file that only claims a size (a sparse one
// costs no disk) costs no memory: every caller names the limit of its kind of file. With
// `giveWay`, the file is read a few megabytes at a time, and a read that it ends between them
// (it returns true) is Unreadable.
File_ReadResult File_ReadWhole(std::string_view path, int64_t maxBytes, std::vector<uint8_t>& out,
                               const std::function<bool()>& giveWay = {});
// True when File_ReadWhole read the file.
bool File_ReadAll(std::string_view path, std::vector<uint8_t>& out, int64_t maxBytes);

// --- Open files: handles are positive and never reused; 0 means failure ---------------

// Opens for reading; `async` is accepted and ignored (reads are always immediate). Only a
// regular file opens: a named pipe or a device is refused before it could block a read.
int32_t File_OpenRead(std::string_view path, int async = 0);
// 0, or -1 for an unknown handle.
int File_Close(int32_t handle);
// Position, or -1 for an unknown handle.
int64_t File_Tell(int32_t handle);
// Origin 0 start, 1 current, 2 end; the position is clamped to 0 .. size. Returns 0, or -1
// for an unknown handle or origin.
int File_Seek(int32_t handle, int64_t offset, int origin);
// Reads up to `size` bytes; the count read, or -1 for an unknown handle.
int64_t File_Read(void* buffer, int64_t size, int32_t handle);
// -1 after a read found no byte left, else 0 (also for an unknown handle).
int File_Eof(int32_t handle);
// 1 when no deferred read is pending (always, for a live handle); -1 unknown handle.
int File_IsIdle(int32_t handle);
// 1 archive file, 0 plain file, -1 unknown handle.
int File_IsArchived(int32_t handle);
// Reads the whole file behind an open handle, from its start, as File_ReadWhole does; an
// unknown handle is Unreadable. The handle stays open.
File_ReadResult File_ReadWholeOpen(int32_t handle, int64_t maxBytes, std::vector<uint8_t>& out,
                                   const std::function<bool()>& giveWay = {});

// --- The current folder (the program folder) -----------------------------------------

// Relative paths resolve against this folder. Until set it is the process's current folder
// at first use. Stored absolute, ending with "/".
bool File_SetCurrentDir(std::string_view path);  // false when no such folder exists
std::string File_GetCurrentDir();
// Copies the folder with its terminating zero; false (buffer untouched) when it does not fit.
bool File_GetCurrentDir(std::span<char> buffer);
// The program folder is the current folder under another name.
inline bool File_SetProgramFolder(std::string_view path) {
  return File_SetCurrentDir(path);
}
// Names the folders that the disk or the command line named, not game data (File_SetGameFolders
// names its own): a "\" in them or above them is a byte of a name, never a separator.
void File_SetDiskNamedFolders(std::span<const std::string> folders);

// --- Folder search: handles positive, -1 on failure ----------------------------------

// `pattern` is a path whose last component may hold "*" and "?" (matched against the names
// as the game sees them, without regard to letter case; "*.*" matches every name). Plain
// folders list "." and ".." (except at "/"), then every match in case-insensitive name order
// (of a folder with twins, the names a lookup finds in each). Returns the search handle and
// fills `out` with the first match, or -1 when nothing matches.
int32_t File_FindFirst(std::string_view pattern, File_FindInfo& out);
// 0 and the next match, or -1 when nothing more matches.
int File_FindNext(int32_t handle, File_FindInfo& out);
// 0, or -1 for an unknown handle.
int File_FindClose(int32_t handle);

// --- Plain folders (never the archives) ----------------------------------------------

// What `path` names on disk: 0 nothing (or a place outside the game folder), 1 a file,
// 2 a folder.
int File_PlainKind(std::string_view path);
// The names in the plain folder `path` as the game sees them, files and folders alike,
// without "." and ".." and without the temporary files of writes (file_write.h), in
// case-insensitive name order (as File_FindFirst gives them); false when it is no folder
// inside the game folder. `nativePaths` (when given) receives, name for name, the native path
// of the very entry listed (the disk's bytes), for a walk that hands it to the system.
bool File_ListPlainFolder(std::string_view path, std::vector<std::string>& names,
                          std::vector<std::string>* nativePaths = nullptr);

// --- Paths and dates -----------------------------------------------------------------

// The absolute form of `path`: "/"-separated, resolved against the program folder, with
// "." and ".." resolved; letter case as given.
std::string File_GetFullPath(std::string_view path);

// The path to hand to the operating system: the full path with every component that
// exists matched to its name on disk (see the top of this file); components that do not
// exist (a file about to be written) are kept as given.
std::string File_NativePath(std::string_view path);

// The code page of the game (932 Japanese, 949, 950, 936, 1252; 0 the default, 932) in whose
// bytes a folder unpacked without converting names holds its files: names on disk that are
// not UTF-8 are decoded from it. 932 until set; a change reads every folder again.
void File_SetNameCodePage(int codePage);

// The player made, replaced, removed or renamed `path` (a path of the layer, or a native path
// as the disk names it) by other means than the writes of file_write.h and file_safe.h
// (which see to it themselves): the kept listings of its folder, and of it and below when it
// is a folder, are read again when next asked.
void File_NoteChanged(std::string_view path);

// Tests: how many times a folder has been listed since the program started.
int64_t File_FolderReadingsForTests();

// True when the name matches the pattern: "*" any run, "?" any one character (UTF-8; a byte
// that starts no whole character is one alone), ASCII letters without regard to case; "*.*"
// matches every name.
bool File_MatchWildcard(std::string_view name, std::string_view pattern);

// Seconds since 1970-01-01 UTC as a local date.
File_Date File_TimeToLocalDate(int64_t unixSeconds, int milliseconds = 0);
