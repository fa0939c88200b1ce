// The picture part of a save: one record per picture in list order, with the fields that
// later save formats added read only from saves of those formats. No graphic is saved:
// images are loaded again by name. Everything read is checked against the bytes left, and
// values that no show produces (divisions below 1, frames of 0 with frames left, short
// filter entries, positions beyond int32) are made harmless.
#include <algorithm>
#include <cmath>

#include "game_globals.h"
#include "interpreter/text_escapes.h"
#include "platform/gfx.h"
#include "platform/log.h"
#include "presentation/game_picture_list.h"
#include "presentation/picture_images.h"
#include "save/save_cursor.h"

namespace {

// Elements of a colour-filter entry that the filters read.
constexpr size_t kFilterEntryElements = 5;
// In saves below this format, string-picture text goes through UpgradeTextTokens when read.
constexpr int16_t kFormatUpgradedTokens = 125;
// The fewest bytes a picture of any format takes (an empty name, no later groups).
constexpr size_t kMinPictureBytes = 84;

// x, y, zooms and corners are saved whole, so fractions are lost and out-of-range values saturate.
// For example, 12.75 saves as 12 and -3.9 as -3.
int32_t SaveInt(double v) {
  return static_cast<int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

// Writes or reads a run of int32 fields in one order for both directions.
void WriteInts(Game_SaveCursor& c, std::initializer_list<int32_t> values) {
  for (int32_t v : values) c.WriteInt32(v);
}

// Reading stops at the first short read. Fields before it are already filled, and the rest keep
// their old values.
bool ReadInts(Game_SaveCursor& c, std::initializer_list<int32_t*> fields) {
  for (int32_t* f : fields) {
    if (!c.ReadInt32(*f)) return false;
  }
  return true;
}

// Any nonzero byte reads as true.
bool ReadFlag(Game_SaveCursor& c, bool& flag) {
  uint8_t v = 0;
  if (!c.ReadByte(v)) return false;
  flag = v != 0;
  return true;
}

// Doubles were saved as truncated int32 values and come back as whole numbers.
bool ReadDouble(Game_SaveCursor& c, double& v) {
  int32_t i = 0;
  if (!c.ReadInt32(i)) return false;
  v = i;
  return true;
}

bool ReadDoubles(Game_SaveCursor& c, std::array<double, 4>& values) {
  for (double& v : values) {
    if (!ReadDouble(c, v)) return false;
  }
  return true;
}

bool ReadFilters(Game_SaveCursor& c, Game_Picture& p) {
  int32_t count = 0;
  // The count is checked against the bytes left, at 4 bytes per element, before the resize, so a
  // corrupt count fails instead of allocating.
  if (!c.ReadInt32(count) || count < 0 || !c.CheckCount(count, 4)) return false;
  p.colorFilters.resize(static_cast<size_t>(count));
  for (auto& entry : p.colorFilters) {
    int32_t elements = 0;
    if (!c.ReadInt32(elements) || elements < 0 || !c.CheckCount(elements, 4)) return false;
    entry.resize(static_cast<size_t>(elements));
    for (int32_t& e : entry) {
      if (!c.ReadInt32(e)) return false;
    }
    // The filters read five elements; an entry saved shorter reads 0 for the others.
    if (entry.size() < kFilterEntryElements) entry.resize(kFilterEntryElements, 0);
    // Entries are applied in saved order as they are read, and only to a picture whose handle is
    // neither 0 nor -1.
    if (p.handle != 0 && p.handle != -1) p.ApplyColorFilter(entry);
  }
  return true;
}

// Step 4 of the reader: the image (or the text's size) of a picture read with images.
void LoadSavedImage(Game_Picture& p) {
  // A string picture takes its size from measuring its text at the default text speed.
  if (p.isString) {
    p.hidden = false;
    p.text.TypingSpeed = G().GameSystem.defaultTextSpeed;
    int32_t w = 0;
    int32_t h = 0;
    p.text.Measure(w, h);
    p.cellWidth = p.previousCellWidth = w;
    p.cellHeight = p.previousCellHeight = h;
  } else if (p.imageName.empty()) {
  } else if (p.isSkinOrShape) {
    // Skins are cut 3 by 3 into nine cells. The divisions, which for skins and shapes give the
    // size GetProperty reports, are put back after the load.
    const int32_t dx = p.divisionsX;
    const int32_t dy = p.divisionsY;
    if (!p.imageName.starts_with("<")) {
      LoadPictureImage(p, 3, 3, p.imageName);
      if (p.handle != 0) p.hidden = false;
    } else {
      p.hidden = false;
    }
    p.divisionsX = dx;
    p.divisionsY = dy;
  } else {
    LoadPictureImage(p, p.divisionsX, p.divisionsY, p.imageName);
    if (p.handle != 0) {
      p.hidden = false;
      int w = 0;
      int h = 0;
      // The previous cell size is the image size over the divisions. For example, 256×64 with 4×1
      // divisions gives 64×64.
      Gfx_GetSize(p.handle, &w, &h);
      // LoadPictureImage raised divisions below 1 to 1.
      p.previousCellWidth = w / std::max(p.divisionsX, 1);
      p.previousCellHeight = h / std::max(p.divisionsY, 1);
    }
  }
}

}  // namespace

// Always writes every group of the latest format. The order must match ReadSaveData field for
// field, since the reader has no tags to realign by.
bool Game_Picture::WriteSaveData(Game_SaveCursor& c) const {
  c.WriteInt32(number);
  c.WriteByte(erasing ? 1 : 0);
  c.WriteByte(erased ? 1 : 0);
  c.WriteInt16(anchor);
  c.WriteByte(isString ? 1 : 0);
  c.WriteByte(isSkinOrShape ? 1 : 0);
  // A single text field carries either the string's source text or the image name. The reader
  // decides which by the isString flag written just before it.
  c.WriteText16(isString ? text.SourceText : imageName);
  WriteInts(c, {SaveInt(x), SaveInt(y), divisionsX, divisionsY, pattern, opacity, blendMode,
                moveFramesLeft, moveFrames, SaveInt(zoomX), SaveInt(zoomY), angle});
  WriteInts(c, {tint[0], tint[1], tint[2], tintFrom[0], tintFrom[1], tintFrom[2]});
  WriteInts(c, {effectColor, effectColorFrom, effectColorFramesLeft, effectColorFrames, shiftX,
                shiftY, shiftXFrom, shiftYFrom, shiftFramesLeft, shiftFrames, zoomCenterX,
                zoomCenterXFrom, zoomCenterY, zoomCenterYFrom, zoomRateFramesLeft, zoomRateFrames,
                zoomRate, zoomRateFrom});
  c.WriteByte(followsMap ? 1 : 0);
  c.WriteByte(option200 ? 1 : 0);
  c.WriteByte(fourCorners ? 1 : 0);
  for (double v : cornerX) c.WriteInt32(SaveInt(v));
  for (double v : cornerY) c.WriteInt32(SaveInt(v));
  WriteInts(c, {blinkColor, blinkPeriod, blinkPhase, blinkMode});
  WriteInts(c, {pulseZoomX, pulseZoomY, pulseZoomPhase, pulseZoomPeriod, pulseZoomPause});
  WriteInts(c, {animFirst, animLast, animCountdown, animInterval, animMode, animPattern});
  WriteInts(c, {shownAtEvent, shownAtCommonEvent, shownAtLine, movedAtEvent, movedAtCommonEvent,
                movedAtLine});
  WriteInts(c, {shapeKind, shapeParam, shapeFilled});
  WriteInts(c, {pivotX, pivotXFrom, pivotY, pivotYFrom, pivotFrames, pivotFramesLeft});
  WriteInts(c, {extraZoomX, extraZoomXFrom, extraZoomY, extraZoomYFrom, extraZoomFrames,
                extraZoomFramesLeft});
  WriteInts(c, {extraAngle, extraAngleFrom, extraAngleFrames, extraAngleFramesLeft});
  c.WriteInt32(nearestFilter);
  WriteInts(c, {extraOpacity, extraOpacityFrom, extraOpacityFrames, extraOpacityFramesLeft});
  WriteInts(c, {moviePosition, moviePlaying, movieLoops, movieVolume, movieSpeed});
  // Filters are written as a count, then for each entry its size followed by its elements, which
  // is the layout ReadFilters expects.
  c.WriteInt32(static_cast<int32_t>(colorFilters.size()));
  for (const auto& entry : colorFilters) {
    c.WriteInt32(static_cast<int32_t>(entry.size()));
    for (int32_t e : entry) c.WriteInt32(e);
  }
  WriteInts(c, {masked, captureSlot, cutOn, cutX, cutWidth, cutY, cutHeight});
  return true;
}

// Groups added by a later format are read only from saves of at least that format; otherwise their
// fields keep their current values. The read returns false at the first short read and leaves the
// picture partly filled.
bool Game_Picture::ReadSaveData(Game_SaveCursor& c, bool loadImages) {
  const int16_t format = c.formatVersion;
  int16_t savedAnchor = 0;
  if (!c.ReadInt32(number) || !ReadFlag(c, erasing) || !ReadFlag(c, erased) ||
      !c.ReadInt16(savedAnchor) || !ReadFlag(c, isString) || !ReadFlag(c, isSkinOrShape)) {
    return false;
  }
  anchor = savedAnchor;
  std::string name;
  if (!c.ReadText16(name)) return false;
  if (isString) {
    text.SourceText = format < kFormatUpgradedTokens ? UpgradeTextTokens(name) : name;
  } else {
    imageName = name;
  }
  if (!ReadDouble(c, x) || !ReadDouble(c, y) || !ReadInts(c, {&divisionsX, &divisionsY})) {
    return false;
  }
  // The image is loaded as soon as the name and divisions are known. LoadSavedImage can therefore
  // rely only on these fields and the flags read earlier.
  if (loadImages) LoadSavedImage(*this);
  if (!ReadInts(c, {&pattern, &opacity, &blendMode, &moveFramesLeft, &moveFrames}) ||
      !ReadDouble(c, zoomX) || !ReadDouble(c, zoomY) || !c.ReadInt32(angle) ||
      !ReadInts(c, {&tint[0], &tint[1], &tint[2], &tintFrom[0], &tintFrom[1], &tintFrom[2]})) {
    return false;
  }
  if (format >= 105 &&
      !ReadInts(c, {&effectColor, &effectColorFrom, &effectColorFramesLeft, &effectColorFrames,
                    &shiftX, &shiftY, &shiftXFrom, &shiftYFrom, &shiftFramesLeft, &shiftFrames,
                    &zoomCenterX, &zoomCenterXFrom, &zoomCenterY, &zoomCenterYFrom,
                    &zoomRateFramesLeft, &zoomRateFrames, &zoomRate, &zoomRateFrom})) {
    return false;
  }
  if (format >= 107 && !ReadFlag(c, followsMap)) return false;
  if (format >= 114 && (!ReadFlag(c, option200) || !ReadFlag(c, fourCorners) ||
                        !ReadDoubles(c, cornerX) || !ReadDoubles(c, cornerY))) {
    return false;
  }
  if (format >= 115 && !ReadInts(c, {&blinkColor, &blinkPeriod, &blinkPhase, &blinkMode})) {
    return false;
  }
  if (format >= 116 && !ReadInts(c, {&pulseZoomX, &pulseZoomY, &pulseZoomPhase, &pulseZoomPeriod,
                                     &pulseZoomPause})) {
    return false;
  }
  if (format >= 117 && !ReadInts(c, {&animFirst, &animLast, &animCountdown, &animInterval,
                                     &animMode, &animPattern})) {
    return false;
  }
  // This group belongs to format 115 but sits after the 116 and 117 groups, because that is where
  // WriteSaveData puts it. Stream position, not format number, fixes the order.
  if (format >= 115 && !ReadInts(c, {&shownAtEvent, &shownAtCommonEvent, &shownAtLine,
                                     &movedAtEvent, &movedAtCommonEvent, &movedAtLine})) {
    return false;
  }
  if (format >= 118 && !ReadInts(c, {&shapeKind, &shapeParam, &shapeFilled})) return false;
  if (format >= 129 && !ReadInts(c, {&pivotX,
                                     &pivotXFrom,
                                     &pivotY,
                                     &pivotYFrom,
                                     &pivotFrames,
                                     &pivotFramesLeft,
                                     &extraZoomX,
                                     &extraZoomXFrom,
                                     &extraZoomY,
                                     &extraZoomYFrom,
                                     &extraZoomFrames,
                                     &extraZoomFramesLeft,
                                     &extraAngle,
                                     &extraAngleFrom,
                                     &extraAngleFrames,
                                     &extraAngleFramesLeft,
                                     &nearestFilter,
                                     &extraOpacity,
                                     &extraOpacityFrom,
                                     &extraOpacityFrames,
                                     &extraOpacityFramesLeft})) {
    return false;
  }
  if (format >= 135) {
    if (!ReadInts(c, {&moviePosition, &moviePlaying, &movieLoops, &movieVolume, &movieSpeed})) {
      return false;
    }
    // Any picture read from a save of format 135 or later is marked for a movie restore.
    movieRestorePending = 1;
  }
  if (format >= 137) {
    if (!ReadFilters(c, *this) ||
        !ReadInts(c, {&masked, &captureSlot, &cutOn, &cutX, &cutWidth, &cutY, &cutHeight})) {
      return false;
    }
    // A cut picture's cell size shrinks to the cut. For example, a 128-wide cell with a cutWidth
    // of 48 becomes 48.
    if (cutOn) {
      cellWidth = previousCellWidth = std::min(cellWidth, cutWidth);
      cellHeight = previousCellHeight = std::min(cellHeight, cutHeight);
    }
    // anchorFrom starts equal to the saved anchor.
    anchorFrom = anchor;
  }
  // Image pictures with no name, and pictures holding a capture slot of 1 or more, are erased at
  // once. The list reader then drops them.
  if ((!isString && imageName.empty()) || captureSlot >= 1) EraseNow();
  return true;
}

bool Game_PictureList::ReadSaveData(Game_SaveCursor& c, bool loadImages) {
  int16_t n = 0;
  if (!c.ReadInt16(n)) return false;
  if (n < 0) n = 0;  // a negative count means no pictures
  // The count is checked at 84 bytes per picture, the smallest record, before the list is resized.
  if (!c.CheckCount(n, kMinPictureBytes)) return false;
  pictures.resize(static_cast<size_t>(n));
  for (Game_Picture& p : pictures) p.ReadSaveData(c, loadImages);
  // Erased pictures are removed only after every record has been read, so the stream stays in
  // step. The index is rebuilt afterwards because positions have shifted.
  std::erase_if(pictures, [](const Game_Picture& p) { return p.erased; });
  RebuildIndex();
  return true;
}

void Game_PictureList::WriteSaveData(Game_SaveCursor& c) const {
  // The count is 16 bits: more pictures than it holds are cut, with a line in the log,
  // rather than wrapped into a negative count that would drop them all.
  const size_t n = std::min<size_t>(pictures.size(), INT16_MAX);
  if (n < pictures.size()) {
    Log_Add("save: " + std::to_string(pictures.size() - n) + " pictures beyond the first " +
            std::to_string(n) + " are not saved");
  }
  c.WriteInt16(static_cast<int16_t>(n));
  // Only the first n pictures are written, in list order, matching the count written above.
  for (size_t i = 0; i < n; ++i) pictures[i].WriteSaveData(c);
}
