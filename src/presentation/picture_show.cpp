// Showing a picture: an image file (whole, cut or divided into cells), a capture, a window
// skin or a shape (Show), an image on four corners (ShowFourCorners) and a text
// (ShowString). A shown picture keeps its place: the values it shows now become the start of
// the new change, so it never jumps.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>
#include <string_view>

#include "catalogue/catalogue.h"
#include "data/data_report.h"
#include "game_globals.h"
#include "interpreter/event_location.h"
#include "interpreter/message_format.h"
#include "platform/gfx.h"
#include "platform/movie.h"
#include "presentation/picture_images.h"
#include "presentation/picture_internal.h"

namespace {

// Names that start with this tag carry a cut rectangle before the file name, and ParseCut reads
// the numbers that follow it.
constexpr std::string_view kCutTag = "<CUT/X";
// Names shorter than this are loaded as plain names, even when they start with the cut tag.
constexpr size_t kCutTagMinLength = 14;
// A name with this prefix captures the screen into capture slot 2 before the image is loaded.
constexpr std::string_view kScreenshotTag = "<SCREENSHOT>";
// A gradient keyword must have exactly this length, as in "<GRADX-999-000>": seven characters of
// prefix, three digits, a dash, three digits and the closing bracket.
constexpr size_t kGradientNameLength = 15;
// Games whose data version is below this keep zoom and angle on a four-corner show. From this
// version on, ShowFourCorners resets them to 0 and 100.
constexpr int32_t kFourCornerResetVersion = 312;

// Division checks of an image show; false when the picture cannot be shown (it is erased).
bool CheckDivisions(Game_Picture& p, int32_t& dx, int32_t& dy) {
  const Game_Globals& g = G();
  // The division counts are references, so the caller goes on with the corrected values. A count
  // of zero or less is reported in test play only, then raised to 1: 0 by 5 becomes 1 by 5 and the
  // show continues.
  if (dx <= 0 || dy <= 0) {
    if (g.TestPlayMode) {
      ReportErrorBox(true,
                     FormatMessage("[ﾃｽﾄ時専用ｴﾗｰ] ﾋﾟｸﾁｬ %d が分割数(ｻｲｽﾞ)0以下です！ > 横%d 縦%d",
                                   p.number, dx, dy),
                     LookupMessageUtf8("ディレイを使用していた場合は↓と位置が変わることがあります"),
                     FormatEventLocation());
    }
    dx = std::max(dx, 1);
    dy = std::max(dy, 1);
  }
  // The product is taken in 64 bits, so counts such as 100000 by 100000 cannot overflow before the
  // limit check.
  const int64_t cells = int64_t{dx} * dy;
  // On either limit the picture is marked erased, and false makes the caller return before
  // anything is loaded.
  if (cells >= kMaxPictureCells) {
    ReportErrorBox(
        true,
        FormatMessage("【エラー】ﾋﾟｸﾁｬ %d の分割数が10000個以上です！ > 横%d 縦%d", p.number, dx,
                      dy),
        LookupMessageUtf8("このピクチャは表示されません。分割数は1万個以内にしてください！"),
        FormatEventLocation());
    p.erased = true;
    return false;
  }
  // The handles alive now plus one per cell of this show must stay below kMaxLiveGraphics.
  if (Gfx_GetGraphHandleCount() + cells >= kMaxLiveGraphics) {
    ReportErrorBox(true,
                   LookupMessageUtf8("総スプライト数が32000を超えました！　これ以上は正常に表示"
                                     "されません。表示中のピクチャや、ピクチャの分割数を減らして"
                                     "ください"),
                   FormatEventLocation(), "");
    p.erased = true;
    return false;
  }
  return true;
}

// The map-scroll link of a show: positions on a map-following picture are map pixels.
void FollowMap(Game_Picture& p, int32_t flags, bool relative, std::span<int64_t> xs,
               std::span<int64_t> ys) {
  const Game_Globals& g = G();
  // The map scroll divided by four is the offset added to or taken from every given position.
  const int64_t sx = g.GameMap.scrollX / 4;
  const int64_t sy = g.GameMap.scrollY / 4;
  // sign is 1 when the map flag is set, unless a relative show meets a picture that already
  // follows the map. It is -1 when a relative show takes the flag off a following picture.
  // Otherwise it is 0 and the positions stay as given.
  int64_t sign = 0;
  if ((flags & kPictureFlagFollowsMap) != 0) {
    if (!(relative && p.followsMap)) sign = 1;
    p.followsMap = true;
  } else if (p.followsMap) {
    p.followsMap = false;
    if (relative) sign = -1;
  }
  // Every element of both spans gets the same offset, so four corners move together.
  for (int64_t& v : xs) v += sign * sx;
  for (int64_t& v : ys) v += sign * sy;
}

// Reads the decimal integer that starts at `at`, looking at no more than 24 characters. A position
// past the end or text without digits gives 0, and values outside int32 are clamped.
int32_t LeadingNumber(std::string_view text, size_t at) {
  if (at >= text.size()) return 0;
  const std::string part(text.substr(at, 24));
  return static_cast<int32_t>(
      std::clamp<long long>(std::strtoll(part.c_str(), nullptr, 10), INT32_MIN, INT32_MAX));
}

int32_t ClampInt32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// "<CUT/X" x1 "-" x2 "/Y" y1 "-" y2 ">" name: the part rectangle, and the name that follows.
std::string ParseCut(Game_Picture& p, const std::string& name) {
  const std::string_view s = name;
  // The search starts after the tag, so the first dash found is taken as the one between x1 and
  // x2.
  const size_t dashX = s.find('-', kCutTag.size());
  const size_t slashY = s.find("/Y", kCutTag.size());
  const size_t dashY = slashY == std::string_view::npos ? slashY : s.find('-', slashY + 2);
  // For example, "<CUT/X10-50/Y0-20>a.png" gives x1 10, x2 50, y1 0 and y2 20: a cut at 10,0 of 40
  // by 20, with "a.png" left as the name. A missing separator makes its bound 0.
  const int32_t x1 = LeadingNumber(s, kCutTag.size());
  const int32_t x2 = dashX == std::string_view::npos ? 0 : LeadingNumber(s, dashX + 1);
  const int32_t y1 = slashY == std::string_view::npos ? 0 : LeadingNumber(s, slashY + 2);
  const int32_t y2 = dashY == std::string_view::npos ? 0 : LeadingNumber(s, dashY + 1);
  p.cutX = x1;
  // Width and height are differences taken in 64 bits and clamped, so extreme bounds cannot
  // overflow.
  p.cutWidth = ClampInt32(int64_t{x2} - x1);
  p.cutY = y1;
  p.cutHeight = ClampInt32(int64_t{y2} - y1);
  // cutOn tells LoadShowImage to fit the cut to the loaded cell.
  p.cutOn = 1;
  // Without a '>' the whole string, tag included, is kept as the name.
  const size_t close = s.find('>');
  return close == std::string_view::npos ? name : name.substr(close + 1);
}

// Narrows the cut to the loaded cell and the cell to the cut.
void FitCut(Game_Picture& p) {
  // The start is clamped first, so at least one pixel is left, and then the size is limited to
  // what remains. With a 32 by 32 cell, a cut at x 10 of width 40 becomes width 22, and a cut at x
  // 40 becomes x 31 with width 1.
  p.cutX = std::min(p.cutX, p.cellWidth - 1);
  p.cutY = std::min(p.cutY, p.cellHeight - 1);
  p.cutWidth = std::min(p.cutWidth, std::max(ClampInt32(int64_t{p.cellWidth} - p.cutX), 1));
  p.cutHeight = std::min(p.cutHeight, std::max(ClampInt32(int64_t{p.cellHeight} - p.cutY), 1));
  // The cell then shrinks to the cut, so later sizing uses the cut rectangle.
  p.cellWidth = std::min(p.cellWidth, p.cutWidth);
  p.cellHeight = std::min(p.cellHeight, p.cutHeight);
}

// A shape keyword: the kind, its parameter and whether it is filled. False (reported, the
// picture erased) for an unknown keyword.
bool ParseShape(Game_Picture& p, const std::string& name) {
  const std::string_view s = name;
  // The kinds are 0 square, 1 line, 2 circle, 3 triangle, 4 GRADX and 5 GRADY.
  if (s.starts_with("<SQUARE>")) {
    p.shapeKind = 0;
  } else if (s.starts_with("<LINE>")) {
    p.shapeKind = 1;
  } else if (s.starts_with("<CIRCLE>")) {
    p.shapeKind = 2;
  } else if (s.starts_with("<TRI-")) {
    p.shapeKind = 3;
    // The direction is read right after "<TRI-".
    const std::string_view dir = s.substr(5);
    if (dir.starts_with("DOWN>")) {
      p.shapeParam = 1;
    } else if (dir.starts_with("LEFT>")) {
      p.shapeParam = 2;
    } else if (dir.starts_with("RIGHT>")) {
      p.shapeParam = 3;
    } else if (dir.starts_with("UP>")) {
      p.shapeParam = 4;
    } else {
      // An unknown direction is reported but the picture is not erased. It stays kind 3 with the
      // shapeParam it had before.
      ReportErrorBox(
          true,
          LookupMessageUtf8(
              "[ピクチャ表示] <TRI-\?\?\?>で入力可能な\?\?\?は DOWN,LEFT,RIGHT,UP のみです"),
          name, FormatEventLocation());
    }
  } else if ((s.starts_with("<GRADX-") || s.starts_with("<GRADY-")) &&
             s.size() == kGradientNameLength) {
    // Character 5 is the X or Y of the keyword.
    p.shapeKind = s[5] == 'X' ? 4 : 5;
    int32_t value = 0;
    // The six digits at fixed places, skipping the dash at position 10, make one number:
    // "<GRADY-911-119>" gives kind 5 and parameter 911119. Each character counts as its distance
    // from '0'.
    for (size_t at : {7, 8, 9, 11, 12, 13}) value = value * 10 + (s[at] - '0');
    p.shapeParam = value;
  } else {
    ReportErrorBox(
        true,
        std::string(LookupMessageUtf8("[ピクチャ表示]対応する図形モードがありません　＞　")) +
            "FileName",
        LookupMessageUtf8("選択例一覧=>[<SQUARE><LINE><TRI-\?\?>(\?\?=UP/DOWN/LEFT/RIGHT) "
                          "<CIRCLE><GRADX-999-000><GRADY-911-119>]"),
        FormatEventLocation());
    p.erased = true;
    return false;
  }
  // "FRAME" anywhere in the name draws a square, circle or triangle as an outline. Lines and
  // gradients keep the shapeFilled of 1 that Show set.
  if (p.shapeKind <= 3 && p.shapeKind != 1 && s.find("FRAME") != std::string_view::npos) {
    p.shapeFilled = 0;
  }
  return true;
}

// The image of an image show (kind other than 4): a file, a cut of one, a capture or
// another keyword. False when the picture cannot be shown (it is erased).
bool LoadShowImage(Game_Picture& p, int32_t dx, int32_t dy, std::string& name) {
  // The cut is taken off first, so only the name after it is loaded, and cutOn is set for FitCut.
  if (name.starts_with(kCutTag) && name.size() >= kCutTagMinLength) name = ParseCut(p, name);
  bool loaded = false;
  // A capture sets slot 2 and the capture request. When CapturePictureScreen returns 1, the image
  // of that name is reloaded first, and the show goes on whatever LoadPictureImage returns.
  if (name.starts_with(kScreenshotTag)) {
    p.captureSlot = 2;
    G().GameSystem.captureRequest2 = 1;
    if (CapturePictureScreen(2) == 1) ReloadImageByName(name);
    LoadPictureImage(p, dx, dy, name);
    loaded = true;
  } else {
    loaded = LoadPictureImage(p, dx, dy, name);
  }
  if (!loaded) {
    p.erased = true;
    return false;
  }
  // FitCut runs after the load because it needs the cell size that the load sets.
  if (p.cutOn) FitCut(p);
  return true;
}

// A new image name: the old one is released for the purge, and a four-corner picture
// leaves that mode from the corners it shows now.
void TakeName(Game_Picture& p, const std::string& name, bool leaveFourCorners) {
  // The same name again releases nothing and leaves four-corner mode as it is.
  if (name == p.imageName) return;
  // The old registered name is released under this picture's number.
  if (!p.registeredName.empty()) ReleasePictureImageName(p.registeredName, p.number);
  // On leaving four-corner mode, the corners shown now become the start corners and the position
  // becomes their mean, so the picture does not jump. Corners at x 0, 100, 0, 100 give x 50.
  if (leaveFourCorners && p.fourCorners) {
    p.fourCorners = false;
    p.cornerXFrom = ShownCorners(p, false);
    p.cornerYFrom = ShownCorners(p, true);
    double sx = 0.0, sy = 0.0;
    for (size_t i = 0; i < 4; ++i) sx += p.cornerXFrom[i], sy += p.cornerYFrom[i];
    p.x = p.xFrom = 0.25 * sx;
    p.y = p.yFrom = 0.25 * sy;
  }
  p.imageName = name;
  p.registeredName = p.imageName;
  // Taking the name out of releasedNames keeps it from the purge; ShowString puts a name there
  // when it drops it.
  if (!name.empty()) G().PictureImages.releasedNames.erase(name);
}

// The anchor correction of a re-shown picture: it starts from where it was drawn, although
// its anchor changes.
void CorrectStartForAnchor(Game_Picture& p, int32_t newAnchor) {
  // The offsets of the old and new anchor for the current cell are compared. Their difference,
  // scaled by the start zoom in percent and truncated, is taken from the start position: a
  // difference of 16 at zoom 200 moves xFrom by 32.
  const auto before = ShowAnchorOffset(p.anchor, p.cellWidth, p.cellHeight);
  const auto after = ShowAnchorOffset(newAnchor, p.cellWidth, p.cellHeight);
  const float dx = static_cast<float>(before[0] - after[0]) * static_cast<float>(p.zoomXFrom / 100);
  const float dy = static_cast<float>(before[1] - after[1]) * static_cast<float>(p.zoomYFrom / 100);
  p.xFrom -= std::trunc(dx);
  p.yFrom -= std::trunc(dy);
}

// Step 10 of every show: the new destinations.
void SetDestinations(Game_Picture& p, const Game_PictureShowArgs& a, int32_t blend,
                     bool zoomAndAngle) {
  // kPictureKeep leaves a value as it is, and blend has its own keep value.
  if (a.pattern != kPictureKeep) p.pattern = a.pattern;
  if (a.opacity != kPictureKeep) p.opacity = a.opacity;
  if (blend != kPictureKeepBlend) p.blendMode = blend;
  // With zoomAndAngle false, the caller sets zoom and angle itself.
  if (zoomAndAngle) {
    if (a.zoomX != kPictureKeep) p.zoomX = a.zoomX;
    if (a.zoomY != kPictureKeep) p.zoomY = a.zoomY;
    if (a.angle != kPictureKeep) p.angle = a.angle;
  }
  // The anchor is always replaced.
  p.anchor = static_cast<int16_t>(a.anchor);
  // A colour with the keep bit set leaves the tint as it is.
  if ((a.colour & kPictureKeepColourBit) == 0) p.tint = PictureTintOf(a.colour);
}

// Step 11 for a picture that showed no image before: it fades in from where it is put.
void StartFresh(Game_Picture& p, const Game_PictureShowArgs& a, int32_t blend) {
  // A picture that showed nothing starts at opacity 0 and fades in over the frames. Its zoom
  // starts at the destination so it does not grow, and a kept angle starts at 0.
  p.angleFrom = a.angle == kPictureKeep ? 0 : a.angle;
  p.patternFrom = a.pattern;
  p.opacityFrom = 0;
  p.blendModeFrom = blend;
  p.zoomXFrom = p.zoomX;
  p.zoomYFrom = p.zoomY;
  p.anchorFrom = static_cast<int16_t>(a.anchor);
  // The tint start is set only when a colour is given.
  if ((a.colour & kPictureKeepColourBit) == 0) p.tintFrom = p.tint;
}

void BeginShow(Game_Picture& p) {
  // Every show makes the picture visible again and clears the capture slot and the cut until the
  // name is parsed again. It also releases the work screen and cut view and takes the filter from
  // the system setting.
  p.erased = p.hidden = p.erasing = false;
  p.captureSlot = -1;
  p.cutOn = 0;
  p.ReleaseWorkScreen();
  p.ReleaseCutView();
  p.nearestFilter = G().GameSystem.pictureNearestFilter;
}

}  // namespace

