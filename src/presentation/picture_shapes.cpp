// The layouts of pictures drawn without an image cell: shapes (boxes, lines, ovals,
// triangles, gradients), nine-cell window skins and string pictures. Game_Picture::Draw has
// worked out the box, zoom, angle and shift; the colour and opacity come from the draw state
// it has set, which is why shapes are drawn in white.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "game_globals.h"
#include "platform/gfx.h"
#include "presentation/game_picture.h"
#include "presentation/picture_internal.h"

namespace {

enum ShapeKind : int32_t {
  kSkin = -1,
  kBox = 0,
  kLine = 1,
  kOval = 2,
  kTriangle = 3,
  kGradientX = 4,
  kGradientY = 5
};
enum TriangleTip : int32_t { kDown = 1, kLeft = 2, kRight = 3, kUp = 4 };
constexpr size_t kSkinCells = 9;
// Coordinates handed to the platform stay well inside int; a shape far beyond them is off
// every screen anyway.
constexpr int64_t kCoordinateLimit = int64_t{1} << 30;

int Coord(int64_t v) {
  return static_cast<int>(std::clamp(v, -kCoordinateLimit, kCoordinateLimit));
}

int64_t FloorDiv(int64_t a, int64_t b) {
  return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

// Colour A (first three digits) or B (last three) of a gradient: each digit x 29, capped.
std::array<int64_t, 3> GradientColour(int32_t digits, bool second) {
  std::array<int64_t, 3> c{};
  const int32_t half = second ? digits % 1000 : digits / 1000 % 1000;
  c[0] = std::min(half / 100 % 10 * 29, 255);
  c[1] = std::min(half / 10 % 10 * 29, 255);
  c[2] = std::min(half % 10 * 29, 255);
  return c;
}

// A gradient of n one-step strips starting at `from` and running forward `step` pixels each
// along one axis, then a closing box of colour B to `to`. Only strips that reach into the
// draw target (0 .. extent) are drawn, and runs of one colour as one box, so a shape of any
// width costs at most one box per target pixel.
template <typename DrawStrip>
void Gradient(int64_t from, int64_t to, int64_t step, int64_t extent, int32_t digits,
              DrawStrip draw) {
  const std::array<int64_t, 3> a = GradientColour(digits, false);
  const std::array<int64_t, 3> b = GradientColour(digits, true);
  const int64_t n = std::abs(to - from) / step;
  const auto colour = [&](int64_t i) {
    return Gfx_MakeColor(static_cast<int>(a[0] - i * (a[0] - b[0]) / n),
                         static_cast<int>(a[1] - i * (a[1] - b[1]) / n),
                         static_cast<int>(a[2] - i * (a[2] - b[2]) / n));
  };
  const int64_t first = std::max<int64_t>(0, FloorDiv(-from, step));
  const int64_t last = std::min<int64_t>(n, FloorDiv(extent - from + step - 1, step));  // excl.
  int64_t runStart = first;
  for (int64_t i = first; i < last; ++i) {
    const uint32_t c = colour(i);
    if (i + 1 < last && colour(i + 1) == c) continue;
    draw(from + runStart * step, from + (i + 1) * step, c);
    runStart = i + 1;
  }
  draw(from + n * step, to,
       Gfx_MakeColor(static_cast<int>(b[0]), static_cast<int>(b[1]), static_cast<int>(b[2])));
}

void DrawShape(const Game_Picture& p, int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t s) {
  const uint32_t white = Gfx_MakeColor(255, 255, 255);
  const int fill = p.shapeFilled;
  const int64_t mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
  switch (p.shapeKind) {
    case kBox:
      Gfx_DrawBox(Coord(x1), Coord(y1), Coord(x2), Coord(y2), white, fill);
      return;
    case kLine:
      Gfx_DrawLine(Coord(x1), Coord(y1), Coord(x2), Coord(y2), white, fill);
      return;
    case kOval:
      Gfx_DrawOval(Coord(mx), Coord(my), Coord(std::abs(x2 - x1) / 2), Coord(std::abs(y2 - y1) / 2),
                   white, fill, 1);
      return;
    case kTriangle:
      switch (p.shapeParam) {
        case kDown:
          Gfx_DrawTriangle(Coord(x1), Coord(y1), Coord(x2), Coord(y1), Coord(mx), Coord(y2), white,
                           fill);
          return;
        case kLeft:
          Gfx_DrawTriangle(Coord(x2), Coord(y1), Coord(x2), Coord(y2), Coord(x1), Coord(my), white,
                           fill);
          return;
        case kRight:
          Gfx_DrawTriangle(Coord(x1), Coord(y1), Coord(x1), Coord(y2), Coord(x2), Coord(my), white,
                           fill);
          return;
        case kUp:
          Gfx_DrawTriangle(Coord(x1), Coord(y2), Coord(x2), Coord(y2), Coord(mx), Coord(y1), white,
                           fill);
          return;
        default:
          return;
      }
    case kGradientX:
    case kGradientY: {
      int w = 0, h = 0;
      Gfx_GetSize(Gfx_GetDrawScreen(), &w, &h);
      if (p.shapeKind == kGradientX) {
        Gradient(x1, x2, s, w, p.shapeParam, [&](int64_t a, int64_t b, uint32_t c) {
          Gfx_DrawBox(Coord(a), Coord(y1), Coord(b), Coord(y2), c, 1);
        });
      } else {
        Gradient(y1, y2, s, h, p.shapeParam, [&](int64_t a, int64_t b, uint32_t c) {
          Gfx_DrawBox(Coord(x1), Coord(a), Coord(x2), Coord(b), c, 1);
        });
      }
      return;
    }
    default:
      return;  // no other kind draws anything
  }
}

// The nine cells spread over the box (logical pixels l, t, r, b): corners at their own size,
// edges and centre stretched, or tiled with `option200`.
void DrawSkin(const Game_Picture& p, double l, double t, double r, double b, double s,
              double radians) {
  const int64_t w = p.cellWidth, h = p.cellHeight;
  // A skin image too small to cut into nine cells has fewer of them; a cell of size 0 would
  // make the tile offsets a modulo by zero.
  if (p.cellHandles.size() < kSkinCells || w < 1 || h < 1) return;
  const auto cell = [&](size_t i) { return p.cellHandles[i]; };
  const double W = static_cast<double>(w), H = static_cast<double>(h);
  const auto stretched = [&](size_t i, double x1, double y1, double x2, double y2) {
    Gfx_DrawStretchedF(x1 * s, y1 * s, x2 * s, y2 * s, cell(i), 1);
  };
  stretched(0, l, t, l + W, t + H);
  stretched(2, r - W, t, r, t + H);
  stretched(6, l, b - H, l + W, b);
  stretched(8, r - W, b - H, r, b);
  // Offsets that centre the tile pattern on the span; C remainder, halving toward zero.
  const auto offset = [](double span, int64_t size) {
    return static_cast<double>(static_cast<int64_t>(std::clamp(span, -1e15, 1e15)) % (2 * size) /
                               2);
  };
  const double ox = offset(r - W - l, w), oy = offset(b - H - t, h);
  struct Part {
    size_t cell;
    double x1, y1, x2, y2, ox, oy, angle;
  };
  const Part parts[] = {
      {3, l, t + H, l + W, b - H, 0, oy, 0}, {5, r - W, t + H, r, b - H, 0, oy, 0},
      {1, l + W, t, r - W, t + H, ox, 0, 0}, {4, l + W, t + H, r - W, b - H, ox, oy, radians},
      {7, l + W, b - H, r - W, b, ox, 0, 0},
  };
  for (const Part& part : parts) {
    if (p.option200) {
      Gfx_DrawTiled(part.x1 * s, part.y1 * s, part.x2 * s, part.y2 * s, part.ox, part.oy, s,
                    part.angle, cell(part.cell), 1);
    } else {
      stretched(part.cell, part.x1, part.y1, part.x2, part.y2);
    }
  }
}

}  // namespace

void DrawShapeOrSkinPass(const Game_Picture& p, const Game_PictureFrame& frame) {
  const int64_t s = std::max(frame.scale, 1);
  if (p.shapeKind == kSkin) {
    DrawSkin(p, frame.left, frame.top, frame.right, frame.bottom, static_cast<double>(s),
             frame.radians);
    return;
  }
  const auto scaled = [s](double v) {
    return static_cast<int64_t>(std::clamp(v, -1e15, 1e15)) * s;
  };
  DrawShape(p, scaled(frame.left), scaled(frame.top), scaled(frame.right), scaled(frame.bottom), s);
}

void DrawStringPicturePass(Game_Picture& p, const Game_PictureFrame& frame) {
  Game_Globals& g = G();
  const double s = frame.scale;
  const double w = p.cellWidth * frame.zoomX / 100;
  const double h = p.cellHeight * frame.zoomY / 100;
  const double cx = frame.boxLeft + w / 2, cy = frame.boxTop + h / 2;
  const double c = std::cos(frame.radians), sn = std::sin(frame.radians);
  double ox = (cx - (w / 2 * c - h / 2 * sn)) * s;
  double oy = (cy - (w / 2 * sn + h / 2 * c)) * s;
  if (p.followsMap) {
    p.drawOffsetX = p.drawOffsetY = 0;
    ox -= static_cast<double>(int64_t{g.GameMap.scrollX} * frame.scale / 4);
    oy -= static_cast<double>(int64_t{g.GameMap.scrollY} * frame.scale / 4);
    const int32_t mw = g.GameMap.GetWidth() * g.TileSize;
    const int32_t mh = g.GameMap.GetHeight() * g.TileSize;
    if (g.GameMap.loopHorizontal) {
      const double dx = LoopShift(ox / s, mw, g.ScreenWidth, false);
      ox += dx * s;
      p.drawOffsetX += static_cast<int32_t>(dx);
    }
    if (g.GameMap.loopVertical) {
      const double dy = LoopShift(oy / s, mh, g.ScreenHeight, false);
      oy += dy * s;
      p.drawOffsetY += static_cast<int32_t>(dy);
    }
  }
  const double rate = frame.rate;
  ox += (ox - frame.centreX * s) * (rate - 100) / 100 + frame.shiftX * s;
  oy += (oy - frame.centreY * s) * (rate - 100) / 100 + frame.shiftY * s;
  p.text.OriginX = static_cast<float>(ox);
  p.text.OriginY = static_cast<float>(oy);
  p.text.Render(true, frame.radians, frame.zoomX * rate / 10000, frame.zoomY * rate / 10000);
}
