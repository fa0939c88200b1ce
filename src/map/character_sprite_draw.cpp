// Drawing one character: position, opacity and blend, bush, base chip, tint passes, the
// sheet cell and its overlays.
#include <algorithm>
#include <cstdlib>

#include "game_globals.h"
#include "map/character_sprite.h"
#include "map/game_character.h"
#include "platform/gfx.h"
#include "platform/sys.h"
#include "presentation/graphic_cache.h"

namespace {

// Signed per-channel offsets added to the draw brightness; all three stay 0 when neither flash nor
// colour cycle is active.
struct Tint {
  int32_t r = 0, g = 0, b = 0;
};

// The integer product is divided by 1000 before the scale by 2.55, and the sum is then truncated
// toward zero. Example: percent 150, factor 500 gives 50 * 500 / 1000 = 25, times 2.55 = 63.75,
// plus inner -10 = 53.75, which becomes 53. A percent of 100 contributes nothing, so only `inner`
// is returned.
int32_t TruncTint(int32_t percent, int32_t factor, int32_t inner) {
  return static_cast<int32_t>((percent - 100) * factor / 1000 * 2.55 + inner);
}

// One channel: the cycle's tint over the flash's, both scaled from percentages.
int32_t Channel(int32_t cycle, int32_t g, int32_t flash, int32_t f) {
  // The flash colour byte goes through the same formula as the cycle byte, with the flash's own
  // thousandths `f`. Channel values below 100 darken and values above 100 lighten.
  const int32_t flashPart = static_cast<int32_t>((flash - 100) * f / 1000 * 2.55);
  return TruncTint(cycle, g, flashPart);
}

// True only when the two tiles under the character, (x, y + 1) and (x + 1, y + 1), both carry tile
// flag bit 0x40 in the same layer. Layers are tried from 2 down to 0, and the first layer where
// both match decides the result. A character that is jumping or lifted is never in the bush. A map
// that is not loaded, has no size or has no flag table gives false.
bool InBush(const Game_Character& ch) {
  const Game_Map& map = G().GameMap;
  if (map.mapId == -1 || map.GetWidth() < 1 || map.GetHeight() < 1) return false;
  const std::vector<int32_t>& flags = map.tileFlags;
  if (flags.empty()) return false;
  const auto flagOf = [&flags](int32_t id) {
    // Negative tile ids read entry 0 and ids past the table read its last entry, so any id indexes
    // inside the table.
    const size_t i = std::min(static_cast<size_t>(std::max(id, 0)), flags.size() - 1);
    return flags[i];
  };
  for (int32_t layer = 2; layer >= 0; --layer) {
    const int32_t a = map.GetTileId(ch.x, ch.y + 1, layer);
    const int32_t b = map.GetTileId(ch.x + 1, ch.y + 1, layer);
    if ((flagOf(a) & 0x40) && (flagOf(b) & 0x40)) return ch.jumpCount == 0 && ch.lift < 1;
  }
  return false;
}

// The part (srcY .. srcY + h) of a cell of `slot` drawn at the given place, plain or scaled.
void DrawCellPart(int32_t slot, int32_t cellIndex, int32_t columns, int32_t cellW, int32_t cellH,
                  int32_t srcY, int32_t partH, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                  bool scaled, bool whole) {
  // Scaled destinations are multiplied by the screen scale. Unscaled calls happen only when the
  // scale is 1 and the zoom is 100, so their coordinates are already screen pixels.
  const Game_GraphicCache& cache = G().GraphicCache;
  const int32_t s = std::max(1, G().ScreenScale);
  if (whole) {
    const int32_t handle = cache.Handle(slot, cellIndex);
    if (handle == -1) return;
    if (scaled) {
      Gfx_DrawStretched(x1 * s, y1 * s, x2 * s, y2 * s, handle, 1);
    } else {
      Gfx_Draw(x1, y1, handle, 1);
    }
    return;
  }
  // Parts are cut from the whole image at handle index 0. Cell numbers start at 1, so cell 1 sits
  // at column 0, row 0. Example: 6 columns, cell 8, 32 x 48 cells, srcY 24 gives sx = 7 % 6 * 32 =
  // 32 and sy = 7 / 6 * 48 + 24 = 72.
  const int32_t image = cache.Handle(slot, 0);
  if (image == -1 || columns < 1) return;
  const int32_t sx = (cellIndex - 1) % columns * cellW;
  const int32_t sy = (cellIndex - 1) / columns * cellH + srcY;
  if (!scaled) {
    Gfx_DrawRect(x1, y1, sx, sy, cellW, partH, image, 1);
    return;
  }
  // Each scaled part draw makes a temporary sub-image and deletes it straight after the draw.
  const int32_t part = Gfx_CreateSubGraph(sx, sy, cellW, partH, image);
  Gfx_DrawStretched(x1 * s, y1 * s, x2 * s, y2 * s, part, 1);
  Sys_DeleteHandle(part);
}

}  // namespace

