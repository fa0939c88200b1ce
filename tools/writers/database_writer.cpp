/*
 * Writes a Game_Database as a ".dat" file of type data blocks and a ".project" file of type
 * definitions, and builds fixture types. The two files hold parallel halves of one database, so
 * the entries of db.typeData and db.types must stay in the same order. WriteDatabaseFiles writes
 * both, and AddDatabaseType appends one matching entry to each list.
 */
#include "writers/database_writer.h"

#include <algorithm>
#include <string>

#include "data/data_writer.h"

std::vector<uint8_t> WriteDatabaseDat(const Game_Database& db,
                                      const Writer_DatabaseOptions& options) {
  Game_DataWriter body;
  body.WriteByte(options.version);
  body.WriteInt32(static_cast<int32_t>(db.typeData.size()));
  // Each block serialises itself through its own Write.
  for (Game_DbTypeData block : db.typeData) block.Write(body);
  body.WriteByte(options.trailer);
  return WrapDataFile(body.bytes, options.header);
}

std::vector<uint8_t> WriteDatabaseProject(const Game_Database& db, uint8_t version) {
  Game_DataWriter out;
  out.WriteInt32(static_cast<int32_t>(db.types.size()));
  for (const Game_DbType& type : db.types) {
    out.WriteString(type.typeName);
    out.WriteInt32(static_cast<int32_t>(type.itemNames.size()));
    for (const std::string& s : type.itemNames) out.WriteString(s);
    out.WriteInt32(static_cast<int32_t>(type.dataNames.size()));
    for (const std::string& s : type.dataNames) out.WriteString(s);
    out.WriteString(type.memo);
    // Version 0xC0 definitions end at the memo. No setting, text, selection or initial-value lists
    // follow.
    if (version == 0xC0) continue;
    // The editor writes one setting byte per item.
    size_t settings = std::min(type.itemNames.size(), type.itemSettings.size());
    out.WriteInt32(static_cast<int32_t>(settings));
    out.WriteBytes(std::span<const uint8_t>(type.itemSettings.data(), settings));
    out.WriteInt32(static_cast<int32_t>(type.itemTexts.size()));
    for (const std::string& s : type.itemTexts) out.WriteString(s);
    out.WriteInt32(static_cast<int32_t>(type.selectionTexts.size()));
    for (const auto& list : type.selectionTexts) {
      out.WriteInt32(static_cast<int32_t>(list.size()));
      for (const std::string& s : list) out.WriteString(s);
    }
    out.WriteInt32(static_cast<int32_t>(type.selectionValues.size()));
    for (const auto& list : type.selectionValues) {
      out.WriteInt32(static_cast<int32_t>(list.size()));
      for (int32_t v : list) out.WriteInt32(v);
    }
    out.WriteInt32(static_cast<int32_t>(type.initialValues.size()));
    for (int32_t v : type.initialValues) out.WriteInt32(v);
  }
  return out.bytes;
}

bool WriteDatabaseFiles(std::string_view folder, std::string_view name, const Game_Database& db,
                        const Writer_DatabaseOptions& options) {
  // The name is appended straight to the folder, so the folder must already end with a separator.
  std::string base = std::string(folder) + std::string(name);
  // The && short-circuits, so the ".project" file is not written when the ".dat" file fails.
  return WriteBytesToFile(base + ".dat", WriteDatabaseDat(db, options)) &&
         WriteBytesToFile(base + ".project", WriteDatabaseProject(db, options.version));
}

void AddDatabaseType(Game_Database& db, std::string_view name, std::vector<int32_t> kinds,
                     int32_t rows, std::vector<int32_t> initial) {
  Game_DbTypeData block;
  block.itemKinds = kinds;
  block.rows.clear();
  // Initial values are padded with zeros or cut to one per item. For example, kinds of size 3 with
  // initial {5} become {5, 0, 0}.
  initial.resize(kinds.size(), 0);
  for (int32_t r = 0; r < rows; ++r) {
    Game_DbData row;
    row.stringCells.clear();
    for (size_t i = 0; i < kinds.size(); ++i) {
      // A row gets a number cell for each number-kind item and a string cell for each string-kind
      // item, so cells are counted per kind, not per item.
      if (IsDbNumberKind(kinds[i])) row.numberCells.push_back(initial[i]);
      if (IsDbStringKind(kinds[i])) row.stringCells.emplace_back();
    }
    block.rows.push_back(std::move(row));
  }
  Game_DbType type;
  type.typeName = std::string(name);
  type.itemNames.clear();
  for (size_t i = 0; i < kinds.size(); ++i) type.itemNames.push_back("item" + std::to_string(i));
  type.dataNames.clear();
  for (int32_t r = 0; r < rows; ++r) type.dataNames.push_back("data" + std::to_string(r));
  // The per-item text, selection and initial lists are sized to the item count, as
  // WriteDatabaseProject writes them.
  type.itemTexts.assign(kinds.size(), std::string());
  type.selectionTexts.assign(kinds.size(), {});
  type.selectionValues.assign(kinds.size(), {});
  type.initialValues = initial;
  db.typeData.push_back(std::move(block));
  db.types.push_back(std::move(type));
}
