// The debug log as the author sees it: the tail the debug window shows and the file the save
// button writes. The log (`DebugLogText`) is kept in the game's code page with CR LF line
// ends; the literal-backslash token of expanded texts shows as a backslash in both.
#pragma once

#include <string>
#include <string_view>

// The window shows only the end of the log: this many bytes, not characters.
inline constexpr size_t kDebugLogShownBytes = 2000;

// The last kDebugLogShownBytes bytes of `log` (all of it when shorter), a view into it.
std::string_view DebugLogTail(std::string_view log);

// The tail with each literal-backslash token shown as a backslash.
std::string DebugLogShownText(std::string_view log);

// The text the save writes: every run of CRs that stands just before an LF dropped, in one
// pass (a long log saves in linear time), and the tokens restored. Writing it as a text file
// ends each line with CR LF exactly once.
std::string DebugLogFileText(std::string_view log);

// Writes the whole log to "DebugLog.txt" in the game folder, replacing it whole. False (after
// the write-error box) when it could not be written.
bool SaveDebugLogFile();
