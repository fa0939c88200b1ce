// The character's part of a save: always written in the newest layout; read with the
// version gates of older formats (an older save ends before the newer rows and leaves the
// constructor's values).
#include <algorithm>

#include "data/data_cursor.h"
#include "data/data_writer.h"
#include "game_globals.h"
#include "map/game_character.h"
#include "save/save_cursor.h"
#include "save/save_items.h"

using save_items::GetAll;
using save_items::PutAll;

namespace {

// Routes go through the cursor's own writer and reader callbacks; PutRoute and GetRoute must stay
// at the same position in both functions.
void PutRoute(Game_SaveCursor& c, const Game_MoveRoute& route) {
  c.WriteWith([&route](Game_DataWriter& out) { route.WriteSaveData(out); });
}

bool GetRoute(Game_SaveCursor& c, Game_MoveRoute& route) {
  return c.ReadWith([&route](Game_DataCursor& in) { return route.Read(in); });
}

}  // namespace

// Rows are written in the order ReadSaveData reads them; every row after savedNumbers is one that
// older format versions lack, so a new row belongs at the end.
bool Game_Character::WriteSaveData(Game_SaveCursor& c) const {
  PutAll(c, id, x, y, lift, erased, tileGraphic);
  c.WriteTextU16(graphicName);
  PutAll(c, opacity, blendMode, direction, pattern, tempRouteActive, through);
  PutRoute(c, moveRoute);
  PutRoute(c, savedRoute);
  PutAll(c, moveType, moveSpeed, moveFrequency, animSpeed, routeIndex, savedRouteIndex);
  PutAll(c, directionFix, alwaysOnTop, facedPlayer);
  c.WriteInt32(static_cast<int32_t>(savedNumbers.size()));
  for (int32_t v : savedNumbers) c.WriteInt32(v);
  PutAll(c, walkAnime, stepAnime, blinkColor, blinkPeriod, blinkCounter, blinkMode, stepSize);
  PutAll(c, fadeTarget, fadeDuration, fadeRemaining);
  c.WriteInt16(static_cast<int16_t>(overlayGraphics.size()));
  for (const std::string& name : overlayGraphics) c.WriteTextU16(name);
  PutAll(c, fixedCell, maskMode, pixelOffsetX, pixelOffsetY, animateAsWalking);
  // standPattern fills the low 16 bits and pageDirection the high 16: standPattern 1 and
  // pageDirection 4 give 0x00040001, that is 262145.
  const uint32_t packed = static_cast<uint16_t>(standPattern) |
                          static_cast<uint32_t>(static_cast<uint16_t>(pageDirection)) << 16;
  c.WriteInt32(static_cast<int32_t>(packed));
  return true;
}

bool Game_Character::ReadSaveData(Game_SaveCursor& c) {
  const int v = c.formatVersion;
  // One cell spans 2T quarter pixels; with T 16, cell is 32 and cell x 10 gives realX 320.
  // Clamping x and y first keeps these products within int32.
  const int32_t cell = 2 * G().TileSize;
  if (!GetAll(c, id, x, y)) return false;
  x = std::clamp(x, -kMaxCharacterCell, kMaxCharacterCell);
  y = std::clamp(y, -kMaxCharacterCell, kMaxCharacterCell);
  realX = cell * x;
  realY = cell * y;
  if (!GetAll(c, lift, erased, tileGraphic)) return false;
  std::string name;
  if (!c.ReadRawTextU16(name)) return false;
  // The stored name is converted from the save's text encoding before SetGraphic chooses the sheet
  // layout.
  SetGraphic(c.SaveTextToUtf8(std::move(name)));
  if (!GetAll(c, opacity, blendMode, direction, pattern, tempRouteActive, through) ||
      !GetRoute(c, moveRoute) || !GetRoute(c, savedRoute) ||
      !GetAll(c, moveType, moveSpeed, moveFrequency, animSpeed, routeIndex, savedRouteIndex) ||
      !GetAll(c, directionFix, alwaysOnTop, facedPlayer)) {
    return false;
  }
  int32_t count = 0;
  // CheckCount with four bytes per entry fails a count that the remaining data cannot hold, before
  // the resize.
  if (!c.ReadInt32(count) || !c.CheckCount(count, 4)) return false;
  savedNumbers.resize(static_cast<size_t>(count));
  for (int32_t& value : savedNumbers) {
    if (!c.ReadInt32(value)) return false;
  }
  // Each gate ends the read with success for saves older than that version; the later fields keep
  // the values they had before the call.
  if (v < 112) return true;
  if (!GetAll(c, walkAnime, stepAnime)) return false;
  if (v < 115) return true;
  if (!GetAll(c, blinkColor, blinkPeriod, blinkCounter, blinkMode)) return false;
  if (v < 120) return true;
  if (!GetAll(c, stepSize)) return false;
  if (v < 133) return true;
  if (!GetAll(c, fadeTarget, fadeDuration, fadeRemaining)) return false;
  if (v < 138) return true;
  int16_t overlays = 0;
  // Each overlay name takes at least its two count bytes.
  if (!c.ReadInt16(overlays) || !c.CheckCount(overlays, 2)) return false;
  overlayGraphics.resize(static_cast<size_t>(overlays));
  for (int16_t i = 0; i < overlays; ++i) {
    // Overlay names are kept as stored, without code-page conversion.
    std::string overlay;
    if (!c.ReadRawTextU16(overlay)) return false;
    // SetOverlayGraphic clamps the slot to 1..5 and drops trailing empty names, so the list may
    // end shorter than the count read, and names past the fifth overwrite slot 5.
    SetOverlayGraphic(overlay, i + 1);
  }
  if (!GetAll(c, fixedCell, maskMode, pixelOffsetX, pixelOffsetY)) return false;
  pixelOffsetX = std::clamp(pixelOffsetX, -kMaxPixelOffset, kMaxPixelOffset);
  pixelOffsetY = std::clamp(pixelOffsetY, -kMaxPixelOffset, kMaxPixelOffset);
  // Four quarter pixels per pixel: an offset of 3 moves the fine position 12 past the cell; the
  // clamp above caps the shift at 16384.
  realX += 4 * pixelOffsetX;
  realY += 4 * pixelOffsetY;
  if (v < 139) return true;
  if (!GetAll(c, animateAsWalking)) return false;
  if (v < 140) return true;
  int32_t packed = 0;
  if (!c.ReadInt32(packed)) return false;
  // The inverse of the packing in WriteSaveData.
  standPattern = static_cast<int16_t>(static_cast<uint32_t>(packed) & 0xFFFF);
  pageDirection = static_cast<int16_t>(static_cast<uint32_t>(packed) >> 16);
  return true;
}
