// Small file, text and clipboard services shared by several subsystems. Each is a free
// function that keeps no state between calls. Paths are UTF-8; "\" and "/" both separate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_write.h"

// A notice the player should find though the game goes on: `text` on standard error after
// `area` and ": " (and in the test-play log, Log_Error), and as a line of Game_ErrorLog.txt.
void LogNotice(std::string_view area, std::string_view text);

// Appends `text` and CR LF to "Game_ErrorLog.txt" in the program folder. When the log
// cannot be opened for appending it is deleted, recreated and given the line; the result
// is then false (also when even that fails and the line is lost).
bool AppendErrorLog(std::string_view text);

// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks).
std::string EncodeBase64(std::span<const uint8_t> bytes);

// Form encoding, byte by byte: ASCII letters, digits and "&*-.=_" are kept, a space
// becomes "+", every other byte "%XX" (upper-case hex). "&" and "=" survive so that a whole
// form body passes through with its separators.
std::string UrlEncode(std::string_view text);

// The folder of the program file, with a trailing "/"; empty when it cannot be found.
std::string GetExeFolder();
// The same as UTF-16.
std::u16string GetExeFolderWide();

// Puts a UTF-8 text on the system clipboard; false for an empty text or when no clipboard
// can be reached.
bool CopyTextToClipboard(std::string_view text);

// Every line feed not already preceded by a carriage return becomes CR LF.
std::string WithCrLfLineEnds(std::string_view text);

// Writes `text` as the whole file `path` through File_WriteAtomic, with CR LF line ends
// (WithCrLfLineEnds). When it cannot be written: a message box naming the path and the
// cause where the system named one (WithWriteFailureCause), and false.
bool WriteTextFile(std::string_view text, std::string_view path);

// The message of a write that failed, `message` being "... could not be written" and a line
// of general hint, followed by a line naming the cause when the system named one the player
// can act on: no free space, the file-size limit, no permission. For other causes the
// message stays as it is.
std::string WithWriteFailureCause(std::string_view message, File_WriteReason reason);

// Moves every entry of `source` whose name does not begin with "." into `target` (created
// when missing), sub-folders recursively; files replace, and folders merge into, what the
// game reads under the same name (letter case and code-page twins as a lookup takes them).
// Emptied source sub-folders are removed. The walk is on native paths, so names the disk
// holds in a code page's bytes move as they are (File_MoveFolderContents,
// platform/file_move.h). Links are never followed: a link among the entries stays where it
// is, and a source or target folder that is a link, or lies outside the game folder
// (platform/file_guard.h), stops the move before it begins. An entry that stays (a link, a
// target file whose real location lies outside the game folder, a folder in a file's place,
// ...) does not stop the walk; `unmoved` (when given) receives each such entry's path below
// `source`, "/"-separated, as the game sees it (File_MoveFolderContents).
// False when an argument is empty, the source is missing, cannot be listed or is the target
// (compared without regard to ASCII case), or an entry could not be moved.
bool MoveFolderContents(std::string_view source, std::string_view target,
                        std::vector<std::string>* unmoved = nullptr);

// The one check of file names that event commands give. Refused (false): network paths
// ("//", two backslashes), absolute paths (a leading "/" or "\"), a ":" or "%", any "./"
// or ".\" step, any ".." from the second character on, any component that is exactly "..",
// and "../" or "..\" anywhere. Everything else passes, a doubled backslash inside included.
bool IsSafeDataPath(std::string_view path);

// True for names of at least five characters ending in ".avi", ".mp4", ".mpg" or ".ogv",
// in any mix of case.
bool IsMovieFileName(std::string_view name);

// Start-up: moves the contents of DataPath + "_NetDownloadData" into the data folder and
// removes the emptied folder. Files a game downloaded there replace or join the data files.
// A link in the folder's place is left alone. The entries that could not be moved, as
// MoveFolderContents names them, for the caller to tell of once the run's error log is begun.
// The merge runs before Game.dat is read and names the game's code page: a name not in UTF-8
// is decoded from the default, 932.
std::vector<std::string> MergeNetDownloadFolder();
