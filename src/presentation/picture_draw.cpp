// Drawing a picture: the timed values and running effects turned into one or two platform
// draw calls of its cell (stretched, rotated or on four corners), or handed to the shape,
// window-skin and string layouts. With drawing off it only measures, for the property
// queries. Everything is recomputed from the record at every drawing; nothing but the cut
// view is kept.
#include <algorithm>
#include <cmath>

#include "game_globals.h"
#include "platform/gfx.h"
#include "platform/sys.h"
#include "presentation/picture_internal.h"

namespace {

constexpr double kPi = 3.1415926535;
constexpr double kBias = 10000.0;
// Pixels beyond which a position lies far off any screen, also after a zoom about a point.
constexpr double kFar = 268435456.0;
constexpr int32_t kRotationVersion = 230;  // below: one zoom, other turning points
constexpr int32_t kUnderMapToneVersion = 306;
// Platform blend modes of the picture blend modes 0..4; any other value draws as 0.
constexpr int32_t kBlendModes[5] = {1, 2, 3, 11, 10};
constexpr int32_t kAdditive = 2;

// The record's timed values as this drawing sees them (effects add to them here only).
struct Values {
  double x, xFrom, y, yFrom, zoomX, zoomXFrom, zoomY, zoomYFrom;
  int64_t angle, angleFrom, opacity, opacityFrom;
  std::array<double, 4> cx, cxFrom, cy, cyFrom;
};

// d * t / n with the division truncating, for 0 <= t <= n, without forming the product:
// the values come from saves and variables, and the product of two of them may pass 64 bits.
int64_t PartOf(int64_t d, int64_t t, int64_t n) {
  return d / n * t + d % n * t / n;
}

// dest + (from - dest) * left / max(1, frames), integers; `left` below 0 counts as 0 and
// beyond the frames (only a damaged save holds that) as the start.
int64_t Timed(int64_t dest, int64_t from, int64_t left, int64_t frames) {
  const int64_t n = std::max<int64_t>(frames, 1);
  return dest + PartOf(from - dest, std::clamp<int64_t>(left, 0, n), n);
}

int32_t Channel(int32_t colour, size_t c) {
  return (colour >> (16 - 8 * static_cast<int>(c))) & 255;
}

// Brightness offsets of the colour effects (flash, pulse, colour change, blink).
std::array<int64_t, 3> EffectOffsets(const Game_Picture& p) {
  std::array<int64_t, 3> off{};
  for (size_t c = 0; c < 3; ++c) {
    double o = 0.0;
    if (p.flashFramesLeft > 0) {
      o = std::trunc(2.0 * (Channel(p.flashColor, c) - 100) * 2.55 * p.flashFramesLeft /
                     std::max(p.flashFrames, 1));
    }
    const int32_t half = p.pulseFrames / 2;
    if (p.pulseFramesLeft > 0 && half > 0) {
      const double f = static_cast<double>(half - std::abs(p.pulseFramesLeft - half)) / half;
      o = std::trunc((Channel(p.pulseColor, c) - 100) * 2.55 * f + o);
    }
    const int64_t cur = Timed(Channel(p.effectColor, c), Channel(p.effectColorFrom, c),
                              p.effectColorFramesLeft, p.effectColorFrames);
    o = std::trunc(2.0 * (cur - 100) * 2.55 + o);
    if (p.blinkPeriod > 0 && (p.blinkMode == 0 || p.blinkMode == 1)) {
      // A phase read from a save can be anything an int32 holds.
      const int64_t phase = p.blinkPhase;
      const int64_t d = p.blinkMode == 0 ? std::abs(phase - p.blinkPeriod) : p.blinkPeriod - phase;
      o = std::trunc(2.0 * (Channel(p.blinkColor, c) - 100) * 2.55 * d / p.blinkPeriod + o);
    }
    off[c] = static_cast<int64_t>(std::clamp(o, -1e6, 1e6));
  }
  return off;
}

// The offset (shift and shake) added to every position after the layout.
std::array<double, 2> ShiftOf(const Game_Picture& p) {
  double sx = static_cast<double>(Timed(p.shiftX, p.shiftXFrom, p.shiftFramesLeft, p.shiftFrames));
  double sy = static_cast<double>(Timed(p.shiftY, p.shiftYFrom, p.shiftFramesLeft, p.shiftFrames));
  if (p.shakeCount > 0) {
    const int64_t sign = p.shakeCount % 2 == 1 ? 1 : -1;
    const int64_t period = std::max(p.shakeHalfPeriod, 1);
    const int64_t phase = p.shakePhase;
    if (phase < period) {
      sx += static_cast<double>(phase * p.shakeX / period * sign);
      sy += static_cast<double>(phase * p.shakeY / period * sign);
    } else {
      sx += static_cast<double>((p.shakeX - (phase - period) * p.shakeX / period) * sign);
      sy += static_cast<double>((p.shakeY - (phase - period) * p.shakeY / period) * sign);
    }
  }
  return {sx, sy};
}

// The offset of a box's left (top) edge from the position: size * zoom / 100 times the
// anchor's factor.
double EdgeOffset(double factor, double size, double zoom) {
  return factor == 0.0 ? 0.0 : size * zoom / (factor == 0.5 ? 200.0 : 100.0);
}

int ToInt(double v) {
  return static_cast<int>(std::clamp(v, -1073741824.0, 1073741823.0));
}

}  // namespace

