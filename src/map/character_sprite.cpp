/*
 * Loads and sizes the images a character sprite draws and picks the sheet cell for its direction
 * and pattern. A sprite either points at a character directly or holds a map-event index, looked
 * up in the map's events on each use, so an index past the end yields no character. LoadGraphics
 * runs LoadSheet and copies the cell size to the character. It then runs LoadBaseChip and, when
 * the character flags it, LoadOverlays; once loadFailed is set, it stops after LoadSheet.
 * ChooseCell then turns direction, pattern and walking state into 1-based cell numbers for the
 * sheet and the base chip.
 */
#include "map/character_sprite.h"

#include <algorithm>

#include "catalogue/catalogue.h"
#include "data/data_report.h"
#include "game_globals.h"
#include "interpreter/event_location.h"
#include "interpreter/message_format.h"
#include "map/game_character.h"
#include "platform/gfx.h"
#include "presentation/graphic_cache.h"

namespace {

constexpr int32_t kBaseChipType = 9;  // system-database type of the base-chip images

// An index beyond the setting bytes reads 0.
int32_t SettingByte(size_t index) {
  const auto& bytes = G().BasicData.settingBytes;
  return index < bytes.size() ? bytes[index] : 0;
}

void WholeSize(int32_t slot, int& w, int& h) {
  w = h = 0;
  Gfx_GetSize(G().GraphicCache.Handle(slot, 0), &w, &h);
}

// Layout 1 gives 2n + 2 columns, layout 2 gives 4n, layout -1 one column, and any other layout 2n;
// the count is halved without diagonal graphics. For example, n 3 with layout 1 gives 8, or 4
// without diagonals.
int32_t ColumnsFor(int32_t layout, int32_t n, bool diagonal) {
  int32_t c = 0;
  switch (layout) {
    case 1:
      c = 2 * n + 2;
      break;
    case 2:
      c = 4 * n;
      break;
    case -1:
      return 1;
    default:
      c = 2 * n;
      break;
  }
  return diagonal ? c : c / 2;
}

}  // namespace

// Five patterns only when setting byte 7 is 5, otherwise three.
int32_t SheetPatternCount() {
  const int32_t n = SettingByte(7);
  return n == 5 ? 5 : 3;
}

Game_CharacterSprite::Game_CharacterSprite(Game_Character* character) : direct_(character) {
  Draw();
}

Game_CharacterSprite Game_CharacterSprite::ForEvent(size_t index) {
  Game_CharacterSprite sprite;
  sprite.eventIndex_ = static_cast<int64_t>(index);
  sprite.Draw();
  return sprite;
}

Game_Character* Game_CharacterSprite::Character() const {
  if (direct_ != nullptr) return direct_;
  auto& events = G().GameMap.events;
  // A negative index or one past the current events gives null, so callers must check.
  if (eventIndex_ < 0 || static_cast<size_t>(eventIndex_) >= events.size()) return nullptr;
  return &events[static_cast<size_t>(eventIndex_)];
}

void Game_CharacterSprite::LoadGraphics() {
  Game_Character* ch = Character();
  if (ch == nullptr) return;
  bool reloadedSheet = false;
  LoadSheet(*ch, reloadedSheet);
  if (loadFailed) return;
  ch->cellWidth = sheetCellWidth;
  ch->cellHeight = sheetCellHeight;
  LoadBaseChip(*ch, reloadedSheet);
  if (ch->overlaysChanged) LoadOverlays(*ch);
}