void Game_Picture::Show(const Game_PictureShowArgs& a, bool relative, int32_t kind,
                        const std::string& nameGiven) {
  // A delay of one or more stores the call, with its name, in the picture's queue and returns.
  // Update runs it once the delay has counted down.
  if (a.delay >= 1) {
    QueuePictureCommand(*this, QueuedShow(a, kind, relative), nameGiven, 0);
    return;
  }
  BeginShow(*this);
  isString = false;
  // Skins and shapes skip the division checks.
  isSkinOrShape = kind == kQueueShowSkinOrShape;
  shapeFilled = 1;
  int32_t dx = a.divisionsX;
  int32_t dy = a.divisionsY;
  if (!isSkinOrShape && !CheckDivisions(*this, dx, dy)) return;

  int64_t ax = a.x;
  int64_t ay = a.y;
  // Spans of one element let FollowMap adjust the single position.
  FollowMap(*this, a.flags, relative, std::span(&ax, 1), std::span(&ay, 1));
  // The low four bits of the flags are the blend mode.
  const int32_t blend = a.flags & 15;
  option200 = (a.flags & kPictureFlagOption200) != 0;
  // A previousHandle of 0 means the picture showed no image before. It decides between a fresh
  // start and a carried-over one.
  previousHandle = handle;

  std::string name = nameGiven;
  if (isSkinOrShape) {
    fourCorners = false;
    // A skin name, one not starting with '<', is loaded as an image divided 3 by 3. Any other name
    // must be a shape keyword.
    if (!name.starts_with("<")) {
      if (!LoadPictureImage(*this, 3, 3, name)) {
        erased = true;
        return;
      }
    } else if (!ParseShape(*this, name)) {
      return;
    }
    // Skins and shapes store the division counts as given, unchecked.
    divisionsX = a.divisionsX;
    divisionsY = a.divisionsY;
  } else if (!LoadShowImage(*this, dx, dy, name)) {
    return;
  }

  // When Movie_Play on the handle does not return -1, the handle is seeked to 0 and played again,
  // so it starts from its beginning.
  if (Movie_Play(handle, 1, 0) != -1) {
    Movie_Seek(handle, 0);
    Movie_Play(handle, 1, 0);
  }
  TakeName(*this, name, true);
  // The running change is stepped by one frame step, not below -1, before CarryOverChange takes
  // the values shown now as the new start.
  moveFramesLeft = std::max(moveFramesLeft - G().FrameMultiplier, -1);

  if (!fourCorners) {
    CarryOverChange(*this, false);
    anchorFrom = anchor;
    // A relative show adds the carried-over start, so x 10 on a picture now at 200 heads for 210.
    x = static_cast<double>(ax) + (relative ? xFrom : 0.0);
    y = static_cast<double>(ay) + (relative ? yFrom : 0.0);
    // The anchor correction applies only when an image was shown before.
    if (previousHandle != 0) CorrectStartForAnchor(*this, a.anchor);
  } else {
    // A picture still in four-corner mode, shown under the same name, moves all four corners by
    // one offset. A relative show moves them by the given amount. An absolute show moves them by
    // the target minus the truncated mean of the start corners, so corners around 50 with x 80
    // move 30.
    CarryOverChange(*this, false);
    CarryOverCorners(*this);
    double sx = 0.0, sy = 0.0;
    for (size_t i = 0; i < 4; ++i) sx += cornerXFrom[i], sy += cornerYFrom[i];
    const double dxMove = relative ? static_cast<double>(ax) : ax - std::trunc(0.25 * sx);
    const double dyMove = relative ? static_cast<double>(ay) : ay - std::trunc(0.25 * sy);
    for (size_t i = 0; i < 4; ++i) {
      cornerX[i] = cornerXFrom[i] + dxMove;
      cornerY[i] = cornerYFrom[i] + dyMove;
    }
  }

  SetDestinations(*this, a, blend, true);
  // With no image before, the start is the given position itself, so the picture appears there
  // without sliding.
  if (previousHandle == 0) {
    StartFresh(*this, a, blend);
    xFrom = static_cast<double>(ax);
    yFrom = static_cast<double>(ay);
  } else {
    anchorFrom = static_cast<int16_t>(a.anchor);
  }
  // The cell size is saved as the previous size for the next show.
  previousCellWidth = cellWidth;
  previousCellHeight = cellHeight;

  // A pattern that is too large stops an image show here, before the frame count is set.
  if (!isSkinOrShape && ReportPatternTooLarge(*this)) return;
  moveFramesLeft = moveFrames = a.frames;
  drawOffsetX = drawOffsetY = 0;
}

