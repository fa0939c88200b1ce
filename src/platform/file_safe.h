// Making folders for a write inside a root folder (the game's folder) without ever
// following a symbolic link out of it: a link on the way is followed only while its real
// path stays inside the root's real path. Paths are UTF-8, "/" or "\" separated, matched to
// existing names without regard to case as the file layer does.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// Makes sure every folder of `relative` exists under `root`, creating the missing ones one
// level at a time and checking each level before the next. False, with nothing created
// beyond the last good level, for a ".." component, a name that leads out of the root or
// is no folder, or a folder that cannot be made.
bool File_MakeFoldersInside(std::string_view root, std::string_view relative);

// Makes the one folder `path` names (its parent must exist), inside the game folder only.
// False when it lies outside, exists already or cannot be made.
bool File_MakeFolder(std::string_view path);

// True when `path` is an existing file that grants no write permission to anyone (the
// read-only files that a player protects from being replaced).
bool File_IsWriteProtected(std::string_view path);

// Puts the entry `path` names (found as a read finds it) aside in its own folder: renames it
// to its own name on disk followed by `suffix` (no "/" in it), unless that name is taken
// (never replaces what stands there, whatever it is). Both names must lie inside the game
// folder. False when the entry is not on disk, the name is taken or the rename fails (the
// entry then stays where it was).
bool File_RenameAside(std::string_view path, std::string_view suffix);

// Appends `bytes` to the file `path`, making it (empty, then appended to) when it is missing.
// Inside the game folder only, and never through a symbolic link at its name: false when it
// lies outside, is no regular file, or the write fails.
bool File_Append(std::string_view path, std::span<const uint8_t> bytes);
inline bool File_Append(std::string_view path, std::string_view text) {
  return File_Append(
      path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// Makes an empty file unless one exists already: an existing file is never emptied or
// changed. True when the file exists afterwards (made now or before). The path must lie
// inside the game folder; its folder must exist.
bool File_CreateIfAbsent(std::string_view path);