void Game_CharacterSprite::LoadSheet(Game_Character& ch, bool& reloadedSheet) {
  Game_Globals& g = G();
  // Nothing is reloaded unless graphic names changed globally or the tile, name or layout differ
  // from the loaded sheet.
  if (!g.GameScreen.graphicNamesChanged && sheetTile == ch.tileGraphic &&
      sheetName == ch.graphicName && layout == ch.sheetLayout) {
    return;
  }
  sheetTile = ch.tileGraphic;
  sheetName = ch.graphicName;
  const int32_t n = SheetPatternCount();
  // A negative tile number means a character sheet. An empty name clears both the sheet and
  // base-chip slots, with layout 0 and 2n columns.
  if (ch.tileGraphic < 0) {
    reloadedSheet = true;
    layout = 0;
    columns = 2 * n;
    if (ch.graphicName.empty()) {
      sheetSlot = -1;
      baseChipSlot = -1;
      return;
    }
    layout = ch.sheetLayout;
    columns = ColumnsFor(layout, n, ch.diagonalGraphics != 0);
    const bool loaded = layout >= 0 ? LoadGraphic(columns, 4, 0, ch.graphicName)
                                    : LoadGraphic(1, 1, 0, ch.graphicName);
    if (!loaded) {
      loadFailed = 1;
      return;
    }
    sheetSlot = g.GraphicCache.SlotOf(ch.graphicName);
    int w = 0;
    int h = 0;
    WholeSize(sheetSlot, w, h);
    // The cell is the whole image divided into columns by four rows: 96 x 128 with 6 columns gives
    // 16 x 32. A one-image layout uses the whole image.
    sheetCellWidth = layout >= 0 ? w / columns : w;
    sheetCellHeight = layout >= 0 ? h / 4 : h;
    halfWidth = sheetCellWidth / 2;
    height = sheetCellHeight;
    return;
  }
  const int32_t t = g.TileSize;
  const std::string& tiles = g.GameMap.baseTileImage;
  // A tile graphic comes from the map's base tile image cut into t x t pieces; a failed load
  // clears the slot without setting loadFailed.
  if (!LoadGraphic(t, t, 1, tiles)) {
    sheetSlot = -1;
    return;
  }
  sheetSlot = g.GraphicCache.SlotOf(tiles);
  // Cells are 1-based, so tile 0 is cell 1.
  cell = ch.tileGraphic + 1;
  sheetCellWidth = sheetCellHeight = height = t;
  halfWidth = t / 2;
  columns = 8;
}

void Game_CharacterSprite::LoadBaseChip(Game_Character& ch, bool reloadedSheet) {
  // The first page flag is the base-chip entry, 0xFF when there are none. It is rechecked only
  // after a sheet reload or when the entry changes and the character has a graphic name.
  const uint8_t entry = ch.pageFlags.empty() ? 0xFF : ch.pageFlags[0];
  if (!reloadedSheet && (ch.appliedBaseChip == entry || ch.graphicName.empty())) return;
  ch.appliedBaseChip = entry;
  const int32_t n = SheetPatternCount();
  baseColumns = ch.diagonalGraphics ? 2 * n : n;
  // Base chips are drawn only when setting byte 5 is 1.
  if (entry == 0xFF || SettingByte(5) != 1) {
    baseChipSlot = -1;
    return;
  }
  Game_Globals& g = G();
  const std::string name = g.SystemDatabase.GetString(kBaseChipType, entry, 0);
  if (name.empty() || !LoadGraphic(baseColumns, 4, 0, name)) {
    baseChipSlot = -1;
    return;
  }
  baseChipSlot = g.GraphicCache.SlotOf(name);
  int w = 0;
  int h = 0;
  WholeSize(baseChipSlot, w, h);
  baseHeight = h / 4;
  // max keeps a zero column count from dividing by zero.
  baseHalfWidth = (w / std::max(1, baseColumns)) / 2;
}

