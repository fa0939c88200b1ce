// Our writer of database files: the ".dat" file (header, version byte, type blocks in the
// current layout, trailer byte) and the ".project" file (definitions, no header). Strings
// are stored as given; a caller that wants code-page texts passes code-page bytes and sets
// header.utf8 to false.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "data/database.h"
#include "writers/data_file_writer.h"

struct Writer_DatabaseOptions {
  uint8_t version = 0xC1;  // 0xC0 writes definitions without settings block
  uint8_t trailer = 0xC1;
  Writer_DataHeader header;  // kData10, type letter 'M'
};

std::vector<uint8_t> WriteDatabaseDat(const Game_Database& db,
                                      const Writer_DatabaseOptions& options = {});
std::vector<uint8_t> WriteDatabaseProject(const Game_Database& db, uint8_t version = 0xC1);

// Writes folder + name + ".dat" and ".project" (folders created); false on failure.
bool WriteDatabaseFiles(std::string_view folder, std::string_view name, const Game_Database& db,
                        const Writer_DatabaseOptions& options = {});

// A type for fixtures: `kinds` gives the items (1000 + n numbers, 2000 + n strings), rows
// start from the initial values (strings empty), names are "item<i>" and "data<r>".
void AddDatabaseType(Game_Database& db, std::string_view name, std::vector<int32_t> kinds,
                     int32_t rows, std::vector<int32_t> initial = {});
