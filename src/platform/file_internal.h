// Shared between the files of the file layer; not for callers of the layer.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"

// The components of the full path of `path` ("." and ".." resolved, case as given). "\" and
// "/" both separate, except in the leading components that name the current folder, a
// folder of FileInternal_SetNamedFolders or `namedFolder` (an absolute folder the caller
// knows from the disk), or a folder above one of them: there "\" is a byte of a name.
// `namesFolder` (when given) tells whether the path ends in a separator.
std::vector<std::string> FileInternal_SplitFull(std::string_view path,
                                                std::string_view namedFolder = {},
                                                bool* namesFolder = nullptr);

// The folders whose names come from the disk or the command line, not from game data (the
// game folders); relative ones resolve against the current folder.
void FileInternal_SetNamedFolders(std::span<const std::string> folders);

// Search information of an existing plain file or folder; false when `nativePath` is gone.
bool FileInternal_StatInfo(const std::string& nativePath, File_FindInfo& out);

// The real name of `name` in the folder `folder` (native, absolute, no trailing '/'; "/" for
// the root) matched without regard to ASCII case, from the folder's kept listing; empty
// when no name matches. Of names that differ only in case, the first in byte order.
std::string FileInternal_RealName(const std::string& folder, const std::string& name);

// The name in `folder` equal to `name`, a name in the multibyte code page `codePage`, or
// else the same without regard to the case of its ASCII letters (a byte that ends a
// two-byte character is never taken for a letter); of several, the first in byte order.
// Empty when no name matches.
std::string FileInternal_RealNameInCodePage(const std::string& folder, const std::string& name,
                                            int codePage);

// The same from a listing of `folder` kept already (none is made for it): 1 with `real` the
// exact name when it exists, else as above; 0 when no name matches; -1 when no listing is
// kept or it cannot answer alone (the caller then looks at the disk).
int FileInternal_KeptName(const std::string& folder, const std::string& name, std::string& real);

// The names in `folder` (as above) matching `pattern` (every name when empty), without "."
// and ".." and without the temporary files of writes (file_write.h), in case-insensitive
// name order. 2 when listed, 1 for a folder that cannot be
// read, 0 when it is no folder.
int FileInternal_ListFolder(const std::string& folder, std::string_view pattern,
                            std::vector<std::string>& names);

// The file layer made, replaced, removed or renamed the native path `nativePath`: the
// listings of its folder, and of it and below when it is a folder, are dropped.
void FileInternal_ForgetEntry(std::string_view nativePath);

// File_CopyReplacing between the native paths `nativeSource` and `nativeDestination`, whose
// places the caller has checked (file_guard.h).
bool FileInternal_CopyReplacing(const std::string& nativeSource,
                                const std::string& nativeDestination);
