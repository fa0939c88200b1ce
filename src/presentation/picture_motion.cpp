// Moving a shown picture to new settings over a number of frames (Move, MoveFourCorners)
// and erasing it (Erase with a fade, EraseNow), with what they share with the shows: the
// anchor tables and the carrying over of a running change.
#include <algorithm>
#include <cmath>

#include "catalogue/catalogue.h"
#include "data/data_report.h"
#include "game_globals.h"
#include "interpreter/event_location.h"
#include "interpreter/message_format.h"
#include "platform/movie.h"
#include "presentation/picture_images.h"
#include "presentation/picture_internal.h"

namespace {

// Corner start := trunc(dest + (start - dest) * f / n) for every corner.
void CarryCorners(std::array<double, 4>& dest, std::array<double, 4>& start, int64_t f, int64_t n) {
  for (size_t i = 0; i < 4; ++i) {
    start[i] = std::trunc(dest[i] + (start[i] - dest[i]) * static_cast<double>(f) / n);
  }
}

// The integer form of the carry-over, taken in 64 bits and truncated toward zero. Example: dest
// 100, start 0, f 3, n 10 gives 100 + (-300) / 10 = 70.
int32_t CarryInt(int32_t dest, int32_t start, int64_t f, int64_t n) {
  return static_cast<int32_t>(dest + (int64_t{start} - dest) * f / n);
}

// Writes the non-position destinations of a move. A field given as kPictureKeep or
// kPictureKeepBlend stays as it is, and so does the tint when the colour has the keep bit.
void SetMoveDestinations(Game_Picture& p, const Game_PictureMoveArgs& a) {
  if (a.pattern != kPictureKeep) p.pattern = a.pattern;
  if (a.opacity != kPictureKeep) p.opacity = a.opacity;
  if (a.blend != kPictureKeepBlend) p.blendMode = a.blend;
  // A move changes the zoom only when both axes are given.
  if (a.zoomX != kPictureKeep && a.zoomY != kPictureKeep) {
    p.zoomX = a.zoomX;
    p.zoomY = a.zoomY;
  }
  if (a.angle != kPictureKeep) p.angle = a.angle;
  if ((a.colour & kPictureKeepColourBit) == 0) p.tint = PictureTintOf(a.colour);
}

// The movie a picture gave up keeps playing only while another live picture shows it.
void PauseMovieWithoutViewers(const Game_Picture& p, int32_t graph) {
  // A picture that is not a movie, or a graph of 0 or below, pauses nothing.
  if (!p.isMovie || graph <= 0) return;
  for (const Game_Picture& other : G().PictureList.pictures) {
    // Another picture counts as a viewer when it draws the graph directly, or when it keeps the
    // graph as its base under a work screen.
    if (&other != &p && !other.erased && (other.handle == graph || other.baseHandle == graph)) {
      return;
    }
  }
  Movie_Pause(graph, 0);
}

}  // namespace

// Anchors 1..6 have their own factors; 0 and every other value fall to the top-left. Example:
// anchor 4 gives (1, 1), the bottom-right corner.
Game_AnchorFactors ShowAnchorFactors(int32_t anchor) {
  switch (anchor) {
    case 1:
      return {0.5, 0.5};
    case 2:
      return {0.0, 1.0};
    case 3:
      return {1.0, 0.0};
    case 4:
      return {1.0, 1.0};
    case 5:
      return {0.5, 0.0};
    case 6:
      return {0.5, 1.0};
    default:
      return {0.0, 0.0};
  }
}

Game_AnchorFactors DrawAnchorFactors(int32_t anchor) {
  if (anchor >= 7) return {0.5, 0.0};
  return ShowAnchorFactors(anchor);
}

std::array<int32_t, 2> ShowAnchorOffset(int32_t anchor, int32_t w, int32_t h) {
  const Game_AnchorFactors f = ShowAnchorFactors(anchor);
  // A 0.5 factor halves by integer division, so odd sizes truncate. Example: anchor 1 on a 5 x 7
  // cell gives {2, 3}.
  const auto part = [](double factor, int32_t size) {
    return factor == 0.5 ? size / 2 : static_cast<int32_t>(factor) * size;
  };
  return {part(f.fx, w), part(f.fy, h)};
}

void SettleStarts(Game_Picture& p) {
  p.xFrom = p.x;
  p.yFrom = p.y;
  p.patternFrom = p.pattern;
  p.opacityFrom = p.opacity;
  p.blendModeFrom = p.blendMode;
  p.zoomXFrom = p.zoomX;
  p.zoomYFrom = p.zoomY;
  p.angleFrom = p.angle;
  p.tintFrom = p.tint;
  p.cornerXFrom = p.cornerX;
  p.cornerYFrom = p.cornerY;
}

