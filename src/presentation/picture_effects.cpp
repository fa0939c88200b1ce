// Picture effects: the effect command's codes stored into the picture record (the update
// advances them and the drawing shows them), the copy and move of pictures onto a range,
// and the mask flags.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "game_globals.h"
#include "platform/gfx.h"
#include "platform/log.h"
#include "platform/movie.h"
#include "presentation/game_picture_list.h"

namespace {

// Codes of the effect command. Copy, move and the two mask codes are handled by the list's
// ApplyEffect; a picture's own ApplyEffect handles the rest and ignores any other value.
enum EffectCode : int32_t {
  kFlash = 0,
  kColourChange = 1,
  kShift = 2,
  kShake = 3,
  kZoomAbout = 4,
  kBlink = 5,
  kBlinkSaw = 6,
  kZoomPulse = 7,
  kAnimOnce = 8,
  kAnimLoop = 9,
  kAnimBounce = 10,
  kPivot = 11,
  kExtraZoom = 12,
  kExtraAngle = 13,
  kExtraOpacity = 14,
  kCopy = 15,
  kMove = 16,
  kColourPulse = 17,
  kMovieSpeed = 18,
  kMoviePosition = 19,
  kMovieVolume = 20,
  kFilterHsbRelative = 21,
  kFilterHsbAbsolute = 22,
  kFilterBlur = 23,
  kFilterInvert = 24,
  kReset = 25,
  kFilterLevels = 26,
  kRemoveFilters = 27,
  kMaskOn = 1001,
  kMaskOff = 1002,
};

// dest + (from - dest) x left / max(1, frames), left below 0 counting as 0.
int32_t Current(int32_t dest, int32_t from, int32_t left, int32_t frames) {
  // The difference is formed in 64 bits so that two far-apart int32 values cannot overflow. `left`
  // is not capped at `frames` here, and the result is clamped back to int32. Example: dest 0, from
  // 100, left 3, frames 4 gives 0 + 100 * 3 / 4 = 75.
  const int64_t v = dest + (int64_t{from} - dest) * std::max(left, 0) / std::max(frames, 1);
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// A signed strength as a percent channel: 100 + p / 2 within 0..200.
int32_t StrengthChannel(int32_t p) {
  // Examples: -200 gives 0, 0 gives 100, 50 gives 125, and 300 would give 250 but is clamped to
  // 200.
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{p} / 2 + 100, 0, 200));
}

int32_t Packed(int32_t r, int32_t g, int32_t b) {
  // Red goes in bits 16 and up, green in bits 8 and up, blue in the low byte. Channels of 0..200
  // fit their byte, so Packed(125, 100, 100) is 125 * 65536 + 100 * 256 + 100.
  return r * 65536 + g * 256 + b;
}

int32_t PackedStrengths(int32_t p1, int32_t p2, int32_t p3) {
  return Packed(StrengthChannel(p1), StrengthChannel(p2), StrengthChannel(p3));
}

int32_t ShiftedChannel(int32_t colour, int shift) {
  return (colour >> shift) & 255;
}

void ResetEffects(Game_Picture& p) {
  // Returns every timed effect to its neutral value: frames 0, zoom rates and extra zooms 100, the
  // effect colour neutral, and the three active flags off. Filters, movie state and the mask flag
  // are left as they are.
  p.flashColor = p.flashFrames = p.flashFramesLeft = 0;
  p.pulseColor = p.pulseFrames = p.pulseFramesLeft = 0;
  p.shiftX = p.shiftXFrom = p.shiftY = p.shiftYFrom = p.shiftFrames = p.shiftFramesLeft = 0;
  p.shakeX = p.shakeY = p.shakeCount = p.shakeHalfPeriod = p.shakePhase = 0;
  p.blinkColor = p.blinkPeriod = p.blinkPhase = p.blinkMode = 0;
  p.pulseZoomX = p.pulseZoomY = p.pulseZoomPhase = p.pulseZoomPeriod = p.pulseZoomPause = 0;
  p.animFirst = p.animLast = p.animCountdown = p.animInterval = p.animMode = p.animPattern = 0;
  p.pivotX = p.pivotXFrom = p.pivotY = p.pivotYFrom = p.pivotFrames = p.pivotFramesLeft = 0;
  p.extraAngle = p.extraAngleFrom = p.extraAngleFrames = p.extraAngleFramesLeft = 0;
  p.extraOpacity = p.extraOpacityFrom = p.extraOpacityFrames = p.extraOpacityFramesLeft = 0;
  p.effectColor = p.effectColorFrom = kPictureNeutralColour;
  p.effectColorFrames = p.effectColorFramesLeft = 0;
  p.zoomCenterX = p.zoomCenterXFrom = p.zoomCenterY = p.zoomCenterYFrom = 0;
  p.zoomRateFrames = p.zoomRateFramesLeft = 0;
  p.zoomRate = p.zoomRateFrom = 100;
  p.extraZoomX = p.extraZoomXFrom = p.extraZoomY = p.extraZoomYFrom = 100;
  p.extraZoomFrames = p.extraZoomFramesLeft = 0;
  p.extraZoomActive = p.extraAngleActive = p.pivotActive = false;
}

