// Event commands that change the current map's tiles while it runs: one entry of the tile
// flag table (240), the whole tileset (241), and a filled rectangle of one layer with the
// autotiles around it joined again (242). The frame reloads the tile drawing once for all
// the changes a pass made.
#include <cstdint>
#include <optional>

#include "catalogue/catalogue.h"
#include "data/game_basic_data.h"
#include "game_globals.h"
#include "interpreter/command_args.h"
#include "interpreter/event_location.h"
#include "interpreter/interpreter.h"
#include "interpreter/interpreter_services.h"
#include "interpreter/message_format.h"
#include "map/game_map.h"
#include "map/map_renderer.h"
#include "map/map_tile_fill.h"

namespace {

// SetTileFlags: the chip argument, as stored, that gives the tileset's own flags back.
constexpr int32_t kRestoreFlags = -1000000;
// A stored argument at or above this names a variable.
constexpr int32_t kFirstVariableId = 1000000;
// Autotile chips are 0..31 (0 the empty one); base-tileset chips follow.
constexpr int32_t kAutotileChips = 32;
constexpr int32_t kAutotileUnit = 100000;
constexpr int32_t kJoinedAllRound = 4444;
// Layer-cache (image-tile) mode: the flag table has one more entry in front.
constexpr int32_t kImageTileMode = 1;
// Chip numbers held in variables count the autotiles as 16 in older data, unless the data is
// of version 230 or later and in UTF-8.
constexpr int32_t kOldAutotileCount = 16;
constexpr int32_t kThirtyTwoAutotilesFrom = 230;

// The chip of a SetTileFlags or SetMapTiles command, or nothing when a literal cannot be
// converted (reported once; the command then changes nothing).
std::optional<int32_t> ReadChip(Game_Interpreter& context, int32_t stored) {
  if (stored < kFirstVariableId) {
    if (!IsConvertibleChipNumber(stored)) {
      ReportError(LookupMessageUtf8("チップ番号変換に失敗しました、開発者に連絡してください"),
                  FormatMessage("変換しようとしたチップ番号 [%d]", stored), FormatEventLocation());
      return std::nullopt;
    }
    return ConvertChipNumber(stored);
  }
  const int32_t chip = context.ReadNumber(stored);
  const Game_BasicData& data = G().BasicData;
  const bool thirtyTwo = data.GameDataVersion() >= kThirtyTwoAutotilesFrom && data.isUtf8 != 0;
  if (chip >= kOldAutotileCount && !thirtyTwo) {
    return SaturateToInt32(int64_t{chip} + kOldAutotileCount);
  }
  return chip;
}

}  // namespace

bool Game_Interpreter::CmdSetTileFlags() {
  const Game_EventCommand& command = *currentCommand();
  Game_Globals& g = G();
  Game_Map& map = g.GameMap;
  const int32_t stored = CommandArg(command, 1);
  if (stored == kRestoreFlags) {
    map.tileFlags = map.tileFlagsOriginal;
  } else {
    const std::optional<int32_t> chip = ReadChip(*this, stored);
    if (!chip) return true;
    const int64_t index = int64_t{*chip} + (g.GameSystem.tileMode == kImageTileMode ? 1 : 0);
    if (index >= 0 && static_cast<uint64_t>(index) < map.tileFlags.size()) {
      map.tileFlags[static_cast<size_t>(index)] = CommandArg(command, 2);
    }
  }
  g.GameScreen.tilesChanged = true;
  return true;
}

bool Game_Interpreter::CmdChangeTileset() {
  const Game_EventCommand& command = *currentCommand();
  Game_Globals& g = G();
  Game_Map& map = g.GameMap;
  const int32_t number = ReadNumber(CommandArg(command, 1));
  if (number < 0 || static_cast<size_t>(number) >= map.tileSets.size()) return true;
  map.UseTileSet(map.tileSets[static_cast<size_t>(number)]);
  g.GameScreen.graphicNamesChanged = true;
  g.GameScreen.tilesChanged = true;
  if (g.GameSystem.tileMode == kImageTileMode) g.GameScreen.tileSkipTableDirty = true;
  return true;
}

bool Game_Interpreter::CmdSetMapTiles() {
  const Game_EventCommand& command = *currentCommand();
  Game_Globals& g = G();
  Game_Map& map = g.GameMap;
  const int32_t layer = SaturateToInt32(int64_t{ReadNumber(CommandArg(command, 1))} - 1);
  Game_TileRect rect;
  rect.x = ReadNumber(CommandArg(command, 2));
  rect.y = ReadNumber(CommandArg(command, 3));
  rect.width = ReadNumber(CommandArg(command, 4));
  rect.height = ReadNumber(CommandArg(command, 5));
  const std::optional<int32_t> chip = ReadChip(*this, CommandArg(command, 6));
  if (!chip || *chip < 0 || static_cast<size_t>(*chip) >= map.tileFlags.size()) return true;
  const int32_t value = *chip < kAutotileChips ? (*chip + 1) * kAutotileUnit + kJoinedAllRound
                                               : *chip - kAutotileChips;
  FillMapTiles(map, layer, rect, value);
  if (g.GameSystem.tileMode == kImageTileMode) g.GameScreen.tileSkipTableDirty = true;
  return true;
}