void Game_Picture::ShowFourCorners(const Game_PictureShowArgs& a, bool relative,
                                   const std::string& nameGiven) {
  if (a.delay >= 1) {
    QueuePictureCommand(*this, QueuedShowFourCorners(a, relative), nameGiven, 0);
    return;
  }
  BeginShow(*this);
  isString = false;
  isSkinOrShape = false;
  shapeKind = -1;
  // When the picture is not yet in four-corner mode, the corners are seeded from the drawn
  // rectangle in the order top-left, top-right, bottom-left, bottom-right.
  if (!fourCorners) {
    cornerX = {drawnLeft, drawnRight, drawnLeft, drawnRight};
    cornerY = {drawnTop, drawnTop, drawnBottom, drawnBottom};
  }
  int32_t dx = a.divisionsX;
  int32_t dy = a.divisionsY;
  if (!CheckDivisions(*this, dx, dy)) return;

  std::array<int64_t, 4> cx{}, cy{};
  // a.corners holds x and then y for each corner in turn.
  for (size_t i = 0; i < 4; ++i) cx[i] = a.corners[2 * i], cy[i] = a.corners[2 * i + 1];
  FollowMap(*this, a.flags, relative, cx, cy);
  const int32_t blend = a.flags & 15;
  option200 = (a.flags & kPictureFlagOption200) != 0;
  previousHandle = handle;

  std::string name = nameGiven;
  if (!LoadShowImage(*this, dx, dy, name)) return;
  // Passing false keeps four-corner mode while the name changes.
  TakeName(*this, name, false);
  moveFramesLeft = std::max(moveFramesLeft - G().FrameMultiplier, -1);

  CarryOverChange(*this, false);
  CarryOverCorners(*this);
  anchorFrom = anchor;
  for (size_t i = 0; i < 4; ++i) {
    // A relative show adds each corner's start to its given offset.
    cornerX[i] = static_cast<double>(cx[i]) + (relative ? cornerXFrom[i] : 0.0);
    cornerY[i] = static_cast<double>(cy[i]) + (relative ? cornerYFrom[i] : 0.0);
  }
  if (previousHandle != 0) CorrectStartForAnchor(*this, a.anchor);

  const bool keepZoomAndAngle = G().BasicData.GameDataVersion() < kFourCornerResetVersion;
  SetDestinations(*this, a, blend, keepZoomAndAngle);
  // When zoom and angle are not kept, they reset even if the arguments give them.
  if (!keepZoomAndAngle) {
    angle = 0;
    zoomX = zoomY = 100.0;
  }
  if (previousHandle == 0) {
    // With no image before, each corner starts and ends at its given place, so only the fade-in
    // runs.
    for (size_t i = 0; i < 4; ++i) {
      cornerX[i] = cornerXFrom[i] = static_cast<double>(cx[i]);
      cornerY[i] = cornerYFrom[i] = static_cast<double>(cy[i]);
    }
    StartFresh(*this, a, blend);
    anchorFrom = anchor;
  } else {
    anchorFrom = static_cast<int16_t>(a.anchor);
  }
  previousCellWidth = cellWidth;
  previousCellHeight = cellHeight;

  // Returning here on a too-large pattern leaves fourCorners and the frame count as they were.
  if (ReportPatternTooLarge(*this)) return;
  fourCorners = true;
  drawOffsetX = drawOffsetY = 0;
  moveFramesLeft = moveFrames = a.frames;
}

