// Colour filters on pictures: a filtered picture draws from a work screen of its own, a
// copy of its image that the filters change in place, since the image itself is shared
// with other pictures through the picture-image tables.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/gfx.h"
#include "platform/sys.h"
#include "presentation/game_picture.h"

namespace {

enum FilterKind : int32_t {
  kHsbRelative = 0,
  kHsbAbsolute = 1,
  kBlur = 2,
  kInvert = 3,
  kLevels = 5
};

// Element i of a filter entry; a save may hold entries of any length, and what is missing
// reads as 0.
int64_t Element(const std::vector<int32_t>& e, size_t i) {
  return i < e.size() ? e[i] : 0;
}

int Clamp32(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

int Level(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, 0, 255));
}

// Gives the picture a work screen unless it has one: a copy of its image, divided into cells
// as the image is, that stands in for the image while filters change it.
void CreateWorkScreen(Game_Picture& p) {
  if (p.workScreen != -1) return;
  const int32_t dx = p.isSkinOrShape ? 3 : p.divisionsX;
  const int32_t dy = p.isSkinOrShape ? 3 : p.divisionsY;
  // Our drawing is the same in either drawing mode, so the copy is always drawn from the
  // image: the picture never deletes cells it shares with the image tables or with other
  // pictures.
  const int32_t target = Gfx_GetDrawScreen();
  p.workScreen = Gfx_MakeScreen(p.imageWidth, p.imageHeight, 1);
  int mode = 0, param = 0;
  Gfx_GetBlendMode(&mode, &param);
  Gfx_SetDrawScreen(p.workScreen);
  Gfx_SetBlendMode(0, 255);
  Gfx_SetBright(255, 255, 255);
  Gfx_Draw(0, 0, p.handle, 1);
  Gfx_SetDrawScreen(target);
  Gfx_SetBlendMode(mode, param);
  p.baseHandle = p.handle;
  p.baseCellHandles = p.cellHandles;
  p.handle = p.workScreen;
  p.cellHandles.clear();
  if (p.cutOn) {
    p.cellHandles.push_back(Gfx_CreateSubGraph(0, 0, p.imageWidth, p.imageHeight, p.handle));
    return;
  }
  for (int32_t row = 0; row < dy; ++row) {
    for (int32_t column = 0; column < dx; ++column) {
      p.cellHandles.push_back(Gfx_CreateSubGraph(column * p.cellWidth, row * p.cellHeight,
                                                 p.cellWidth, p.cellHeight, p.handle));
    }
  }
}

}  // namespace

void Game_Picture::ApplyColorFilter(const std::vector<int32_t>& e) {
  if (shapeKind >= 0 || isString) return;
  CreateWorkScreen(*this);
  const int32_t g = handle;
  const int64_t p1 = Element(e, 1), p2 = Element(e, 2), p3 = Element(e, 3);
  switch (Element(e, 0)) {
    case kHsbRelative:
      // C remainders keep the sign: -200 stays -200, 270 becomes -90.
      Gfx_ApplyFilter(g, kGfxFilterHsb, 0, Clamp32(((p1 % 360) + 180) % 360 - 180), Clamp32(p2),
                      Clamp32(p3));
      return;
    case kHsbAbsolute:
      Gfx_ApplyFilter(g, kGfxFilterHsb, 1, Clamp32(p1), Clamp32(p2), Clamp32(p3));
      return;
    case kBlur: {
      const int width = p1 <= 7 ? 8 : p1 <= 11 ? 16 : 32;
      const int64_t strength = std::clamp<int64_t>(p1, 0, 16) * (p1 + 1) * 10;
      Gfx_ApplyFilter(g, kGfxFilterGauss, width, Clamp32(strength));
      return;
    }
    case kInvert:
      Gfx_ApplyFilter(g, kGfxFilterInvert);
      return;
    case kLevels:
      Gfx_ApplyFilter(g, kGfxFilterLevels, Level(p1), Level(p2), 100, Level(p3),
                      Level(Element(e, 4)));
      return;
    default:
      return;  // no other kind filters
  }
}