// Cells of the picture's own image again, after its work screen has gone and left none.
void DivideAgain(Game_Picture& p) {
  // Does nothing if cells still exist or the cell size is not positive. Cells are pushed row by
  // row, left to right, so cell number k (1-based, as the drawing uses it) is handle k - 1.
  if (!p.cellHandles.empty() || p.cellWidth < 1 || p.cellHeight < 1) return;
  for (int32_t row = 0; row < p.divisionsY; ++row) {
    for (int32_t column = 0; column < p.divisionsX; ++column) {
      p.cellHandles.push_back(Gfx_CreateSubGraph(column * p.cellWidth, row * p.cellHeight,
                                                 p.cellWidth, p.cellHeight, p.handle));
    }
  }
}

// The movie volume curve: 10000 - trunc(trunc((100 - v)^3) / 100), v the percent scaled by
// the music volume.
int32_t ClampedMovieVolume(int32_t percent) {
  // Example with the music volume at 100: percent 100 gives v 100, cube 0, result 10000. Percent
  // 50 gives 125000 / 100 = 1250, result 8750. Percent 0 gives 1000000 / 100, result 0.
  const double v = static_cast<double>(percent) * G().GameSystem.bgmMasterVolume / 100.0;
  const double cube = std::trunc(std::pow(100.0 - v, 3.0));
  return static_cast<int32_t>(std::clamp(10000.0 - std::trunc(cube / 100.0), -1e9, 1e9));
}

}  // namespace