void Game_CharacterSprite::LoadOverlays(Game_Character& ch) {
  Game_Globals& g = G();
  const size_t count = ch.overlayGraphics.size();
  // Resizing keeps existing entries; new handles start at -1 and new sizes at 0.
  overlayHandles.resize(count, -1);
  overlayNames.resize(count);
  overlayHalfWidths.resize(count, 0);
  overlayHeights.resize(count, 0);
  overlayCellWidths.resize(count, 0);
  overlayCellHeights.resize(count, 0);
  for (size_t i = 0; i < count; ++i) {
    // Copied, so the name stays valid for the report after the character's entry is cleared.
    const std::string name = ch.overlayGraphics[i];
    overlayNames[i] = name;
    if (name.empty()) {
      overlayHandles[i] = -1;
      continue;
    }
    const bool oneImage = layout < 0;
    if (!(oneImage ? LoadGraphic(1, 1, 0, name) : LoadGraphic(columns, 4, 0, name))) {
      loadFailed = 1;
      // Returning here leaves overlaysChanged set.
      return;
    }
    const int32_t slot = g.GraphicCache.SlotOf(name);
    int w = 0;
    int h = 0;
    WholeSize(slot, w, h);
    const int32_t cw = oneImage ? w : w / std::max(1, columns);
    const int32_t chh = oneImage ? h : h / 4;
    overlayHalfWidths[i] = cw / 2;
    overlayHeights[i] = chh;
    overlayCellWidths[i] = cw;
    overlayCellHeights[i] = chh;
    overlayHandles[i] = slot;
    // A one-image overlay must match the one image; a grid overlay the whole sheet.
    const int32_t wantW = oneImage ? sheetCellWidth : columns * sheetCellWidth;
    const int32_t wantH = oneImage ? sheetCellHeight : 4 * sheetCellHeight;
    // For example, a sheet cell of 32 x 48 with 3 columns wants a 96 x 192 overlay. A mismatch
    // reports an error and drops that overlay from the character and the sprite.
    if (w != wantW || h != wantH) {
      ReportErrorBox(
          true,
          FormatMessage(
              "重ねキャラチップのサイズがベースと異なります！ > 横%d 縦%d (ベース %d x %d)", w, h,
              wantW, wantH),
          name, FormatEventLocation());
      ch.overlayGraphics[i].clear();
      overlayHandles[i] = -1;
    }
  }
  // Cleared only after every overlay has been handled.
  ch.overlaysChanged = 0;
}

void Game_CharacterSprite::ChooseCell(const Game_Character& ch) {
  if (sheetTile >= 0) return;  // a tile graphic keeps the cell LoadGraphics set
  if (layout < 0) {
    cell = 1;
    return;
  }
  const int32_t n = SheetPatternCount();
  const int32_t d = ch.direction;
  const int32_t p = ch.pattern;
  const int32_t c = columns;
  const int32_t bc = baseColumns;
  // Moving in either of the two previous frames still counts as walking.
  const bool walking =
      ch.moving || ch.movedLastFrame || ch.movedTwoFramesAgo || ch.animateAsWalking == 1;
  int32_t col = p;
  if (ch.diagonalGraphics && (d % 2) == 1) {
    // Diagonal rows are 1 → 0, 3 → 1, 7 → 2, and 9 or 5 → 3, with frames starting half a row in.
    // For example, 6 columns, direction 3, pattern 1 and layout 0 give cell 1 + 3 + 6 + 1 = 11.
    const int32_t r = d == 1 ? 0 : d == 3 ? 1 : d == 7 ? 2 : 3;
    baseCell = 1 + bc / 2 + r * bc + p;
    if (layout == 1) col = walking ? p + 1 : 0;
    if (layout == 2) col = (walking ? c / 4 : 0) + p;
    cell = 1 + c / 2 + r * c + col;
  } else {
    // A direction outside 2/4/6/8 (unchecked data) faces down rather than off the sheet.
    const int32_t r = (d == 2 || d == 4 || d == 6 || d == 8) ? (d - 2) / 2 : 0;
    // For example, direction 6 gives row 2; with 3 columns and pattern 2 the cell is 1 + 6 + 2 =
    // 9. In layout 1, a standing character uses column 0 and walking shifts the pattern by one.
    baseCell = 1 + r * bc + p;
    if (layout == 1) col = walking ? p + 1 : 0;
    if (layout == 2) col = (walking ? n : 0) + p;
    cell = 1 + r * c + col;
  }
  const std::vector<int32_t>* list = G().GraphicCache.Handles(sheetSlot);
  // A fixed cell overrides the choice only when it is at least 1 and below the sheet's handle
  // count.
  if (ch.fixedCell >= 1 && list != nullptr && static_cast<size_t>(ch.fixedCell) < list->size()) {
    cell = ch.fixedCell;
  }
}
