// The variable database inside a save: its data blocks, stored as in the database file; the
// definitions come from the game's own definition file at every read, and the blocks are
// fitted to the layout the game has now (a save of an older version of the game may lack
// types or items).
#include "save/database_save.h"

#include "data/data_cursor.h"
#include "data/data_writer.h"
#include "game_globals.h"
#include "save/save_cursor.h"

namespace {

constexpr uint8_t kVariableDbMarker = 0x6F;
constexpr std::string_view kVariableDbName = "BasicData/CDataBase";
// The fewest bytes a stored data block takes (its layout marker).
constexpr size_t kMinBlockBytes = 4;

// A type the save does not hold: the game's start-up items and one row of initial values.
void AddMissingType(Game_Database& db, int32_t type) {
  const Game_Globals& g = G();
  Game_DbTypeData block;
  block.itemKinds.clear();
  block.rows.assign(1, Game_DbData{});
  block.rows[0].stringCells.clear();
  db.typeData[static_cast<size_t>(type)] = std::move(block);
  const size_t t = static_cast<size_t>(type);
  if (t < g.VariableDbItemClasses.size()) {
    const std::vector<int32_t> none;
    db.SetItemLayout(type, g.VariableDbItemClasses[t],
                     t < g.VariableDbInitialValues.size() ? g.VariableDbInitialValues[t] : none);
  }
}

}  // namespace

void WriteVariableDbSaveData(Game_SaveCursor& c, Game_Database& db) {
  c.WriteByte(kVariableDbMarker);
  c.WriteInt32(db.TypeCount());
  for (Game_DbTypeData& block : db.typeData) {
    c.WriteWith([&block](Game_DataWriter& out) { block.Write(out); });
  }
}

bool ReadVariableDbSaveData(Game_SaveCursor& c, Game_Database& db) {
  uint8_t marker = 0;
  int32_t n = 0;
  if (!c.ReadByte(marker) || !c.ReadInt32(n)) return false;
  if (n < 0) {
    c.overrun = true;
    return false;
  }
  if (!c.CheckCount(n, kMinBlockBytes)) return false;
  const Game_DbSaveText saveText = [&c](std::string raw) {
    return c.SaveTokenTextToUtf8(std::move(raw));
  };
  std::vector<Game_DbTypeData> blocks(static_cast<size_t>(n));
  for (Game_DbTypeData& block : blocks) {
    if (!c.ReadWith([&](Game_DataCursor& in) { return block.Read(in, &saveText); })) {
      return false;
    }
  }
  db.typeData = std::move(blocks);

  // The definitions are read as the game's variable database file was.
  const Game_Database& live = G().VariableDatabase;
  db.types.clear();
  if (!db.LoadProject(kVariableDbName, live.datFormatVersion, live.datTextsAreUtf8)) return true;

  if (n < 1) return true;
  const int32_t defined = static_cast<int32_t>(db.types.size());
  if (defined > n) {
    db.typeData.resize(static_cast<size_t>(defined));
    for (int32_t t = n; t < defined; ++t) AddMissingType(db, t);
  }
  const Game_Globals& g = G();
  for (int32_t t = 0; t < defined; ++t) {
    const size_t i = static_cast<size_t>(t);
    if (i >= g.VariableDbItemClasses.size()) break;
    const std::vector<uint8_t>& classes = g.VariableDbItemClasses[i];
    if (db.typeData[i].itemKinds.size() < classes.size()) {
      const std::vector<int32_t> none;
      db.SetItemLayout(t, classes,
                       i < g.VariableDbInitialValues.size() ? g.VariableDbInitialValues[i] : none);
    }
  }
  return true;
}
