// Moving the contents of one plain folder into another (the start-up merge of what a game
// downloaded into its data folder), on native paths from start to end: the two folders are
// resolved once, every name of the source stays the bytes the disk holds, from the listing to
// the rename, and each lands on the entry of the target that the game's lookup reads under
// its game name. A name read from the disk is never joined onto a path of game data, where a
// "\" byte in it (the second byte of many code-page-932 characters) would split it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Moves every entry of the folder `source` whose name does not begin with "." into the
// folder `target` (made when missing). Each lands where a lookup of the game finds its game
// name in the target (ASCII case folded; a name stored in UTF-8 and in the name code page of
// file.h is one name): a file replaces that entry (by a rename, which never writes through a
// link there; across file systems it is copied into place as File_CopyReplacing does and the
// source removed), a sub-folder merges into that folder recursively; where the game finds
// nothing, the entry keeps its own bytes, and entries of one game name make one entry. No
// second entry of a game name the target holds is made beside it. Emptied source sub-folders
// are removed; `source` itself stays. Links are never followed or moved: a link among the
// entries stays where it is. Both folders are paths of the file layer (file.h), checked and
// resolved once.
//
// False, with nothing moved, when an argument is empty, the source is missing, is a link or
// cannot be listed, the target is a link or no folder, either lies outside the game folder
// (file_guard.h), or both name the same folder. Otherwise true, with `unmoved` holding each
// entry that stays, as its path below `source` ("/"-separated, each name as the game sees it:
// decoded from the name code page where it is not UTF-8), in the order met: a link, a file
// whose target's real location lies outside the game folder or whose rename fails (a folder
// stands at its name, no permission, ...) or whose source cannot be removed after a copy, a
// sub-folder whose target is a link or no folder or cannot be made, that cannot be listed or
// that cannot be removed once emptied. Every other entry is moved.
bool File_MoveFolderContents(std::string_view source, std::string_view target,
                             std::vector<std::string>& unmoved);
