// Event command 124, the variable operation plus: one value read out of the running game (a
// character's position or state, a map place, program and device state, a picture) combined
// with a target variable by an assignment kind.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "catalogue/catalogue.h"
#include "game_globals.h"
#include "interpreter/command_args.h"
#include "interpreter/event_location.h"
#include "interpreter/interpreter.h"
#include "interpreter/message_format.h"
#include "interpreter/variable_plus.h"
#include "map/character_geometry.h"
#include "map/character_sprite.h"
#include "map/game_character.h"
#include "map/map_interpreter_link.h"
#include "map/map_renderer.h"
#include "platform/sys.h"
#include "presentation/game_picture.h"
#include "presentation/game_picture_list.h"
#include "sound/game_sound_manager.h"
#include "sound/sound_platform.h"

// A function-local static flag, set by CheckPosition, that keeps the out-of-map warning to one
// showing per run. The function has external linkage, so the flag can also be read or reset from
// outside this file.
bool& VariablePlusPositionWarned() {
  static bool warned = false;
  return warned;
}

namespace {

// Bits of argument 2, the flags. Bit 0 narrows the stored result to ±999999, bit 4 makes the
// target indirect, and bit 5 reads map coordinates in half cells. Bits 8..11 pick the assignment
// kind, 12..15 the source kind, and 16..23 the map-place query.
constexpr int32_t kClampSmall = 0x1;
constexpr int32_t kIndirectTarget = 0x10;
constexpr int32_t kHalfCells = 0x20;
// Arithmetic results are held to ±2,000,000,000, which lies inside the int32 range, so the final
// cast before WriteNumber cannot wrap.
constexpr int64_t kLimit = 2000000000;
constexpr int64_t kSmallLimit = 999999;

enum SourceKind : int32_t { kCharacter = 1, kMapPlace = 2, kOtherState = 3, kPicture = 4 };

// Reads a settings byte as unsigned 0..255. An index past the end of the data gives 0.
int32_t SettingByte(size_t index) {
  const std::vector<int8_t>& bytes = G().BasicData.settingBytes;
  return index < bytes.size() ? static_cast<uint8_t>(bytes[index]) : 0;
}

// Remainder with the dividend's sign; a map without a tile in that direction gives 0.
int32_t Wrap(int64_t value, int64_t size) {
  // Callers add the size before wrapping so that small negatives come out positive. For example,
  // CharacterField with x = 50 half cells on width 20 computes 25 + 20 = 45, and 45 % 20 = 5.
  return size <= 0 ? 0 : static_cast<int32_t>(value % size);
}

// The old numbering of tile numbers: games of data version below 230 (or with code-page
// data) had no autotiles 16..31, and their chips started 16 lower.
int32_t OldNumbering(int32_t tile) {
  // Example without version 230 and UTF-8 data: tile 40 becomes 24, tile 20 becomes -1, and tile 5
  // stays 5. With both conditions met, every tile is returned unchanged.
  if (GameDataVersion() >= 230 && G().BasicData.isUtf8 != 0) return tile;
  if (tile >= 16 && tile <= 31) return -1;
  return tile >= 32 ? tile - 16 : tile;
}

// The character must have been still in this frame and in each of the two frames before. A
// character pausing between steps therefore still counts as moving.
bool StandsStill(const Game_Character& c) {
  return !c.moving && !c.movedLastFrame && !c.movedTwoFramesAgo;
}

// Layout 0 returns the raw pattern. Layout 1 keeps 0 for standing and shifts moving patterns up by
// one. Layout 2 adds SheetPatternCount() while the character moves. Any other layout gives 0.
int32_t AnimationPattern(const Game_Character& c) {
  switch (c.sheetLayout) {
    case 0:
      return c.pattern;
    case 1:
      return StandsStill(c) ? 0 : c.pattern + 1;
    case 2:
      return StandsStill(c) ? c.pattern : c.pattern + SheetPatternCount();
    default:
      return 0;
  }
}

// The looped screen position is compared with the logical screen, whose size is divided by the
// scale (at least 1), widened by one tile on each side and two below. Example: with tile 16, width
// 640 and scale 2, x must satisfy -16 < sx < 336.
int32_t IsOnScreen(const Game_Character& c) {
  const Game_Globals& g = G();
  const int64_t t = g.TileSize;
  const int64_t sx = Wrap(c.GetScreenX(true), g.GameMap.GetWidth() * t);
  const int64_t sy = Wrap(c.GetScreenY(true), g.GameMap.GetHeight() * t);
  const int64_t scale = std::max(1, g.ScreenScale);
  return -t < sx && sx < g.ScreenWidth / scale + t && -t < sy && sy < g.ScreenHeight / scale + 2 * t
             ? 1
             : 0;
}

// Fields 18..20 load the graphics first so that columns and cell are filled in. A character drawn
// from a tile graphic reports 1, 1 and its tile number plus one. With no sprite, every field,
// offsets included, gives 0.
int32_t SpriteField(Game_Character& c, int32_t field) {
  Game_CharacterSprite* sprite = c.sprite.get();
  if (!sprite) return 0;
  const bool tile = c.tileGraphic >= 0;
  switch (field) {
    case 18:
      sprite->LoadGraphics();
      return tile ? 1 : sprite->columns;
    case 19:
      sprite->LoadGraphics();
      return tile ? 1 : 4;
    case 20:
      sprite->LoadGraphics();
      return tile ? c.tileGraphic + 1 : sprite->cell + 1;
    case 21:
      return c.pixelOffsetX;
    default:
      return c.pixelOffsetY;
  }
}

// `event` is non-null only for map events. A negative pageIndex (no page applies) turns the
// page-dependent fields into 0, or into -1 for the trigger from version 230 on. Unknown fields
// give 0.
int32_t CharacterField(Game_Character& c, const Game_Event* event, int32_t field) {
  const Game_Map& map = G().GameMap;
  const int64_t w = map.GetWidth();
  const int64_t h = map.GetHeight();
  const bool noPage = event && event->pageIndex < 0;
  switch (field) {
    case 0:
      // Positions are stored in half cells: fields 0 and 1 halve them, while 2 and 3 keep them.
      // Adding the size first wraps small negatives, e.g. x = -2 on width 20 gives -1 + 20 = 19.
      return Wrap(c.x / 2 + w, w);
    case 1:
      return Wrap(c.y / 2 + h, h);
    case 2:
      return Wrap(c.x + 2 * w, 2 * w);
    case 3:
      return Wrap(c.y + 2 * h, 2 * h);
    case 4:
      return c.lift;
    case 5:
      return c.direction;
    case 6:
      return c.GetScreenX(map.loopHorizontal != 0);
    case 7:
      return c.GetScreenY(map.loopVertical != 0);
    case 8:
      return c.pageFlags.empty() ? -1 : c.pageFlags[0];
    case 9:
      return map.GetTerrainTag(c.x, c.y);
    case 10:
      return c.id;
    case 11:
      // A map of zero width or height reports every character as off screen.
      return w == 0 || h == 0 ? 0 : IsOnScreen(c);
    case 12:
      return event ? event->pageIndex + 1 : 0;
    case 13:
      if (!event) return 0;
      return noPage && GameDataVersion() >= 230 ? -1 : event->trigger;
    case 14:
    case 15:
      // Fields 14 and 15 read options 1 and 2 of the page. A page with fewer than three options
      // gives 0.
      if (!event || noPage || event->page.options.size() < 3) return 0;
      return event->page.options[field == 14 ? 1 : 2];
    case 16:
      return noPage ? 0 : AnimationPattern(c);
    case 17:
      if (noPage) return 0;
      // The player counts as still only if, besides StandsStill, its pixel movement was 0 on both
      // of the last two frames. Other characters check only IsMoving and the last frame's pixel
      // movement.
      if (c.isPlayer) {
        return StandsStill(c) && c.pixelMovedXLast == 0 && c.pixelMovedXBefore == 0 &&
                       c.pixelMovedYLast == 0 && c.pixelMovedYBefore == 0
                   ? 0
                   : 1;
      }
      return c.IsMoving() || c.pixelMovedXLast != 0 || c.pixelMovedYLast != 0 ? 1 : 0;
    case 18:
    case 19:
    case 20:
    case 21:
    case 22:
      return SpriteField(c, field);
    default:
      return 0;
  }
}

// The tag table's byte for a tile number; 0 outside the table.
int32_t Tag(int32_t tile) {
  const std::vector<uint8_t>& tags = G().GameMap.tileTags;
  return tile >= 0 && static_cast<size_t>(tile) < tags.size() ? tags[static_cast<size_t>(tile)] : 0;
}

// Packs five flag bits into 0..31 in a new order: 0x10→1, 0x100→2, 0x200→4, 0x40→8, 0x80→16.
// Example: flags 0x110 give 1 + 2 = 3. A failed TileFlags lookup gives -1.
int32_t FlagBits(int32_t tile) {
  int32_t f = 0;
  if (!G().GameMap.TileFlags(tile, f)) return -1;
  return (f & 0x10 ? 1 : 0) + (f & 0x100 ? 2 : 0) + (f & 0x200 ? 4 : 0) + (f & 0x40 ? 8 : 0) +
         (f & 0x80 ? 16 : 0);
}

// The warning about a place outside the map: once per run of the program, in test play.
void CheckPosition(int32_t x, int32_t y, bool half) {
  Game_Globals& g = G();
  if (!g.TestPlayMode || g.PosErrorStopFlag || VariablePlusPositionWarned()) return;
  const int64_t k = half ? 2 : 1;
  const int64_t w = k * g.GameMap.GetWidth();
  const int64_t h = k * g.GameMap.GetHeight();
  // The bounds use the caller's unit, so in half cells the map counts as twice as wide and tall.
  if (x >= 0 && x < w && y >= 0 && y < h) return;
  // The flag is set before the version test, so older data also stops checking after the first
  // stray place, without showing anything.
  VariablePlusPositionWarned() = true;
  if (GameDataVersion() < 230) return;
  ReportError(LookupMessageUtf8("【変数操作+】ﾃｽﾄﾌﾟﾚｲ専用ｴﾗｰ：指定した「位置」は画面外です "
                                "(動作は可、このｴﾗｰは1度だけ表示されます)"),
              FormatMessage("指定した位置 X %d Y %d  （マップ限界 X %d  Y %d）", x, y,
                            static_cast<int>(w), static_cast<int>(h)),
              FormatEventLocation());
}

// Half cells go straight to IsCellPassable. Whole cells are doubled with saturation, and setting
// byte 9 picks the rule: 1 also requires the half cell above, 0 tests one half cell, and any other
// value gives impassable. clearOfEvents further requires IsCellClearOfEvents.
bool Passable(int32_t x, int32_t y, bool half, bool clearOfEvents) {
  const Game_Map& map = G().GameMap;
  if (half) return map.IsCellPassable(x, y) && (!clearOfEvents || IsCellClearOfEvents(x, y));
  const int32_t rule = SettingByte(9);
  const int32_t cx = SaturateToInt32(2 * int64_t{x});
  const int32_t cy = SaturateToInt32(2 * int64_t{y});
  bool passable = false;
  if (rule == 1) {
    passable = map.IsPassable(cx, cy, 0, 0, true) && map.IsPassable(cx, cy - 1, 0, 0, true);
  } else if (rule == 0) {
    passable = map.IsPassable(cx, cy, 0, 0, false);
  }
  return passable && (!clearOfEvents || IsCellClearOfEvents(cx, cy));
}

// Searches layers 2, 1, 0 for the first autotile ID (1..31) and asks the renderer about it,
// mapping queries 11..16 to renderer queries 0..5. The result is -1 when no layer holds one or no
// renderer exists. Only query 16's answer goes through OldNumbering.
int32_t AutotileInfo(int32_t query, int32_t x, int32_t y, bool half) {
  const Game_Map& map = G().GameMap;
  int32_t layer = 2;
  int32_t t = map.GetTileId(x, y, 2);
  if (t < 1 || t > 31) {
    layer = 1;
    t = map.GetTileId(x, y, 1);
    if (t < 1 || t > 31) {
      layer = 0;
      t = map.GetTileId(x, y, 0);
    }
  }
  const Game_MapRenderer* renderer = G().GameScreen.currentMapRenderer;
  if (!renderer || t < 1 || t > 31) return -1;
  const int32_t v = renderer->GetTileInfo(query - 11, t, x, y, layer, half);
  return query == 16 ? OldNumbering(v) : v;
}

int32_t MapPlace(int32_t query, int32_t x, int32_t y, bool half) {
  const Game_Map& map = G().GameMap;
  // The position is checked before the query is chosen, so test play warns even for queries that
  // give 0.
  CheckPosition(x, y, half);
  // From here on cx and cy are always half cells, while x and y stay in the caller's unit.
  const int32_t cx = half ? x : SaturateToInt32(2 * int64_t{x});
  const int32_t cy = half ? y : SaturateToInt32(2 * int64_t{y});
  const auto tile = [&](int32_t layer) { return map.GetTileId(cx, cy, layer); };
  switch (query) {
    case 0: {
      const int32_t version = GameDataVersion();
      // Whole cells, and half cells in versions 203..317, use GetTerrainTag. Other half-cell reads
      // take the first nonzero tag from layer 2 down to layer 0.
      if (!half || (version >= 203 && version <= 317)) return map.GetTerrainTag(cx, cy);
      for (int32_t layer = 2; layer >= 0; --layer) {
        if (const int32_t tag = Tag(tile(layer))) return tag;
      }
      return 0;
    }
    case 1:
      for (const Game_Event& e : map.events) {
        // Only events whose eraseRemaining is -1 are considered. The first match in list order
        // wins, and -1 means none.
        if (e.eraseRemaining != -1) continue;
        // In whole cells an event at half cell (5, 3) matches cell (2, 1).
        const bool here = half ? e.x == x && e.y == y : e.x / 2 == x && e.y / 2 == y;
        if (here) return e.id;
      }
      return -1;
    case 2:
      // 0 means passable and 1 blocked; query 3 also counts events as blocking.
      return Passable(x, y, half, false) ? 0 : 1;
    case 3:
      return Passable(x, y, half, true) ? 0 : 1;
    case 4: {
      // Takes the topmost nonzero tile across layers 2, 1, 0, or 0 when all are empty.
      int32_t t = tile(2);
      if (t == 0) t = tile(1);
      if (t == 0) t = tile(0);
      return OldNumbering(t);
    }
    case 5:
    case 6:
    case 7:
      return OldNumbering(tile(query - 5));
    case 8:
    case 9:
    case 10: {
      const int32_t layer = query - 8;
      if (half) return Tag(tile(layer));
      // A whole cell takes the larger tag of its lower two half cells (row cy + 1).
      return std::max(Tag(map.GetTileId(cx, cy + 1, layer)),
                      Tag(map.GetTileId(cx + 1, cy + 1, layer)));
    }
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
      return AutotileInfo(query, cx, cy, half);
    case 17:
    case 18:
    case 19:
      return FlagBits(tile(query - 17));
    default:
      return 0;
  }
}

// The lowest ID of the map events under the mouse pointer, -1 none.
int32_t EventUnderMouse() {
  const Game_Globals& g = G();
  const Game_Map& map = g.GameMap;
  const int64_t t = g.TileSize;
  const int64_t w = map.GetWidth() * t;
  const int64_t h = map.GetHeight() * t;
  if (w <= 0 || h <= 0) return -1;
  // Scroll and event positions are both divided by 4, so all values share the mouse's unit. Adding
  // the map size before % wraps negatives into range.
  const int64_t p = (g.GameInput.mouseX + map.scrollX / 4 + w) % w;
  const int64_t q = (g.GameInput.mouseY + map.scrollY / 4 + h) % h;
  int32_t found = -1;
  for (const Game_Event& e : map.events) {
    const int64_t dx = p - e.realX / 4;
    const int64_t dy = q - e.realY / 4;
    // The hit box is one tile wide and covers the lower half tile, or the whole tile when
    // halfCellAllowance is set.
    const int64_t e2 = e.halfCellAllowance ? t / 2 : 0;
    // On overlap the lowest ID wins, whatever the list order.
    if (dx >= 0 && dx < t && dy >= t / 2 - e2 && dy < t && (found < 0 || e.id < found)) {
      found = e.id;
    }
  }
  return found;
}

// Keeps the low 32 bits, so values above 2^31-1 come out negative rather than clamped.
int32_t LowBits(int64_t value) {
  return static_cast<int32_t>(static_cast<uint32_t>(value));
}

int32_t ButtonState(bool pressed, bool held) {
  // A press this frame (2) outranks a hold (1).
  return pressed ? 2 : held ? 1 : 0;
}

int32_t OtherState(const Game_Interpreter& context, int32_t query) {
  Game_Globals& g = G();
  const Game_Input& in = g.GameInput;
  switch (query) {
    case 0:
      // While a transfer is pending, the destination map is reported.
      return g.GameScreen.transferPending ? g.GameScreen.transferMap : g.GameMap.mapId;
    case 1:
    case 2: {
      // Only a row of the sound database counts; music played by file name sits in the
      // spare rows above them.
      const int32_t row = query == 1 ? g.GameSystem.currentBgmRow : g.GameSystem.currentBgsRow;
      return row >= 0 && row < g.GameScreen.soundRowCount[static_cast<size_t>(query - 1)] ? row
                                                                                          : -1;
    }
    case 3:
      return LowBits(g.SoundManager.BgmPositionMs());
    case 5:
      return LowBits(g.SoundManager.BgmLengthMs());
    case 4:
    case 6: {
      const int32_t handle = g.SoundManager.currentBgsHandle;
      // Handle 0 means no background sound is playing. Negative platform answers are raised to 0.
      if (handle == 0) return 0;
      Game_SoundPlatform& platform = SoundPlatform();
      return LowBits(std::max<int64_t>(
          0, query == 4 ? platform.GetPositionMs(handle) : platform.GetLengthMs(handle)));
    }
    case 7:
      return ButtonState(in.mouseLeftPressed, in.mouseLeftHeld);
    case 8:
      return ButtonState(in.mouseRightPressed, in.mouseRightHeld);
    case 9:
      return ButtonState(in.mouseMiddlePressed, in.mouseMiddleHeld);
    case 10:
      return in.wheel;
    case 11:
      return in.mouseMoveX;
    case 12:
      return in.mouseMoveY;
    case 13:
      return EventUnderMouse();
    case 14:
      return context.eventId;
    case 15:
      return g.GameMap.GetWidth();
    case 16:
      return g.GameMap.GetHeight();
    case 17:
      return context.commonEventId;
    case 18:
    case 19: {
      const Game_Interpreter* r = &g.GameSystem.MainInterpreter;
      if (!r->commands()) return -1;
      while (!r->children.empty()) r = &r->children.front();
      if (query == 18) return r->commonEventId != -1 ? r->commonEventId + 500000 : r->eventId;
      return r->eventId == -1 && r->commonEventId == -1 ? -1 : r->pc;
    }
    case 20:
      return in.mouseX;
    case 21:
      return in.mouseY;
    case 22:
      // Shifting right by 20 gives MiB, and negative answers count as 0.
      return static_cast<int32_t>(std::max<int64_t>(Sys_GetProcessMemory(), 0) >> 20);
    case 23:
      return static_cast<int32_t>(std::max<int64_t>(Sys_GetAvailableMemory(), 0) >> 20);
    case 24: {
      static constexpr std::array<int32_t, 10> kLanguages = {1, 1, 6, 5, 4, 2, 3, 0, 0, 0};
      // Setting byte 17 modulo 100 indexes the table, and values 10..99 give 0.
      const size_t n = static_cast<size_t>(SettingByte(17) % 100);
      return n < kLanguages.size() ? kLanguages[n] : 0;
    }
    case 25:
      return g.GameMap.mapData.mapInfo.tileSetNumber;
    case 26:
      return static_cast<int32_t>(g.GameMap.events.size());
    default:
      return 0;
  }
}

// The assignment kinds, in 64 bits; nothing here can overflow or trap.
std::optional<int64_t> Assign(int32_t kind, int64_t c, int64_t v) {
  switch (kind) {
    case 0:
      return v;
    case 1:
      return std::clamp(c + v, -kLimit, kLimit);
    case 2:
      return std::clamp(c - v, -kLimit, kLimit);
    case 3:
      return std::clamp(c * v, -kLimit, kLimit);
    case 4:
      // A divisor of 0 becomes 1, so ÷0 leaves c and %0 gives 0.
      return std::clamp(c / (v == 0 ? 1 : v), -kLimit, kLimit);
    case 5:
      return c % (v == 0 ? 1 : v);
    case 6:
      return std::max(c, v);
    case 7:
      return std::min(c, v);
    case 8:
      // v comes from an int32, so negating it in 64 bits cannot overflow.
      return std::min(v < 0 ? -v : v, kLimit);
    default:
      return std::nullopt;
  }
}

}  // namespace