void Game_Picture::ApplyEffect(int32_t code, int32_t p1, int32_t p2, int32_t p3, int32_t frames) {
  int32_t f = frames;
  // Only lengths of 2 or more are divided by the frame multiplier; 0 and 1 stay as given. Example:
  // 60 frames with multiplier 2 become 30, and 3 frames with multiplier 4 become 0.
  if (f >= 2) f /= std::max(G().FrameMultiplier, 1);
  switch (code) {
    case kFlash:
      flashColor = PackedStrengths(p1, p2, p3);
      flashFrames = flashFramesLeft = f;
      return;
    case kColourChange: {
      int32_t now[3];
      for (int c = 0; c < 3; ++c) {
        const int shift = 16 - 8 * c;
        // The new change starts from the colour shown at this moment, so a change given part way
        // through another carries on from where it was. Each channel is kept in 0..200.
        now[c] = std::clamp(
            Current(ShiftedChannel(effectColor, shift), ShiftedChannel(effectColorFrom, shift),
                    effectColorFramesLeft, effectColorFrames),
            0, 200);
      }
      effectColorFrom = Packed(now[0], now[1], now[2]);
      effectColor = PackedStrengths(p1, p2, p3);
      effectColorFrames = effectColorFramesLeft = f;
      return;
    }
    case kShift:
      // Like the colour change, the new shift starts from the current interpolated offset rather
      // than jumping back to the old start.
      shiftXFrom = Current(shiftX, shiftXFrom, shiftFramesLeft, shiftFrames);
      shiftYFrom = Current(shiftY, shiftYFrom, shiftFramesLeft, shiftFrames);
      shiftX = p1, shiftY = p2;
      shiftFrames = shiftFramesLeft = f;
      return;
    case kShake:
      shakeX = p1, shakeY = p2, shakeCount = p3;
      // The half period is at least 1. The phase starts at two half periods, capped at INT32_MAX
      // so that doubling a large length cannot overflow.
      shakeHalfPeriod = std::max(f, 1);
      shakePhase = static_cast<int32_t>(std::min<int64_t>(int64_t{2} * shakeHalfPeriod, INT32_MAX));
      return;
    case kZoomAbout: {
      zoomRateFrom = Current(zoomRate, zoomRateFrom, zoomRateFramesLeft, zoomRateFrames);
      // At a current rate of 100 nothing is zoomed, so the old centre does not matter. The start
      // centre is set to the new centre so that it does not slide while the zoom grows from 100.
      if (zoomRateFrom == 100) {
        zoomCenterXFrom = p1, zoomCenterYFrom = p2;
      } else {
        zoomCenterXFrom = Current(zoomCenterX, zoomCenterXFrom, zoomRateFramesLeft, zoomRateFrames);
        zoomCenterYFrom = Current(zoomCenterY, zoomCenterYFrom, zoomRateFramesLeft, zoomRateFrames);
      }
      zoomCenterX = p1, zoomCenterY = p2, zoomRate = p3;
      zoomRateFrames = zoomRateFramesLeft = f;
      return;
    }
    case kBlink:
    case kBlinkSaw:
      blinkColor = PackedStrengths(p1, p2, p3);
      blinkPeriod = f;
      // The phase restarts at 0. Mode 0 is the plain blink and mode 1 the saw form; the drawing
      // reads both.
      blinkPhase = 0;
      blinkMode = code == kBlink ? 0 : 1;
      return;
    case kZoomPulse:
      pulseZoomX = p1, pulseZoomY = p2, pulseZoomPause = p3;
      pulseZoomPeriod = f;
      pulseZoomPhase = static_cast<int32_t>(std::min<int64_t>(int64_t{2} * f, INT32_MAX));
      return;
    case kAnimOnce:
    case kAnimLoop:
    case kAnimBounce:
      animFirst = p1, animLast = p2, animPattern = p1;
      animInterval = animCountdown = f;
      // animMode becomes 0, 1 or 2 for once, loop and bounce, taken from the code's offset from
      // kAnimOnce. The shown pattern starts at the first cell.
      animMode = code - kAnimOnce;
      return;
    case kPivot:
      pivotXFrom = Current(pivotX, pivotXFrom, pivotFramesLeft, pivotFrames);
      pivotYFrom = Current(pivotY, pivotYFrom, pivotFramesLeft, pivotFrames);
      pivotX = p1, pivotY = p2;
      pivotFrames = pivotFramesLeft = f;
      // pivotActive stays on until a reset, even after the pivot change has run its frames.
      pivotActive = true;
      return;
    case kExtraZoom:
      extraZoomXFrom = Current(extraZoomX, extraZoomXFrom, extraZoomFramesLeft, extraZoomFrames);
      extraZoomYFrom = Current(extraZoomY, extraZoomYFrom, extraZoomFramesLeft, extraZoomFrames);
      extraZoomX = p1, extraZoomY = p2;
      extraZoomFrames = extraZoomFramesLeft = f;
      extraZoomActive = true;
      return;
    case kExtraAngle:
      extraAngleFrom = Current(extraAngle, extraAngleFrom, extraAngleFramesLeft, extraAngleFrames);
      extraAngle = p1;
      extraAngleFrames = extraAngleFramesLeft = f;
      extraAngleActive = true;
      return;
    case kExtraOpacity:
      extraOpacityFrom =
          Current(extraOpacity, extraOpacityFrom, extraOpacityFramesLeft, extraOpacityFrames);
      extraOpacity = p1;
      extraOpacityFrames = extraOpacityFramesLeft = f;
      extraAngleActive = true;  // the drawing adds angle and opacity together
      return;
    case kColourPulse:
      pulseColor = PackedStrengths(p1, p2, p3);
      pulseFrames = pulseFramesLeft = f;
      return;
    case kMovieSpeed:
      if (p1 > 0) {
        // p1 is a percent of normal speed, so 150 plays at 1.5. A value of 0 or below pauses the
        // movie and records speed 0.
        Movie_SetSpeed(handle, p1 * 0.01);
        Movie_Play(handle, 1, 0);
        movieSpeed = p1;
        moviePlaying = 1;
      } else {
        Movie_Pause(handle, 0);
        movieSpeed = 0;
        moviePlaying = 0;
      }
      return;
    case kMoviePosition:
      Movie_Seek(handle, p1);
      moviePosition = p1;
      return;
    case kMovieVolume:
      Movie_SetVolume(ClampedMovieVolume(p1), handle);
      movieVolume = p1;
      return;
    case kFilterHsbRelative:
    case kFilterHsbAbsolute:
    case kFilterBlur:
    case kFilterInvert:
    case kFilterLevels: {
      // Filters work on image pictures only.
      if (isString || shapeKind >= 0 || isMovie == 1) return;
      // The filter type is the code's offset from kFilterHsbRelative, so the five codes map to
      // types 0, 1, 2, 3 and 5. Each entry is kept in colorFilters so that a copy can apply it
      // again.
      colorFilters.push_back({code - kFilterHsbRelative, p1, p2, p3, f});
      ApplyColorFilter(colorFilters.back());
      return;
    }
    case kReset:
      ResetEffects(*this);
      return;
    case kRemoveFilters:
      // With no work screen there is no filter to remove. Otherwise the work screen is released
      // and the cells are rebuilt from the picture's own image.
      if (workScreen == -1) return;
      ReleaseWorkScreen();
      DivideAgain(*this);
      return;
    default:
      return;  // no other code has an effect
  }
}

