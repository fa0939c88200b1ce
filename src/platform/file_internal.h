// Shared between the files of the file layer; not for callers of the layer.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"

// The components of the full path of `path` ("." and ".." resolved, case as given). "\" and
// "/" both separate, except in the leading components that name the current folder, a
// folder of File_SetDiskNamedFolders or `namedFolder` (an absolute folder the caller
// knows from the disk), or a folder above one of them: there "\" is a byte of a name.
// `namesFolder` (when given) tells whether the path ends in a separator; `diskNamed` (when
// given) receives how many leading components are so named by the disk, not by the game.
std::vector<std::string> FileInternal_SplitFull(std::string_view path,
                                                std::string_view namedFolder = {},
                                                bool* namesFolder = nullptr,
                                                size_t* diskNamed = nullptr);

// True when every byte of `name` is ASCII (the same in every code page). One pass without
// branches: it runs for every name asked and every name listed.
inline bool FileInternal_IsAscii(std::string_view name) {
  unsigned char any = 0;
  for (char c : name) any |= static_cast<unsigned char>(c);
  return any < 0x80;
}

// Search information of an existing plain file or folder; false when `nativePath` is gone, or
// is a link that leads out of the game folder (file_guard.h) or nowhere.
bool FileInternal_StatInfo(const std::string& nativePath, File_FindInfo& out);

// A name in a folder, as the disk holds it and as the game sees it (file.h): the reading it
// is listed by.
struct FileInternal_Name {
  std::string onDisk;
  std::string game;
  size_t folder = 0;  // of a listing of several folders, the index of the one it stands in
};

// The native path of `name` in the native folder `folder` (no trailing '/'; "/" the root).
std::string FileInternal_JoinNative(const std::string& folder, const std::string& name);

// The names in the folder `folder` (native, absolute, no trailing '/'; "/" for the root)
// that the component `name` may stand for, best first: the name of exactly these bytes; then
// the names whose game form equals that of `name` (read as a name on disk is) without regard
// to the case of ASCII letters, those stored in UTF-8 before those decoded, each with the
// exact game form first, then in byte order; when none, the names whose second reading
// (file.h) equals it so. Their count; 0 also when `folder` cannot be read. With `keptOnly`,
// only from a listing kept already: -1 when there is none.
int FileInternal_NamesFor(const std::string& folder, std::string_view name, bool keptOnly,
                          std::vector<std::string>& onDisk);

// The native folders that the folder `path` of the file layer stands for, best first: the
// one File_NativePath gives (first, even when it does not exist), then every other existing
// one that a folder on the way stored both in UTF-8 and in the game's code page (twins)
// leads to. A name looked up below the folder is found in the first that holds it.
std::vector<std::string> FileInternal_NativeFolders(std::string_view path);

// The names in `folders` (native as above: twins of one folder of the game, best first, as
// FileInternal_NativeFolders gives them) matching `pattern` by either reading (file.h; every
// name when empty), without "." and ".." and without the temporary files of writes
// (file_write.h), each under the reading it is listed by, in case-insensitive order of
// those. A name of a later folder is left out where an earlier one holds one of the same
// letters: a lookup finds that one. 2 when the first folder was listed, 1 when it cannot be
// read, 0 when it is no folder.
int FileInternal_ListFolder(std::span<const std::string> folders, std::string_view pattern,
                            std::vector<FileInternal_Name>& names);

// The file layer made, replaced, removed or renamed the native path `nativePath`: the
// listings of its folder, and of it and below when it is a folder, are dropped.
void FileInternal_ForgetEntry(std::string_view nativePath);

// File_CopyReplacing between the native paths `nativeSource` and `nativeDestination`, whose
// places the caller has checked (file_guard.h).
bool FileInternal_CopyReplacing(const std::string& nativeSource,
                                const std::string& nativeDestination);