void CarryOverChange(Game_Picture& p, bool withOpacity) {
  // f <= 0 means no change is running, so every start simply takes its destination.
  const int64_t f = p.moveFramesLeft;
  if (f <= 0) {
    SettleStarts(p);
    return;
  }
  // Keeping n at least 1 avoids a division by zero when moveFrames is 0 or below.
  const int64_t n = std::max(p.moveFrames, 1);
  // share is the part of the old change still ahead. Example: f 2 of n 8 gives 0.25, so a move
  // from x 0 toward 100 starts the new change at trunc(100 - 100 * 0.25) = 75.
  const double share = static_cast<double>(f) / static_cast<double>(n);
  p.xFrom = std::trunc(p.x + (p.xFrom - p.x) * share);
  p.yFrom = std::trunc(p.y + (p.yFrom - p.y) * share);
  p.zoomXFrom = p.zoomX + (p.zoomXFrom - p.zoomX) * share;
  p.zoomYFrom = p.zoomY + (p.zoomYFrom - p.zoomY) * share;
  p.angleFrom = CarryInt(p.angle, p.angleFrom, f, n);
  // Move asks for the opacity only for pictures not in four-corner mode, and MoveFourCorners never
  // asks for it.
  if (withOpacity) p.opacityFrom = CarryInt(p.opacity, p.opacityFrom, f, n);
  for (size_t c = 0; c < 3; ++c) p.tintFrom[c] = CarryInt(p.tint[c], p.tintFrom[c], f, n);
}

void CarryOverCorners(Game_Picture& p) {
  const int64_t f = p.moveFramesLeft;
  if (f <= 0) {
    p.cornerXFrom = p.cornerX;
    p.cornerYFrom = p.cornerY;
    return;
  }
  const int64_t n = std::max(p.moveFrames, 1);
  CarryCorners(p.cornerX, p.cornerXFrom, f, n);
  CarryCorners(p.cornerY, p.cornerYFrom, f, n);
}

std::array<double, 4> ShownCorners(const Game_Picture& p, bool yAxis) {
  const auto& dest = yAxis ? p.cornerY : p.cornerX;
  const auto& from = yAxis ? p.cornerYFrom : p.cornerXFrom;
  std::array<double, 4> out = dest;
  // Without a running change the destinations are what is shown.
  if (p.moveFramesLeft <= 0) return out;
  const double share = static_cast<double>(p.moveFramesLeft) / std::max(p.moveFrames, 1);
  // Example: dest 10, start 30 and share 0.5 give 20.
  for (size_t i = 0; i < 4; ++i) out[i] = std::trunc(dest[i] + (from[i] - dest[i]) * share);
  return out;
}

bool ReportPatternTooLarge(const Game_Picture& p) {
  const auto cells = static_cast<int64_t>(p.cellHandles.size());
  // A picture without cells is never reported. A pattern up to the cell count passes: with 4
  // cells, pattern 4 passes and 5 is reported.
  if (cells < 1 || p.pattern <= cells) return false;
  ReportErrorBox(
      true,
      FormatMessage("ｴﾗｰ【ピクチャ】パターン番号が大きすぎます！ >ID%d パターン%d(Max%d)", p.number,
                    p.pattern, static_cast<int32_t>(cells)),
      LookupMessageUtf8("※ディレイが設定されていた場合は、↓の位置とは異なります"),
      FormatEventLocation());
  return true;
}

void Game_Picture::Move(const Game_PictureMoveArgs& a, bool relative) {
  // A delay of 1 or more only queues the move, with watch kind 1.
  if (a.delay >= 1) {
    QueuePictureCommand(*this, QueuedMove(a, relative), "", 1);
    return;
  }
  // The running change is stepped by the frame multiplier before the carry-over, with -1 as the
  // floor, so a change in its last frames counts as ended.
  moveFramesLeft = std::max(moveFramesLeft - G().FrameMultiplier, -1);
  CarryOverChange(*this, !fourCorners);
  if (fourCorners) CarryOverCorners(*this);
  anchorFrom = anchor;

  if (!fourCorners) {
    // A relative move adds to the carried-over start, not to the old destination.
    x = a.x + (relative ? xFrom : 0.0);
    y = a.y + (relative ? yFrom : 0.0);
  } else {
    double sx = 0.0, sy = 0.0;
    for (size_t i = 0; i < 4; ++i) sx += cornerXFrom[i], sy += cornerYFrom[i];
    // In four-corner mode the position shifts the whole quad. Absolute moves put the truncated
    // mean of the starts at (a.x, a.y). Example: starts 0, 10, 0, 10 have mean 5, so a.x 50 gives
    // dx 45 and corners 45, 55, 45, 55.
    const double dx = relative ? static_cast<double>(a.x) : a.x - std::trunc(0.25 * sx);
    const double dy = relative ? static_cast<double>(a.y) : a.y - std::trunc(0.25 * sy);
    for (size_t i = 0; i < 4; ++i) {
      cornerX[i] = cornerXFrom[i] + dx;
      cornerY[i] = cornerYFrom[i] + dy;
    }
  }
  SetMoveDestinations(*this, a);
  if (isString) text.Measure(cellWidth, cellHeight);
  // After a reported pattern the destinations stay set, but the frame counts are not reset, so no
  // new change starts.
  if (!isString && !isSkinOrShape && ReportPatternTooLarge(*this)) return;
  moveFramesLeft = moveFrames = a.frames;
}