bool Game_Interpreter::CmdVariableOperationPlus() {
  const Game_EventCommand& command = *currentCommand();
  Game_Globals& g = G();
  const int32_t flags = CommandArg(command, 2);
  int32_t target = CommandArg(command, 1);
  int32_t current = ReadNumber(target);
  if (flags & kIndirectTarget) {
    // The variable's value names the real target. Values below 1,000,000 are offset, e.g. 5
    // becomes 2000005, while 1500000 is used as is. current is then read from that target.
    target = current < 1000000 ? current + 2000000 : current;
    current = ReadNumber(target);
  }

  int32_t value = 0;
  switch ((flags >> 12) & 0xF) {
    case kCharacter: {
      // FindCharacter reads the value it is given once more.
      const std::optional<Game_CharacterRef> who =
          FindCharacter(ReadNumber(CommandArg(command, 3)));
      Game_Character* character = who ? CharacterOf(*who) : nullptr;
      const Game_Event* event = who && who->kind == Game_CharacterRef::Kind::MapEvent
                                    ? static_cast<const Game_Event*>(character)
                                    : nullptr;
      // A character that cannot be found gives -1.
      value = character ? CharacterField(*character, event, CommandArg(command, 4)) : -1;
      break;
    }
    case kMapPlace:
      value = MapPlace((flags >> 16) & 0xFF, ReadNumber(CommandArg(command, 3)),
                       ReadNumber(CommandArg(command, 4)), (flags & kHalfCells) != 0);
      break;
    case kOtherState:
      value = OtherState(*this, CommandArg(command, 3));
      break;
    case kPicture: {
      const int32_t number = ReadNumber(CommandArg(command, 3));
      const int32_t property = CommandArg(command, 4);
      Game_Picture* picture = g.PictureList.Find(number);
      // A missing picture gives -1, except that property 9 gives 0.
      value = picture ? picture->GetProperty(property) : property == 9 ? 0 : -1;
      break;
    }
    default:
      // An unknown source kind ends the command without writing and without requesting a map
      // refresh.
      return true;
  }
  // The refresh is requested for every known source, even when Assign then writes nothing.
  g.GameMap.refreshRequested = 1;

  std::optional<int64_t> result = Assign((flags >> 8) & 0xF, current, value);
  // Unknown assignment kinds store nothing.
  if (!result) return true;
  // Applied after Assign's own clamp, e.g. a sum of 1,500,000 is stored as 999999.
  if (flags & kClampSmall) result = std::clamp(*result, -kSmallLimit, kSmallLimit);
  // Every kind's result fits in int32: kinds 1..4 and 8 are bounded by kLimit, and kinds 0, 5, 6
  // and 7 are built from int32 values.
  WriteNumber(target, static_cast<int32_t>(*result));
  return true;
}
