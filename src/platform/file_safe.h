// Checks that keep writes inside a root folder (the game's folder) even when the folders on
// the way are symbolic links: a link is followed only while its real path stays inside the
// root's real path. Paths are UTF-8, "/" or "\" separated, matched to existing names without
// regard to case as the file layer does.
#pragma once

#include <string_view>

// True when `path` exists and its real path (every link resolved) is `root`'s real path or
// lies inside it.
bool File_IsInsideFolder(std::string_view path, std::string_view root);

// Makes sure every folder of `relative` exists under `root`, creating the missing ones one
// level at a time. An existing name on the way must resolve, through any link, to a folder
// inside the root. False, with nothing created beyond the last good level, for an empty
// or ".." component that would step out, a link or name that leads out or is no folder,
// or a folder that cannot be made.
bool File_MakeFoldersInside(std::string_view root, std::string_view relative);

// True when `path` is an existing file that grants no write permission to anyone (the
// read-only files that a player protects from being replaced).
bool File_IsWriteProtected(std::string_view path);