void Game_Picture::ShowString(const Game_PictureShowArgs& a, bool relative,
                              const std::string& source) {
  if (a.delay >= 1) {
    QueuePictureCommand(*this, QueuedShowString(a, relative), source, 0);
    return;
  }
  BeginShow(*this);
  isString = true;
  isSkinOrShape = false;
  // A shapeKind of -1 marks that no shape is shown.
  shapeKind = -1;
  shapeFilled = 1;

  int64_t ax = a.x;
  int64_t ay = a.y;
  FollowMap(*this, a.flags, relative, std::span(&ax, 1), std::span(&ay, 1));
  const int32_t blend = a.flags & 15;

  text.ShowAtOnce = false;
  text.SourceText = source;
  // Clearing the shown source makes the text type out again from the start.
  text.ShownSource.clear();
  text.KeepNearestFilter = nearestFilter;

  // The picture's image name is handed to releasedNames for the purge. The handle is set to 0, so
  // previousHandle is 0 as well.
  if (!registeredName.empty()) G().PictureImages.releasedNames[registeredName] = 1;
  registeredName.clear();
  imageName.clear();
  previousHandle = handle = 0;

  const int16_t oldAnchor = anchor;
  moveFramesLeft = std::max(moveFramesLeft - G().FrameMultiplier, -1);
  CarryOverChange(*this, false);
  if (moveFramesLeft <= 0) opacityFrom = 0;
  anchorFrom = oldAnchor;
  // Relative destinations are added to the start carried over from what is shown now.
  x = static_cast<double>(ax) + (relative ? xFrom : 0.0);
  y = static_cast<double>(ay) + (relative ? yFrom : 0.0);

  SetDestinations(*this, a, blend, true);
  // StartFresh always runs here, so a string starts at opacity 0 and fades in. The start angle is
  // then set to the destination, so the string does not turn.
  StartFresh(*this, a, blend);
  angleFrom = angle;
  // The start is the given position, so the text appears there and only a relative destination
  // makes it move.
  xFrom = static_cast<double>(ax);
  yFrom = static_cast<double>(ay);
  previousCellWidth = cellWidth;
  previousCellHeight = cellHeight;

  moveFramesLeft = moveFrames = a.frames;
  // The text is laid out from the start position.
  text.OriginX = static_cast<float>(xFrom);
  text.OriginY = static_cast<float>(yFrom);
  text.TypingSpeed = G().GameSystem.defaultTextSpeed;
  int32_t w = 0;
  int32_t h = 0;
  // Measure writes the text's size, which becomes both the cell size and the previous cell size.
  text.Measure(w, h);
  cellWidth = previousCellWidth = w;
  cellHeight = previousCellHeight = h;
  drawOffsetX = drawOffsetY = 0;
}