void Game_PictureList::ApplyEffect(int32_t first, int32_t last, int32_t code, int32_t p1,
                                   int32_t p2, int32_t p3, int32_t frames) {
  if (code == kCopy || code == kMove) {
    // For copy and move, p1 is the number of the source picture.
    CopyPicture(first, last, p1, code == kMove);
    return;
  }
  const auto start = static_cast<size_t>(FindIndex(first));
  if (code == kMaskOn || code == kMaskOff) {
    // The mask loop runs to the end of the list instead of stopping past `last`. Each picture in
    // the range is tested on its own.
    for (size_t i = start; i < pictures.size(); ++i) {
      if (pictures[i].number >= first && pictures[i].number <= last) {
        pictures[i].masked = code == kMaskOn ? 1 : 0;
      }
    }
    return;
  }
  for (size_t i = start; i < pictures.size(); ++i) {
    Game_Picture& p = pictures[i];
    if (p.number < first) continue;
    // The list is sorted by number, so the first number above `last` ends the range.
    if (p.number > last) break;
    p.ApplyEffect(code, p1, p2, p3, frames);
  }
}

void Game_PictureList::CopyPicture(int32_t first, int32_t last, int32_t source, bool move) {
  if (pictures.empty()) return;
  // The index is clamped to the last element and then checked against `source`, so a source number
  // that is not in the list does nothing.
  const auto at = static_cast<size_t>(
      std::min<int32_t>(FindIndex(source), static_cast<int32_t>(pictures.size()) - 1));
  if (pictures[at].number != source) return;
  // Copying a picture onto its own number alone changes nothing.
  if (source == first && first == last) return;

  // The copy is taken before a move erases the source, so it keeps the source's state from before
  // the erase.
  Game_Picture copy = pictures[at];
  // The pictures a copy or move gives up are erased as an erase command with no frames
  // erases them: one already fading out finishes its fade.
  if (move) pictures[at].Erase(0, 0, kPictureKeepColourBit);
  // The copy draws from the source's image, never from its work screen or cut view, which
  // the source deletes when it goes; its filters are replayed on a work screen of its own.
  copy.cutView = copy.cutViewSource = -1;
  const bool filtered = copy.workScreen != -1;
  if (filtered) {
    // The copy goes back to the unfiltered base image and cells. Its filter list is kept and
    // replayed after each insertion.
    copy.handle = copy.baseHandle;
    copy.cellHandles = copy.baseCellHandles;
    copy.baseHandle = -1;
    copy.baseCellHandles.clear();
    copy.workScreen = -1;
  }

  // The count is the size of the range, and numbers are always assigned upward from `first`.
  // Example: first 10, last 7 gives n 4 and numbers 10..13.
  int64_t n = std::llabs(int64_t{last} - first) + 1;
  if (n > kMaxPictureRange) {
    Log_Error("pictures: a copy onto " + std::to_string(n) + " numbers from " +
              std::to_string(first) + " was cut to the first " + std::to_string(kMaxPictureRange) +
              "\n");
    n = kMaxPictureRange;
  }
  // Keeps first + k within INT32_MAX for every k below n.
  n = std::min<int64_t>(n, int64_t{INT32_MAX} - first + 1);  // numbers stay within int32
  const Game_Globals& g = G();
  // The search starts one entry before the index of `first` and then moves forward.
  size_t pos = static_cast<size_t>(std::max(FindIndex(first) - 1, 0));
  for (int64_t k = 0; k < n; ++k) {
    const auto target = static_cast<int32_t>(first + k);
    // Past every number below the target: with unique numbers these are only the ones below
    // the range, and a picture still fading out behind an earlier copy of its number is
    // passed over too, so the list stays sorted.
    while (pos < pictures.size() && pictures[pos].number < target) ++pos;
    Game_Picture placed = copy;
    placed.number = target;
    // Each placed picture records the map, event and line that placed it, not the source's.
    placed.shownAtMap = g.GameMap.mapId;
    placed.shownAtEvent = g.CurrentEventId;
    placed.shownAtCommonEvent = g.CurrentCommonEventId;
    placed.shownAtLine = g.CurrentLine;
    const bool replaces = pos < pictures.size() && pictures[pos].number == target;
    // A picture that already has the number is erased, not removed. The copy is inserted before
    // it, so the step is 2 to pass both.
    if (replaces) pictures[pos].Erase(0, 0, kPictureKeepColourBit);
    auto inserted =
        pictures.insert(pictures.begin() + static_cast<std::ptrdiff_t>(pos), std::move(placed));
    if (filtered) {
      for (const std::vector<int32_t>& entry : inserted->colorFilters) {
        inserted->ApplyColorFilter(entry);
      }
    }
    pos += replaces ? 2 : 1;
  }
  // The insertions shifted the positions of later pictures, so the index is rebuilt once after the
  // whole range.
  RebuildIndex();
}
