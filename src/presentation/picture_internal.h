// Pieces shared by the picture operations' files: the queue of delayed commands, the anchor
// tables, the carrying over of a running change and the hooks into what the screen effects
// and the mask screen provide. Not for use outside presentation/picture_*.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "presentation/game_picture.h"

// Horizontal and vertical factors (0, 0.5 or 1) of an anchor: the point of the picture's
// box that its position names. The show table gives (0, 0) for anchors outside 0..6; the
// drawing table gives the centre and top for 7 and above and the top-left below 0.
struct Game_AnchorFactors {
  double fx = 0.0, fy = 0.0;
};
Game_AnchorFactors ShowAnchorFactors(int32_t anchor);
Game_AnchorFactors DrawAnchorFactors(int32_t anchor);

// The show table's offset of an anchor for a w x h cell, halves truncated.
std::array<int32_t, 2> ShowAnchorOffset(int32_t anchor, int32_t w, int32_t h);

// Queued commands: element 0 the delay, element 1 the kind, then the kind's arguments in
// their order and the relative flag. The string entry holds the name or text and, in test
// play while the debug window is open, the watch line of `watchKind`.
void QueuePictureCommand(Game_Picture& p, std::vector<int32_t> entry, const std::string& text,
                         int32_t watchKind);
std::vector<int32_t> QueuedShow(const Game_PictureShowArgs& a, int32_t kind, bool relative);
std::vector<int32_t> QueuedShowFourCorners(const Game_PictureShowArgs& a, bool relative);
std::vector<int32_t> QueuedShowString(const Game_PictureShowArgs& a, bool relative);
std::vector<int32_t> QueuedMove(const Game_PictureMoveArgs& a, bool relative);
std::vector<int32_t> QueuedMoveFourCorners(const Game_PictureMoveArgs& a, bool relative);
// Runs a queued entry (delay 0) by its kind; an unknown kind or a short entry does nothing.
void RunQueuedPictureCommand(Game_Picture& p, const std::vector<int32_t>& entry,
                             const std::string& text);

// Carries a running change over into the starts, f = moveFramesLeft > 0 frames before its
// end: positions truncated, zooms in doubles, angle and tint in integers; the opacity too
// when `withOpacity` (a move). With f <= 0 every start takes its destination.
void CarryOverChange(Game_Picture& p, bool withOpacity);
// The four corners' starts: their shown values, truncated (f > 0), or the destinations.
void CarryOverCorners(Game_Picture& p);
// Every start takes its destination (position, pattern, opacity, blend, zoom, angle, tint).
void SettleStarts(Game_Picture& p);
// The shown value of each corner, truncated; the destination when no change runs.
std::array<double, 4> ShownCorners(const Game_Picture& p, bool yAxis);

// Reports a pattern beyond the picture's cells; true when it was reported.
bool ReportPatternTooLarge(const Game_Picture& p);

// What one drawing of a shape, window skin or string picture has worked out: the current
// zoom (percent) and angle, the zoom about a point (effect 4), the shift, the layout box
// after the map following, the zoom about a point and the shift (left .. bottom), and the
// unrotated box's top-left before the shift, not truncated (boxLeft, boxTop).
struct Game_PictureFrame {
  double zoomX, zoomY;
  int32_t angle;
  double radians;
  int32_t rate, centreX, centreY;
  double shiftX, shiftY;
  double left, top, right, bottom;
  double boxLeft, boxTop;
  int32_t scale;
};
void DrawShapeOrSkinPass(const Game_Picture& p, const Game_PictureFrame& frame);
// How far the loop wrap moves a picture whose reference edge is `v` on an axis of the
// screen (`screen` pixels) over a looping map of `mapPixels`: two rounds, each moving it one
// map length forward when it lies before the threshold (or on it, `inclusive`) and then back
// when it lies beyond the screen.
double LoopShift(double v, int32_t mapPixels, int32_t screen, bool inclusive);
void DrawStringPicturePass(Game_Picture& p, const Game_PictureFrame& frame);

// Hooks into what the screen effects, the mask screen and the shape, skin and string
// layouts provide (picture_layouts.cpp).
int32_t CapturePictureScreen(int32_t slot);
// While the mask screen exists: masking on for a flag of 1, off for 0 or -1.
void SetPictureMasking(int32_t flag);
