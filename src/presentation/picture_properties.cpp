// What a picture answers about itself by property code: position, size, pattern, opacity,
// angle, zoom, the mouse over it, whether it is shown, whether its text is typed out, its
// four corners and a movie's position and length, all as shown in the current frame.
#include <algorithm>
#include <cmath>
#include <span>

#include "game_globals.h"
#include "platform/movie.h"
#include "presentation/game_picture.h"

namespace {

// Angles are stored so that 1800 units make half a turn. For example, an angle of 900 becomes 900
// × kAnglePi / 1800, about π/2 radians.
constexpr double kAnglePi = 3.1415926535;
// This sits about 0.05 below 2π (about 6.283), so a sum slightly short of a full turn still counts
// as inside.
constexpr double kFullTurn = 6.233185307;  // angle sum above which a polygon holds the point
// From this game data version on, MouseOver tests turned or four-cornered pictures against their
// real outline; older data use the upright drawn box.
constexpr int32_t kPolygonTestVersion = 230;
constexpr int32_t kEndTolerance = 24;  // ms: a stopped movie this near its end reads as ended

// Truncates toward zero, reads NaN as 0 and saturates at the int32 limits. For example, -2.7 gives
// -2 and 3e10 gives 2147483647.
int32_t Trunc32(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

struct Point {
  double x, y;
};

// Whether the angles between the vectors from `m` to consecutive corners add up to a full
// turn. Lengths are truncated to whole pixels; a 0/0 cosine fails the test.
bool PolygonHolds(std::span<const Point> corners, Point m) {
  double sum = 0.0;
  for (size_t i = 0; i < corners.size(); ++i) {
    const Point& p = corners[i];
    // The index wraps to corner 0, so the last corner pairs with the first and the polygon closes.
    const Point& q = corners[(i + 1) % corners.size()];
    const double ax = p.x - m.x, ay = p.y - m.y, bx = q.x - m.x, by = q.y - m.y;
    const double dot = ax * bx + ay * by;
    // Each length is truncated before the product, so a vector shorter than one pixel has length
    // 0. For example, a length of sqrt(2) ≈ 1.41 counts as 1.
    const double lengths =
        std::trunc(std::sqrt(ax * ax + ay * ay)) * std::trunc(std::sqrt(bx * bx + by * by));
    const double c = dot / lengths;
    // For example, a mouse exactly on a corner gives ax = ay = 0, so both dot and lengths are 0.
    if (std::isnan(c)) return false;
    // The truncated lengths can be shorter than the true ones and push |c| past 1, where acos
    // would give NaN. A nonzero dot over a length of 0 gives ±infinity, which the clamp turns into
    // 0 or π.
    sum += std::acos(std::clamp(c, -1.0, 1.0));
  }
  return sum > kFullTurn;
}

}  // namespace

int32_t Game_Picture::GetProperty(int32_t code) {
  const Game_Globals& g = G();
  // Pictures that follow the map report screen positions, with a quarter of the map scroll taken
  // off. Other pictures subtract nothing.
  const double sx = followsMap ? g.GameMap.scrollX / 4 : 0;
  const double sy = followsMap ? g.GameMap.scrollY / 4 : 0;
  const auto cornersShown = [this](bool yAxis) {
    std::array<double, 4> out{};
    for (size_t i = 0; i < 4; ++i) {
      out[i] = yAxis ? Shown(cornerY[i], cornerYFrom[i]) : Shown(cornerX[i], cornerXFrom[i]);
    }
    return out;
  };
  // drawOffsetX/Y hold the loop shift that DrawStringPicturePass records on looping maps. A
  // four-cornered picture reports the mean of its corners, truncated after each addition: corners
  // 10.6, 20.6, 30.6, 40.6 sum to 100, giving 25.
  const auto position = [&](bool yAxis) {
    const double scroll = yAxis ? sy : sx;
    const int32_t offset = yAxis ? drawOffsetY : drawOffsetX;
    if (!fourCorners) {
      return Trunc32((yAxis ? Shown(y, yFrom) : Shown(x, xFrom)) - scroll + offset);
    }
    double sum = 0.0;
    for (double c : cornersShown(yAxis)) sum = std::trunc(c + sum);
    return Trunc32(std::trunc(sum / 4) + offset - scroll);
  };
  // The value is -1 unless the picture is four-cornered. The map scroll is taken off here, but no
  // draw offset is added.
  const auto corner = [&](size_t i, bool yAxis) {
    if (!fourCorners) return -1;
    return Trunc32(cornersShown(yAxis)[i] - (yAxis ? sy : sx));
  };
  // The length comes out in the units of Movie_GetPosition: total frames × frame time / 1000,
  // computed in 64 bits. A frame time below 1 counts as 1. For example, 300 frames at 33367 give
  // 10010.
  const auto movieLength = [this]() {
    const int64_t frameTime = std::max(Movie_GetFrameTime(handle), 1);
    return int64_t{Movie_GetTotalFrames(handle)} * frameTime / 1000;
  };
  switch (code) {
    case 0:
    case 1:
      return position(code == 1);
    case 2:
      // Skins and shapes report their divisions scaled by zoom percent, so 200 at zoom 150 gives
      // 300. Image pictures report the unzoomed cell size.
      return isSkinOrShape ? Trunc32(divisionsX * zoomX / 100) : cellWidth;
    case 3:
      return isSkinOrShape ? Trunc32(divisionsY * zoomY / 100) : cellHeight;
    case 4:
      return pattern;
    case 5:
      return Shown(opacity, opacityFrom);
    case 6:
      return Shown(angle, angleFrom);
    // Reports the x zoom unless it is exactly 100, in which case the y zoom is reported. For
    // example, x 100 and y 150 give 150, while x 120 and y 150 give 120.
    case 7: {
      const double zx = Shown(zoomX, zoomXFrom);
      return Trunc32(zx == 100.0 ? Shown(zoomY, zoomYFrom) : zx);
    }
    case 8:
      return MouseOver() ? 1 : 0;
    case 9:
      // Reports 0 once erased, or while erasing with no move frames left.
      return erased || (erasing && moveFramesLeft <= 0) ? 0 : 1;
    case 10:
      // Typing counts as finished when the truncated shown count, plus ExtraBytes, minus one
      // frame's typing and plus one, reaches the text length. For example, 9.5 shown, speed 30 and
      // multiplier 1 give 9 - 1 + 1 = 9, which is below 10 bytes, so the result is 0.
      if (!isString) return -1;
      return std::trunc(text.ShownCount) + text.ExtraBytes -
                         g.FrameMultiplier * text.TypingSpeed / 30.0 + 1.0 >=
                     static_cast<double>(text.Text.size())
                 ? 1
                 : 0;
    case 11:
      return Trunc32(Shown(zoomX, zoomXFrom));
    case 12:
      return Trunc32(Shown(zoomY, zoomYFrom));
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
      // Codes 13 and 14 give corner 0's x and y, 15 and 16 give corner 1's, and so on through 20,
      // which gives corner 3's y.
      return corner(static_cast<size_t>(code - 13) / 2, (code - 13) % 2 == 1);
    case 21: {
      const int64_t total = movieLength();
      const int32_t p = Movie_GetPosition(handle);
      // Only a stopped movie of positive length qualifies. For example, a total of 10010 with the
      // position at 9990 reports 10010, capped at INT32_MAX.
      if (moviePlaying == 0 && total > 0 && total - p <= kEndTolerance) {
        return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
      }
      return p;
    }
    case 22:
      return static_cast<int32_t>(std::clamp<int64_t>(movieLength(), INT32_MIN, INT32_MAX));
    default:
      return -1;
  }
}

bool Game_Picture::MouseOver() {
  if (erased) return false;
  Draw(false);
  const Game_Globals& g = G();
  // The extra angle moves linearly from extraAngleFrom to extraAngle as its frames run down. For
  // example, going from 0 to 900 with 30 of 90 frames left gives 900 - 900 × 30 / 90 = 600.
  const int64_t e = extraAngle - (int64_t{extraAngle} - extraAngleFrom) * extraAngleFramesLeft /
                                     std::max(extraAngleFrames, 1);
  const double r =
      Shown(angle, angleFrom) * kAnglePi / 1800 + static_cast<double>(e) * kAnglePi / 1800;
  const Point m{static_cast<double>(g.GameInput.mouseX), static_cast<double>(g.GameInput.mouseY)};
  // drawnCorners holds x of corners 1, 3, 2, 4 and y of corners 1, 2, 3, 4.
  const Point tl{drawnCorners[0], drawnCorners[4]}, tr{drawnCorners[2], drawnCorners[5]};
  const Point bl{drawnCorners[1], drawnCorners[6]}, br{drawnCorners[3], drawnCorners[7]};
  // The polygon test applies only to data of version 230 or later, to pictures that are not skins
  // or shapes, and only when the picture is four-cornered or turned. Everything else falls through
  // to the box test below.
  if (g.BasicData.GameDataVersion() >= kPolygonTestVersion && !isSkinOrShape &&
      (fourCorners || r != 0.0)) {
    if (fourCorners) {
      // The quad is split along each of its two diagonals, so a quad that is not convex is still
      // covered by the pair of triangles that share its inner diagonal.
      const Point triangles[4][3] = {{tl, br, bl}, {tl, tr, br}, {tr, br, bl}, {bl, tl, tr}};
      for (const auto& triangle : triangles) {
        if (PolygonHolds(triangle, m)) return true;
      }
      return false;
    }
    // The box turns about its truncated centre. Corners are listed in order around the box, so
    // consecutive ones form edges.
    const double cx = std::trunc((drawnLeft + drawnRight) * 0.5);
    const double cy = std::trunc((drawnTop + drawnBottom) * 0.5);
    const double c = std::cos(r), s = std::sin(r);
    const auto turn = [&](double px, double py) {
      const double dx = px - cx, dy = py - cy;
      return Point{cx + c * dx - s * dy, cy + s * dx + c * dy};
    };
    const Point box[4] = {turn(drawnLeft, drawnTop), turn(drawnRight, drawnTop),
                          turn(drawnRight, drawnBottom), turn(drawnLeft, drawnBottom)};
    return PolygonHolds(box, m);
  }
  // A four-cornered picture is tested against the truncated bounding box of its corners.
  double left = drawnLeft, right = drawnRight, top = drawnTop, bottom = drawnBottom;
  if (fourCorners) {
    left = right = std::trunc(tl.x);
    top = bottom = std::trunc(tl.y);
    for (const Point& p : {tr, bl, br}) {
      left = std::min(left, std::trunc(p.x)), right = std::max(right, std::trunc(p.x));
      top = std::min(top, std::trunc(p.y)), bottom = std::max(bottom, std::trunc(p.y));
    }
  }
  // Using min and max lets a box whose left lies right of its right still test correctly. The
  // edges count as inside.
  return m.x >= std::min(left, right) && m.x <= std::max(left, right) &&
         m.y >= std::min(top, bottom) && m.y <= std::max(top, bottom);
}
