// The game folder: the one place game data may reach.
//
// Every name that comes from game data, a save or an event command (images, maps, sounds,
// fonts, files of commands, downloads) ends up as a path of the file layer. Once start-up
// has named the game folder, the file layer refuses any path whose location lies outside
// it, for reads, folder searches, writes, renames, moves and deletes alike: a ".." that
// climbs out, an absolute name, or a symbolic link anywhere on the way that points out.
// The check is on the real location: every existing component is resolved through its
// links, and a link that cannot be resolved (dangling, a loop) is refused, since creating
// a file through it would land wherever it points.
//
// File_OpenRead, File_ReadAll, File_GetSize, File_OpenPlain, File_FindFirst and
// File_WriteAtomic apply the check themselves. Code that touches files by other means
// (renames, moves, deletes, appends) asks File_IsInsideGameFolder first and then hands the
// operating system File_NativePath of the same path.
#pragma once

#include <span>
#include <string>
#include <string_view>

// Sets the folders that game data may reach (normally the program folder, and the data
// folder when the command line put it elsewhere). An empty list lifts the restriction:
// the state before start-up, and of unit tests that run no game.
void File_SetGameFolders(std::span<const std::string> folders);

// True when `path` (relative paths resolve against the program folder, as everywhere in
// the file layer) lies inside one of the game folders, judged by its real location; also
// true while no game folder is set.
bool File_IsInsideGameFolder(std::string_view path);

// True when the absolute path `fullPath` (as File_GetFullPath gives it) lies inside one of
// the game folders by its name alone (the folder as named or as resolved, letters of any
// case), without touching the disk; also true while no game folder is set. For searches
// that would otherwise list folders above the game, which a large busy parent makes slow.
bool File_IsNamedInsideGameFolder(std::string_view fullPath);

// The real location of the absolute native path `nativePath` (the bytes handed to the
// operating system, as File_NativePath gives them: only "/" separates, a "\" is a byte of a
// name) when it lies inside one of the game folders, or anywhere while no game folder is
// set; empty otherwise, and when it cannot be resolved. For walks that work on native paths
// from start to end: what opens the path it checked opens this location, where no link is
// left that could lead elsewhere.
std::string File_RealLocationInsideGameFolder(std::string_view nativePath);

// True when `path` lies inside `root` (or is it), both judged by their real locations as
// above; false when either cannot be resolved. For a root of the caller's own, such as
// the game folder a worker thread was handed.
bool File_IsInsideFolder(std::string_view path, std::string_view root);