void Game_Picture::MoveFourCorners(const Game_PictureMoveArgs& a, bool relative) {
  if (a.delay >= 1) {
    QueuePictureCommand(*this, QueuedMoveFourCorners(a, relative), "", 1);
    return;
  }
  // Strings, skins and shapes have no corners, so the first corner becomes the position of a plain
  // Move.
  if (isString || isSkinOrShape) {
    Game_PictureMoveArgs plain = a;
    plain.x = a.corners[0];
    plain.y = a.corners[1];
    Move(plain, relative);
    return;
  }
  const Game_Globals& g = G();
  // On the first four-corner move, the corners become the box the picture covers now. Its left-top
  // and zoom are interpolated between the start and destination by the frames left, and each is
  // offset by its anchor and zoomed cell size.
  if (!fourCorners) {
    // The corners start as the rectangle the picture covers now.
    const double f = std::max(moveFramesLeft, 0);
    const double n = std::max(moveFrames, 1);
    const Game_AnchorFactors da = ShowAnchorFactors(anchor);
    const Game_AnchorFactors sa = ShowAnchorFactors(anchorFrom);
    const double dX = x - da.fx * cellWidth * zoomX / 100;
    const double dY = y - da.fy * cellHeight * zoomY / 100;
    const double sX = xFrom - sa.fx * previousCellWidth * zoomXFrom / 100;
    const double sY = yFrom - sa.fy * previousCellHeight * zoomYFrom / 100;
    const double left = dX + (sX - dX) * f / n;
    const double top = dY + (sY - dY) * f / n;
    const double zx = zoomX + (zoomXFrom - zoomX) * f / n;
    const double zy = zoomY + (zoomYFrom - zoomY) * f / n;
    // At screen scale 1, half a pixel is added before the right and bottom edges are truncated,
    // which rounds them.
    const double round = g.ScreenScale == 1 ? 0.5 : 0.0;
    drawnLeft = std::trunc(left);
    drawnTop = std::trunc(top);
    drawnRight = std::trunc(left + cellWidth * zx / 100 + round);
    drawnBottom = std::trunc(top + cellHeight * zy / 100 + round);
    cornerX = {drawnLeft, drawnRight, drawnLeft, drawnRight};
    cornerY = {drawnTop, drawnTop, drawnBottom, drawnBottom};
  }
  const int32_t next = moveFramesLeft - g.FrameMultiplier;
  moveFramesLeft = next < 0 ? -1 : next;
  CarryOverChange(*this, false);
  CarryOverCorners(*this);
  anchorFrom = anchor;
  for (size_t i = 0; i < 4; ++i) {
    // a.corners alternates x and y: corner i is at 2i and 2i + 1.
    cornerX[i] = a.corners[2 * i] + (relative ? cornerXFrom[i] : 0.0);
    cornerY[i] = a.corners[2 * i + 1] + (relative ? cornerYFrom[i] : 0.0);
  }
  SetMoveDestinations(*this, a);
  if (ReportPatternTooLarge(*this)) return;
  moveFramesLeft = moveFrames = a.frames;
  // Four-corner mode is kept only once a change has started.
  fourCorners = true;
}

void Game_Picture::Erase(int32_t frames, int32_t delay, int32_t colour) {
  if (delay >= 1) {
    QueuePictureCommand(*this, {delay, kQueueErase, frames, colour}, "", 2);
    return;
  }
  // An erase already under way is not restarted.
  if (erasing) return;
  // The fade runs over frames, and tintFrom holds the current tint so the colour changes from it.
  moveFramesLeft = moveFrames = frames;
  tintFrom = tint;
  if ((colour & kPictureKeepColourBit) == 0) tint = PictureTintOf(colour);
  erasing = true;
  // With no frames the picture goes at once: its work screen and cut view are released and its
  // handle is cleared.
  if (frames <= 0) {
    ReleaseWorkScreen();
    ReleaseCutView();
    erased = true;
    // The graph is read before the handle is cleared, so the viewer check can still find the
    // movie.
    const int32_t graph = handle;
    handle = previousHandle = 0;
    PauseMovieWithoutViewers(*this, graph);
  }
}

void Game_Picture::EraseNow() {
  // The picture's number goes with the name so the purge does not count this erased picture as
  // still showing it.
  if (!imageName.empty()) ReleasePictureImageName(imageName, number);
  ReleaseWorkScreen();
  ReleaseCutView();
  erased = hidden = true;
  handle = previousHandle = 0;
}
