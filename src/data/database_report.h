// Error reports of the database operations: the label of a database in messages and the
// three-line error box with the running event's location. Internal to the database files.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

struct Game_Database;

// "ユーザDB", "可変DB", "システムDB" by dbKind (looked up); "Error DB" for any other kind.
std::string DbLabel(const Game_Database& db);

// Replaces each "%s" or "%d" of a looked-up catalogue text by the next argument, in order.
std::string FormatDbMessage(std::string_view format, std::initializer_list<std::string_view> args);

std::string DbLocationText();

// The error box (pending saves written first) with three lines.
void ReportDbError(const std::string& line1, const std::string& line2, const std::string& line3);
