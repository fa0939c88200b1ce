// Moving the contents of one plain folder into another (the start-up merge of what a game
// downloaded into its data folder), on native paths from start to end: the two folders are
// resolved once, and every name below them stays the bytes the disk holds, from the listing
// to the rename. A name read from the disk is never joined onto a path of game data, where a
// "\" byte in it (the second byte of many code-page-932 characters) would split it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Moves every entry of the folder `source` whose name does not begin with "." into the
// folder `target` (made when missing), sub-folders merged into those of the same name
// recursively; a file replaces whatever stands at its name (by a rename, which never writes
// through a link there; across file systems it is copied into place as File_CopyReplacing
// does and the source removed). Emptied source sub-folders are removed; `source` itself
// stays. Links are never followed or moved: a link among the entries stays where it is.
// Both folders are paths of the file layer (file.h), checked and resolved once.
//
// False, with nothing moved, when an argument is empty, the source is missing, is a link or
// cannot be listed, the target is a link or no folder, either lies outside the game folder
// (file_guard.h), or both name the same folder. Otherwise true, with `unmoved` holding each
// entry that could not be moved, as its path below `source` ("/"-separated, each name as the
// game sees it: decoded from the name code page of file.h where it is not UTF-8), in the
// order met: a file whose target's real location lies outside the game folder or whose
// rename fails (a folder stands at its name, no permission, ...), a sub-folder whose target
// is a link or no folder or cannot be made, or that cannot be listed. Every other entry is
// moved.
bool File_MoveFolderContents(std::string_view source, std::string_view target,
                             std::vector<std::string>& unmoved);
