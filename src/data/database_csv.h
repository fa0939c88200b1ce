// Database CSV files: the rows of one type of a database written as comma-separated text,
// and such text read back into rows. The database CSV command exports and imports with
// these; anything else that exchanges rows with CSV files (the saves' tools among them)
// uses the same functions.
//
// The format as written (FormatDbCsv), which other tools read and which is kept as it is:
// - the UTF-8 byte-order mark EF BB BF;
// - a header line: for each item of the type, in item order, the item's name between double
//   quotes and a comma;
// - one line per row: for each item, a number item's decimal value and a comma, a text
//   item's text between double quotes and a comma.
// Every line ends with a comma and CR LF. Texts are written as they are: a double quote, a
// comma or a line break inside a text is not escaped, so a text holding a double quote is
// cut there when it is read back, and a bare LF or CR in a text comes back as CR LF.
//
// As read (Game_Database::ParseCsv): UTF-8 when the text starts with the byte-order mark or
// is well-formed UTF-8, else texts in the game's code page; the first line is a header and
// is skipped; fields match items by position, extra fields are ignored; a quoted field may
// hold commas, doubled double quotes and line breaks (stored as CR LF); text tokens (0x01,
// a length byte L, L - 1 more bytes) are taken whole, so their bytes never separate fields.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "data/database.h"

// Appends to `out` the CSV text of rows firstData .. firstData + count - 1 of `type` (a count
// of 0 or less writes the byte-order mark and the header only). Cells are read with the
// database's own reads, so rows that do not exist are reported as any read of them is. A type
// without a definition has an empty header name for each item.
void FormatDbCsv(Game_Database& db, std::string& out, int32_t type, int32_t firstData,
                 int32_t count);

// FormatDbCsv's text written as the whole file at `path` (relative to the program folder),
// through the atomic write of the file layer: a failed write leaves the old file as it was.
// False when the file cannot be written.
bool ExportDbCsv(Game_Database& db, std::string_view path, int32_t type, int32_t firstData,
                 int32_t count);