double LoopShift(double v, int32_t mapPixels, int32_t screen, bool inclusive) {
  const int32_t gap = (screen - mapPixels) / 2;
  const double threshold = gap < 0 ? 0.0 : -gap;
  double shift = 0.0;
  for (int round = 0; round < 2; ++round) {
    if (v < threshold || (inclusive && v == threshold)) v += mapPixels, shift += mapPixels;
    if (v > screen) v -= mapPixels, shift -= mapPixels;
  }
  return shift;
}

void Game_Picture::Draw(bool drawFlag) {
  if (erased || hidden) return;
  Game_Globals& g = G();
  if (moveFrames < 1) moveFrames = 1;
  // Frames left beyond the length (a damaged save) count as the start of the change.
  const int64_t t = std::clamp(moveFramesLeft, 0, moveFrames);
  const double share = static_cast<double>(t) / moveFrames;
  const int32_t version = g.BasicData.GameDataVersion();
  const int32_t s = std::max(g.ScreenScale, 1);

  Values v{x,     xFrom,     y,       yFrom,       zoomX,   zoomXFrom,   zoomY,   zoomYFrom,
           angle, angleFrom, opacity, opacityFrom, cornerX, cornerXFrom, cornerY, cornerYFrom};
  if (erasing) {
    // A fading picture stays where it is; its opacity fades below.
    v.xFrom = v.x, v.yFrom = v.y, v.zoomXFrom = v.zoomX, v.zoomYFrom = v.zoomY;
    v.angleFrom = v.angle, v.cxFrom = v.cx, v.cyFrom = v.cy;
  }
  const std::array<int64_t, 3> off = EffectOffsets(*this);
  const std::array<double, 2> shiftNow = ShiftOf(*this);
  const double shiftXNow = shiftNow[0], shiftYNow = shiftNow[1];

  int64_t zcx = 0, zcy = 0, rate = 100;
  if (zoomRate != 100 || zoomRateFrom != 100) {
    zcx = Timed(zoomCenterX, zoomCenterXFrom, zoomRateFramesLeft, zoomRateFrames);
    zcy = Timed(zoomCenterY, zoomCenterYFrom, zoomRateFramesLeft, zoomRateFrames);
    rate = Timed(zoomRate, zoomRateFrom, zoomRateFramesLeft, zoomRateFrames);
  }
  if (extraZoomActive) {
    const double ex =
        Timed(extraZoomX, extraZoomXFrom, extraZoomFramesLeft, extraZoomFrames) / 100.0;
    const double ey =
        Timed(extraZoomY, extraZoomYFrom, extraZoomFramesLeft, extraZoomFrames) / 100.0;
    v.zoomX *= ex, v.zoomXFrom *= ex, v.zoomY *= ey, v.zoomYFrom *= ey;
  }
  if (pulseZoomPeriod != 0 && pulseZoomPhase >= 0) {
    // Within an int32 (a save may hold a phase far from its period), so that the products
    // below stay within 64 bits.
    const int64_t k =
        std::clamp<int64_t>(pulseZoomPeriod - std::abs(int64_t{pulseZoomPhase} - pulseZoomPeriod),
                            INT32_MIN, INT32_MAX);
    const auto px = static_cast<double>(pulseZoomX * k / pulseZoomPeriod);
    const auto py = static_cast<double>(pulseZoomY * k / pulseZoomPeriod);
    v.zoomX += px, v.zoomXFrom += px, v.zoomY += py, v.zoomYFrom += py;
  }
  if (extraAngleActive) {
    const int64_t ea = Timed(extraAngle, extraAngleFrom, extraAngleFramesLeft, extraAngleFrames);
    const int64_t eo =
        Timed(extraOpacity, extraOpacityFrom, extraOpacityFramesLeft, extraOpacityFrames);
    v.angle += ea, v.angleFrom += ea, v.opacity += eo, v.opacityFrom += eo;
  }
  const int64_t angleNow = v.angle + PartOf(v.angleFrom - v.angle, t, moveFrames);
  const double radians = static_cast<double>(angleNow) * kPi / 1800.0;
  const double zxNow = v.zoomX + (v.zoomXFrom - v.zoomX) * share;
  const double zyNow = v.zoomY + (v.zoomYFrom - v.zoomY) * share;
  if (pivotActive) {
    const double ox = static_cast<double>(Timed(pivotX, pivotXFrom, pivotFramesLeft, pivotFrames));
    const double oy = static_cast<double>(Timed(pivotY, pivotYFrom, pivotFramesLeft, pivotFrames));
    const double dx =
        std::trunc((std::cos(radians) * ox * zxNow - std::sin(radians) * oy * zyNow) / 100);
    const double dy =
        std::trunc((std::sin(radians) * ox * zxNow + std::cos(radians) * oy * zyNow) / 100);
    v.x += dx, v.xFrom += dx, v.y += dy, v.yFrom += dy;
    for (size_t i = 0; i < 4; ++i)
      v.cx[i] += dx, v.cxFrom[i] += dx, v.cy[i] += dy, v.cyFrom[i] += dy;
  }

  // Layout, on positions biased by +10000 so that the truncating divisions round alike for
  // every position above -10000.
  enum class Kind { Box, Centre, Corners } kind = Kind::Box;
  const bool image = !isString && !isSkinOrShape;
  const bool rotated = v.angle != v.angleFrom || v.angle % 3600 != 0;
  if (image && fourCorners) {
    kind = Kind::Corners;
  } else if (image && rotated) {
    kind = Kind::Centre;
  }
  const double w = isSkinOrShape ? divisionsX : cellWidth;
  const double h = isSkinOrShape ? divisionsY : cellHeight;
  const double wFrom = isSkinOrShape ? divisionsX : previousCellWidth;
  const double hFrom = isSkinOrShape ? divisionsY : previousCellHeight;
  const Game_AnchorFactors ad = DrawAnchorFactors(anchor);
  const Game_AnchorFactors as = DrawAnchorFactors(anchorFrom);
  // The unrotated layout box, interpolated between destination and start (not truncated).
  const double ld = v.x + kBias - EdgeOffset(ad.fx, w, v.zoomX);
  const double ls = v.xFrom + kBias - EdgeOffset(as.fx, wFrom, v.zoomXFrom);
  const double td = v.y + kBias - EdgeOffset(ad.fy, h, v.zoomY);
  const double ts = v.yFrom + kBias - EdgeOffset(as.fy, hFrom, v.zoomYFrom);
  const double boxLeft = ld + (ls - ld) * share - kBias;
  const double boxTop = td + (ts - td) * share - kBias;
  double left = std::trunc(ld + (ls - ld) * share);
  double top = std::trunc(td + (ts - td) * share);
  double right = std::trunc(left + w * zxNow / 100) - kBias;
  double bottom = std::trunc(top + h * zyNow / 100) - kBias;
  left -= kBias, top -= kBias;
  double cx = 0.0, cy = 0.0;
  std::array<double, 4> qx{}, qy{};
  if (kind == Kind::Centre) {
    double dcx = ld + w * v.zoomX / 200, dcy = td + h * v.zoomY / 200;
    double scx = ls + wFrom * v.zoomXFrom / 200, scy = ts + hFrom * v.zoomYFrom / 200;
    if (version < kRotationVersion && (anchor == 5 || anchor == 6)) {
      const double dw = w * v.zoomX / 100, dh = h * v.zoomY / 100;
      const double sw = wFrom * v.zoomXFrom / 100, sh = hFrom * v.zoomYFrom / 100;
      dcx = v.x + kBias + dw / 2;
      dcy = v.y + kBias - (anchor == 6 ? dh : 0.0);
      scx = v.xFrom + kBias;
      if (anchorFrom == 0 || anchorFrom == 2) scx += sw / 2;
      if (anchorFrom == 3 || anchorFrom == 4) scx -= sw / 2;
      scy = v.yFrom + kBias - ((anchorFrom == 2 || anchorFrom == 4 || anchorFrom == 6) ? sh : 0.0);
    }
    cx = std::trunc(dcx + (scx - dcx) * share) - kBias;
    cy = std::trunc(dcy + (scy - dcy) * share) - kBias;
  } else if (kind == Kind::Corners) {
    double sumX = 0.0, sumY = 0.0;
    for (size_t i = 0; i < 4; ++i) {
      qx[i] = std::trunc(v.cx[i] + kBias + (v.cxFrom[i] - v.cx[i]) * share);
      qy[i] = std::trunc(v.cy[i] + kBias + (v.cyFrom[i] - v.cy[i]) * share);
      sumX += qx[i], sumY += qy[i];
    }
    const double mx = std::trunc(sumX / 4), my = std::trunc(sumY / 4);
    const double c = std::cos(radians), sn = std::sin(radians);
    for (size_t i = 0; i < 4; ++i) {
      const double dx = qx[i] - mx, dy = qy[i] - my;
      const double rx = std::trunc(mx + c * dx - sn * dy);
      const double ry = std::trunc(my + sn * dx + c * dy);
      qx[i] = std::trunc(mx + (rx - mx) * zxNow / 100) - kBias;
      qy[i] = std::trunc(my + (ry - my) * zyNow / 100) - kBias;
    }
  }
  if (isSkinOrShape && shapeKind < 0) {
    // A window skin is never mirrored.
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
  }

  // Following the map, with the loop wrap; then the zoom about a point and the shift.
  if (followsMap) {
    drawOffsetX = drawOffsetY = 0;
    const double sx = g.GameMap.scrollX / 4, sy = g.GameMap.scrollY / 4;
    left -= sx, right -= sx, cx -= sx, top -= sy, bottom -= sy, cy -= sy;
    for (size_t i = 0; i < 4; ++i) qx[i] -= sx, qy[i] -= sy;
    if (kind != Kind::Corners) {
      const int32_t mw = g.GameMap.GetWidth() * g.TileSize;
      const int32_t mh = g.GameMap.GetHeight() * g.TileSize;
      const double dx = g.GameMap.loopHorizontal
                            ? LoopShift(kind == Kind::Centre ? cx : left, mw, g.ScreenWidth, false)
                            : 0.0;
      const double dy = g.GameMap.loopVertical
                            ? LoopShift(kind == Kind::Centre ? cy : top, mh, g.ScreenHeight, false)
                            : 0.0;
      left += dx, right += dx, cx += dx, top += dy, bottom += dy, cy += dy;
      drawOffsetX += static_cast<int32_t>(dx);
      drawOffsetY += static_cast<int32_t>(dy);
    }
  }
  // Positions and centres far off every screen, and rates beyond an int32 (a save can hold
  // any of them part way through a change), are bounded first, so that the integer zoom
  // about the point cannot overflow.
  const int64_t farPixels = static_cast<int64_t>(kFar);
  const int64_t rateNow = std::clamp<int64_t>(rate, INT32_MIN, INT32_MAX);
  const auto zoomAbout = [rateNow, farPixels](double p, int64_t centre, double shift) {
    const auto pi = static_cast<int64_t>(std::isnan(p) ? 0.0 : std::clamp(p, -kFar, kFar));
    const int64_t c = std::clamp(centre, -farPixels, farPixels);
    return static_cast<double>(pi + (pi - c) * (rateNow - 100) / 100) + shift;
  };
  left = zoomAbout(left, zcx, shiftXNow), right = zoomAbout(right, zcx, shiftXNow);
  top = zoomAbout(top, zcy, shiftYNow), bottom = zoomAbout(bottom, zcy, shiftYNow);
  cx = zoomAbout(cx, zcx, shiftXNow), cy = zoomAbout(cy, zcy, shiftYNow);
  for (size_t i = 0; i < 4; ++i) qx[i] = zoomAbout(qx[i], zcx, shiftXNow);
  for (size_t i = 0; i < 4; ++i) qy[i] = zoomAbout(qy[i], zcy, shiftYNow);
  if (kind == Kind::Corners && followsMap) {
    const auto mean = [](const std::array<double, 4>& q) {
      return std::trunc((q[0] + q[1] + q[2] + q[3]) / 4);
    };
    const double dx =
        g.GameMap.loopHorizontal
            ? LoopShift(mean(qx), g.GameMap.GetWidth() * g.TileSize, g.ScreenWidth, false)
            : 0.0;
    const double dy =
        g.GameMap.loopVertical
            ? LoopShift(mean(qy), g.GameMap.GetHeight() * g.TileSize, g.ScreenHeight, true)
            : 0.0;
    for (size_t i = 0; i < 4; ++i) qx[i] += dx, qy[i] += dy;
    drawOffsetX += static_cast<int32_t>(dx);
    drawOffsetY += static_cast<int32_t>(dy);
  }

  // What the property queries read.
  if (kind == Kind::Corners) {
    drawnCorners = {qx[0], qx[2], qx[1], qx[3], qy[0], qy[1], qy[2], qy[3]};
  } else if (kind == Kind::Centre || isString) {
    drawnLeft = boxLeft + shiftXNow;
    drawnTop = boxTop + shiftYNow;
    drawnRight = boxLeft + w * zxNow / 100 + shiftXNow;
    drawnBottom = boxTop + h * zyNow / 100 + shiftYNow;
  } else {
    drawnLeft = left, drawnRight = right, drawnTop = top, drawnBottom = bottom;
  }

  // Checks before drawing.
  int32_t cell = pattern;
  if (image) {
    const auto cells = static_cast<int32_t>(cellHandles.size());
    if (animInterval > 0) cell = std::min(animPattern, cells);
    if (cell < 1 || cell > cells) return;
  }
  const int64_t opacityNow = v.opacity + PartOf(v.opacityFrom - v.opacity, t, moveFrames);
  if (opacityNow < 1) return;
  if (g.SoftModeFlag == 1) {
    left = std::clamp(left, -20000.0, 20000.0), right = std::clamp(right, -20000.0, 20000.0);
    top = std::clamp(top, -16000.0, 16000.0), bottom = std::clamp(bottom, -16000.0, 16000.0);
  }
  if (image && kind == Kind::Box &&
      (std::min(left, right) > g.ScreenWidth / s || std::min(top, bottom) > g.ScreenHeight / s ||
       std::max(left, right) < 0 || std::max(top, bottom) < -10)) {
    return;
  }
  if (!drawFlag) return;

  // Draw state, the first pass, the brightening second pass, and the state restored.
  SetPictureMasking(masked);
  if (nearestFilter == 1) Gfx_SetDrawFilter(0);
  int64_t o = std::clamp<int64_t>(opacityNow, 0, 255);
  const int32_t mode = blendMode >= 0 && blendMode < 5 ? kBlendModes[blendMode] : kBlendModes[0];
  if (erasing) o = std::clamp<int64_t>(PartOf(v.opacity, t, moveFrames), 0, 255);
  drawnOpacity = static_cast<int32_t>(o);
  Gfx_SetBlendMode(mode, static_cast<int>(o));
  std::array<int64_t, 3> base{255, 255, 255};
  if (number < 0 && version >= kUnderMapToneVersion) {
    const int16_t tone[3] = {g.GameSystem.toneR, g.GameSystem.toneG, g.GameSystem.toneB};
    for (size_t c = 0; c < 3; ++c) base[c] = tone[c] < 1 ? 255 + tone[c] : 255;
  }
  std::array<int64_t, 3> tintNow{}, bright{}, extra{};
  bool brighten = false;
  for (size_t c = 0; c < 3; ++c) {
    // Frames left beyond the length count as the start here too.
    tintNow[c] = Timed(tint[c], tintFrom[c], t, moveFrames);
    bright[c] = std::min<int64_t>(255, 255 + tintNow[c] + off[c]) * base[c] / 255;
    extra[c] = tintNow[c] + off[c];
    brighten = brighten || tint[c] + off[c] > 0 || tintFrom[c] + off[c] > 0;
  }
  const auto pass = [&]() {
    if (isString || isSkinOrShape) {
      const Game_PictureFrame frame{zxNow,
                                    zyNow,
                                    static_cast<int32_t>(angleNow),
                                    radians,
                                    static_cast<int32_t>(rate),
                                    static_cast<int32_t>(zcx),
                                    static_cast<int32_t>(zcy),
                                    shiftXNow,
                                    shiftYNow,
                                    left,
                                    top,
                                    right,
                                    bottom,
                                    boxLeft,
                                    boxTop,
                                    s};
      if (isString) {
        DrawStringPicturePass(*this, frame);
      } else {
        DrawShapeOrSkinPass(*this, frame);
      }
      return;
    }
    int32_t graph = cellHandles[static_cast<size_t>(cell - 1)];
    if (cutOn) {
      const std::array<int32_t, 4> rect{cutX, cutY, cutWidth, cutHeight};
      int cw = 0, ch = 0;
      if (cutViewSource != graph || cutViewRect != rect || Gfx_GetSize(cutView, &cw, &ch) != 0) {
        ReleaseCutView();
        cutView = Gfx_CreateSubGraph(cutX, cutY, cutWidth, cutHeight, graph);
        cutViewSource = graph;
        cutViewRect = rect;
      }
      graph = cutView;
    }
    if (kind == Kind::Corners) {
      Gfx_DrawQuadF(qx[0] * s, qy[0] * s, qx[1] * s, qy[1] * s, qx[3] * s, qy[3] * s, qx[2] * s,
                    qy[2] * s, graph, 1);
    } else if (kind == Kind::Box) {
      Gfx_DrawStretched(ToInt(left * s), ToInt(top * s), ToInt(right * s), ToInt(bottom * s), graph,
                        1);
    } else if (version >= kRotationVersion) {
      Gfx_DrawRotatedXYFast(cx * s, cy * s, cellWidth / 2, cellHeight / 2,
                            zxNow * 0.01 * s * rate / 100, zyNow * 0.01 * s * rate / 100, radians,
                            graph, 1, 0, 0);
    } else {
      const double zd = (v.zoomX != 100.0 ? v.zoomX : v.zoomY) * rate / 100;
      const double zf = (v.zoomXFrom != 100.0 ? v.zoomXFrom : v.zoomYFrom) * rate / 100;
      Gfx_DrawRotatedF(cx * s, cy * s, (zd + (zf - zd) * share) * 0.01 * s, radians, graph, 1, 0,
                       0);
    }
  };
  Gfx_SetBright(static_cast<int>(bright[0]), static_cast<int>(bright[1]),
                static_cast<int>(bright[2]));
  pass();
  if (brighten) {
    Gfx_SetBright(static_cast<int>(std::clamp<int64_t>(extra[0], 0, 1 << 20)),
                  static_cast<int>(std::clamp<int64_t>(extra[1], 0, 1 << 20)),
                  static_cast<int>(std::clamp<int64_t>(extra[2], 0, 1 << 20)));
    Gfx_SetBlendMode(kAdditive, static_cast<int>(o));
    pass();
  }
  Gfx_SetBlendMode(0, 255);
  Gfx_SetBright(255, 255, 255);
  if (nearestFilter == 1) Gfx_SetDrawFilter(g.ScreenScaleFilter);
}