// The sprite link is set after the graphics load and before the load-failure check, so a character
// whose images failed still points at this sprite. Masking is switched before every later early
// return.
void Game_CharacterSprite::Draw() {
  Game_Character* chp = Character();
  if (chp == nullptr) return;
  LoadGraphics();
  Game_Character& ch = *chp;
  ch.sprite = this;
  if (loadFailed) return;
  Game_Globals& g = G();
  const Game_Map& map = g.GameMap;
  g.MaskScreen.SwitchMasking(ch.maskMode);

  ChooseCell(ch);
  screenX = ch.GetScreenX(true) + map.shakeOffsetX;
  screenY = ch.GetScreenY(true) + map.shakeOffsetY;
  sortY = ch.GetSortY() + map.shakeOffsetY;
  priority = ch.alwaysOnTop ? 999 : 0;

  // Opacity is capped by the soft-mode flag, and the fade adds an offset that moves from fadeStart
  // to fadeTarget as fadeRemaining counts down. Example: opacity 255, start -255, target 0,
  // duration 30, remaining 15 gives 0 - 255 * 15 / 30 = -127, so alpha is 128. A duration of 0
  // divides by 1.
  int32_t a = std::min<int32_t>(ch.opacity, 255 - g.SoftModeFlag);
  a += ch.fadeTarget -
       (ch.fadeTarget - ch.fadeStart) * ch.fadeRemaining / std::max(1, ch.fadeDuration);
  a = std::clamp(a, 0, 255);
  drawAlpha = a;
  drawBlend = ch.blendMode;
  // drawAlpha and drawBlend are stored before this return, so they hold the values even when
  // nothing is drawn.
  if (a <= 0) return;

  const bool bush = InBush(ch);
  // In a bush the first blend setting divides alpha by 3 and applies to the base chip and the
  // lower parts. drawAll later switches to the full alpha for the upper parts. Platform mode 0 is
  // used only when the sprite is fully opaque, has blend 0 and is not in a bush.
  const int32_t q = bush ? 3 : 1;
  switch (ch.blendMode) {
    case 0:
      if (a == 255 && !bush) {
        Gfx_SetBlendMode(0, 255);
      } else {
        Gfx_SetBlendMode(1, a / q);
      }
      break;
    case 1:
      Gfx_SetBlendMode(2, a / q);
      break;
    case 2:
      Gfx_SetBlendMode(3, a / q);
      break;
    case 3:
      Gfx_SetBlendMode(11, a / q);
      break;
    // Any other blend mode leaves the platform's current blend unchanged.
    default:
      break;
  }

  const Game_GraphicCache& cache = g.GraphicCache;
  bool anyOverlay = false;
  for (int32_t h : overlayHandles) anyOverlay = anyOverlay || h != -1;
  if (sheetSlot == -1 && !anyOverlay) return;
  if (sheetSlot != -1) {
    const std::vector<int32_t>* list = cache.Handles(sheetSlot);
    // The cell has to index the sheet's handle list, and entry 0 is excluded.
    if (list == nullptr || cell < 1 || static_cast<size_t>(cell) >= list->size()) return;
  }

  const int32_t z = map.zoomPercent;
  // Positions are scaled about the zoom centre. Example: zoom 200, centre 160, x 200 gives 200 +
  // 40 * 100 / 100 = 240.
  const int32_t x = screenX + (screenX - map.zoomCenterX) * (z - 100) / 100;
  int32_t y = screenY + (screenY - map.zoomCenterY) * (z - 100) / 100;
  int32_t sy = sortY + (sortY - map.zoomCenterY) * (z - 100) / 100;
  const int32_t hw = halfWidth * z / 100;
  const int32_t hh = height * z / 100;
  const int32_t t = g.TileSize;
  const int32_t scale = std::max(1, g.ScreenScale);
  const int32_t vw = g.ScreenWidth / scale;
  const int32_t vh = g.ScreenHeight / scale;
  // A character is culled when it is more than a tile outside the view, or when its sort row is
  // more than four tiles above the top. The draw offset is added only after this test.
  if (x + 2 * hw < -t || x - 2 * hw > vw + t || sy < -4 * t || y - hh > vh + t) return;
  y += g.GameSystem.characterDrawOffset;
  sy += g.GameSystem.characterDrawOffset;
  const bool scaled = scale != 1 || z != 100;

  // The base chip is drawn only when setting byte 5 is 1. It is anchored at the sort row rather
  // than the jump-raised y, and it is always drawn stretched. baseCell is clamped into the list
  // and written back. Lift narrows and lowers the chip: for lift 40 and a zoomed half width of 16,
  // dx = min(10, 12) = 10 and dy = min(5, 8) = 5.
  if (baseChipSlot != -1) {
    const std::vector<int32_t>* list = cache.Handles(baseChipSlot);
    if (list != nullptr && list->size() > 1) {
      baseCell = std::clamp(baseCell, 1, static_cast<int32_t>(list->size()) - 1);
      const auto& bytes = g.BasicData.settingBytes;
      if (bytes.size() > 5 && bytes[5] == 1) {
        const int32_t lift = std::max(0, ch.lift);
        const int32_t bhw = baseHalfWidth * z / 100;
        const int32_t bh = baseHeight * z / 100;
        const int32_t dx = std::min(lift / 4, 4 * bhw / 5);
        const int32_t dy = std::min(lift / 8, bhw / 2);
        Gfx_DrawStretched((x - bhw + dx) * scale, (sy - bh + dy) * scale, (x + bhw - dx) * scale,
                          (sy - dy) * scale, (*list)[static_cast<size_t>(baseCell)], 1);
      }
    }
  }

  Tint tint;
  const bool tinted = ch.flashRemaining >= 1 || ch.blinkPeriod >= 1;
  if (tinted) {
    // The flash fraction is in thousandths. Example: 10 frames left of 40 gives 250.
    const int32_t f = ch.flashRemaining * 1000 / std::max(1, ch.flashDuration);
    const int32_t period = std::max(1, ch.blinkPeriod);
    int32_t gf = f;
    // Blink mode 0 runs as a triangle wave and mode 1 as a falling ramp; any other mode reuses the
    // flash fraction. Example: period 20 and counter 25 give 250 in mode 0.
    if (ch.blinkMode == 0) gf = std::abs(ch.blinkCounter - ch.blinkPeriod) * 1000 / period;
    if (ch.blinkMode == 1) gf = (ch.blinkPeriod - ch.blinkCounter) * 1000 / period;
    // Colours are packed as 0xRRGGBB, so shifts 16, 8 and 0 give red, green and blue.
    const auto part = [](int32_t word, int shift) { return (word >> shift) & 0xFF; };
    tint.r = Channel(part(ch.blinkColor, 16), gf, part(ch.flashColor, 16), f);
    tint.g = Channel(part(ch.blinkColor, 8), gf, part(ch.flashColor, 8), f);
    tint.b = Channel(part(ch.blinkColor, 0), gf, part(ch.flashColor, 0), f);
  }
  // With no sheet, only the base chip can be drawn: overlays on their own stop here.
  if (sheetSlot == -1) return;

  // One pass over the sheet cell and its overlays; `additive` is the lightening tint pass.
  // In a bush the lower parts of the sheet and every overlay are drawn first, with the faint
  // blend, then the blend changes once for all the upper parts.
  enum class Part { Whole, Lower, Upper };
  // The bottom min(half a tile, cell height) source rows are the lower part. Scaled, they cover z
  // * t / 200 screen rows. Example: tile 32, zoom 150 gives 16 source rows drawn 24 rows tall. The
  // upper part fills the rest of the cell, from its top edge down to that band.
  const auto drawOne = [&](Part part, int32_t slot, int32_t hwOne, int32_t hOne, int32_t cw,
                           int32_t chh) {
    const int32_t hwZ = hwOne * z / 100;
    const int32_t hZ = hOne * z / 100;
    const int32_t lowerSrc = std::min(t / 2, chh);
    const int32_t lowerScreen = scaled ? z * t / 200 : lowerSrc;
    switch (part) {
      case Part::Whole:
        DrawCellPart(slot, cell, columns, cw, chh, 0, chh, x - hwZ, y - hZ, x + hwZ, y, scaled,
                     true);
        break;
      case Part::Lower:
        DrawCellPart(slot, cell, columns, cw, chh, chh - lowerSrc, lowerSrc, x - hwZ,
                     y - lowerScreen, x + hwZ, y, scaled, false);
        break;
      case Part::Upper:
        DrawCellPart(slot, cell, columns, cw, chh, 0, chh - lowerSrc, x - hwZ, y - hZ, x + hwZ,
                     y - lowerScreen, scaled, false);
        break;
    }
  };
  const auto drawParts = [&](Part part) {
    drawOne(part, sheetSlot, halfWidth, height, sheetCellWidth, sheetCellHeight);
    for (size_t i = 0; i < overlayHandles.size(); ++i) {
      if (overlayHandles[i] == -1) continue;
      drawOne(part, overlayHandles[i], overlayHalfWidths[i], overlayHeights[i],
              overlayCellWidths[i], overlayCellHeights[i]);
    }
  };
  // The upper parts of the additive pass use mode 2; the plain pass derives the mode from the
  // character's blend. Both use the undivided alpha.
  const auto drawAll = [&](bool additive) {
    if (!bush) {
      drawParts(Part::Whole);
      return;
    }
    drawParts(Part::Lower);
    if (additive) {
      Gfx_SetBlendMode(2, a);
    } else {
      Gfx_SetBlendMode(ch.blendMode + 1, a);
    }
    drawParts(Part::Upper);
  };

  // The first pass raises brightness only by a negative tint: 255 plus the tint, capped at 255.
  // The second, additive pass at opacity 255 adds the tint itself. After it, the system's tone
  // brightness is reapplied.
  if (tinted) {
    Gfx_SetBright(std::min(255, 255 + tint.r), std::min(255, 255 + tint.g),
                  std::min(255, 255 + tint.b));
  }
  drawAll(false);
  if (!tinted) return;
  Gfx_SetBlendMode(2, 255);
  Gfx_SetBright(std::min(255, tint.r), std::min(255, tint.g), std::min(255, tint.b));
  drawAll(true);
  g.GameSystem.ApplyToneBrightness();
}
