/*
 * Keeps the panorama and fog layers in step with the layer settings held in Game_System and the
 * reload flags in Game_Screen, both reached through SettingsOf. Draw compares the system's layer
 * number with the one the layer last took and calls Setup when they differ, then Load when a
 * reload is requested, and draws the image wrapped around its offset, straight or stretched in
 * four pieces under zoom. Setup takes a database entry or a text layer's first line; Load parses
 * all four lines of a text layer. ParallaxAxisStep keeps offsets in eighths of a pixel.
 */
#include "map/parallax_layer.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "catalogue/catalogue.h"
#include "data/data_report.h"
#include "game_globals.h"
#include "interpreter/message_format.h"
#include "interpreter/text_escapes.h"
#include "platform/gfx.h"
#include "presentation/graphic_cache.h"

namespace {

constexpr int32_t kLayerType = 13;  // system-database type of the panorama and fog images
// Number -1 shows no layer; -2 takes the image and speeds from the layer text instead of a
// database entry.
constexpr int32_t kNoLayer = -1;
constexpr int32_t kTextLayer = -2;

// The settings of one layer in the system state and its reload request.
struct LayerSettings {
  // References into the shared system and screen state: writing through a LayerSettings changes
  // those fields themselves.
  int32_t& number;
  int32_t& speedX;
  int32_t& speedY;
  int32_t& parallax;
  std::string& text;
  bool& reload;
};

LayerSettings SettingsOf(Game_LayerKind kind) {
  Game_Globals& g = G();
  Game_System& s = g.GameSystem;
  if (kind == Game_LayerKind::Panorama) {
    return {s.panoramaNumber,   s.panoramaSpeedX,   s.panoramaSpeedY,
            s.panoramaParallax, s.panoramaFileName, g.GameScreen.reloadPanorama};
  }
  return {s.fogNumber,   s.fogSpeedX,   s.fogSpeedY,
          s.fogParallax, s.fogFileName, g.GameScreen.reloadFog};
}

// strtoll stops at the first non-digit, so empty or non-numeric text gives 0; "5000000000" clamps
// to INT32_MAX.
int32_t AtoiSaturated(const std::string& line) {
  const long long value = std::strtoll(line.c_str(), nullptr, 10);
  return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

// For a positive m the result is in 0..m-1: a = -3, m = 16 gives 13.
int64_t FloorModWide(int64_t a, int64_t m) {
  const int64_t r = a % m;
  return r < 0 ? r + m : r;
}

}  // namespace

Game_LayerText SplitLayerText(std::string text) {
  // Carriage returns are dropped so CRLF text splits the same as LF.
  std::erase(text, '\r');
  Game_LayerText out;
  size_t start = 0;
  // The lines are name, x speed, y speed and parallax; later lines are ignored. "sky\n4" sets name
  // and speedX and leaves the rest unset, while "sky\n" still reads an empty second line and sets
  // speedX to 0.
  for (int line = 0; line < 4 && start <= text.size(); ++line) {
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string part = text.substr(start, end - start);
    switch (line) {
      case 0:
        out.name = part;
        break;
      case 1:
        out.speedX = AtoiSaturated(part);
        break;
      case 2:
        out.speedY = AtoiSaturated(part);
        break;
      default:
        out.parallax = AtoiSaturated(part);
        break;
    }
    if (end < text.size()) out.severalLines = true;
    start = end + 1;
  }
  return out;
}

std::optional<std::pair<int, int>> ParallaxBlend(Game_LayerKind kind, int32_t fogBlendKind,
                                                 int32_t fogOpacity, int32_t softMode) {
  // A panorama under a soft mode other than 0 or 1 gets no blend, and Draw keeps the current mode.
  if (kind == Game_LayerKind::Panorama) {
    if (softMode == 0) return std::pair{0, 255};
    if (softMode == 1) return std::pair{1, 254};
    return std::nullopt;
  }
  // Fog alpha is the opacity capped at 255 minus the soft mode and raised to at least 0: opacity
  // 255 with soft mode 1 gives 254.
  const int64_t a = std::max<int64_t>(0, std::min<int64_t>(fogOpacity, int64_t{255} - softMode));
  const int mode = fogBlendKind <= 0 ? 1 : fogBlendKind == 1 ? 2 : fogBlendKind == 2 ? 3 : 4;
  return std::pair{mode, static_cast<int>(std::min<int64_t>(a, 255))};
}

int32_t ParallaxAxisStep(Game_LayerKind kind, int32_t& accumulator, int32_t speed, int32_t divisor,
                         int32_t scroll, int32_t shake, int32_t size, int32_t frameMultiplier) {
  // l is the image length in eighths of a pixel: size 100 gives 800.
  const int64_t l = int64_t{8} * std::max(size, 1);
  const int64_t m = std::max(frameMultiplier, 1);
  // The panorama's own speed counts per frame of 60 (a 30 fps game moves it twice as far);
  // the fog's is divided instead, so a fog of speed 1 stands still at 30 fps.
  const int64_t own = kind == Game_LayerKind::Panorama ? int64_t{speed} * m : speed / m;
  const int64_t a = int64_t{accumulator} + own + l;
  // Divisor 0 removes the map-scroll term; scroll 400 with divisor 2 gives -400.
  const int64_t p = divisor == 0 ? 0 : (int64_t{-2} * scroll) / divisor;
  const int64_t r = a + p + shake;
  // A floor remainder: after a set-up or transfer with the map scrolled far, r can lie many
  // image lengths below 0, and the offset must still be one inside the image.
  const int64_t offset = FloorModWide(r, l);
  // Whole image lengths change nothing drawn; keeping the accumulator within one keeps every
  // sum above far from overflowing.
  accumulator = static_cast<int32_t>(FloorModWide(a, l));
  return static_cast<int32_t>(offset);
}

void Game_ParallaxLayer::TakeLoadedGraphic(const std::string& name) {
  Game_Globals& g = G();
  // Width and height come from the cached image's handle 0.
  graphic = g.GraphicCache.SlotOf(name);
  int w = 0;
  int h = 0;
  Gfx_GetSize(g.GraphicCache.Handle(graphic, 0), &w, &h);
  width = w;
  height = h;
}

void Game_ParallaxLayer::Setup(Game_LayerKind kind) {
  Game_Globals& g = G();
  const LayerSettings s = SettingsOf(kind);
  // With graphic -1 the layer draws nothing until an image loads.
  drawX = drawY = ownScrollX = ownScrollY = 0;
  graphic = -1;
  width = height = 2;
  const int32_t current = s.number;
  // Recording the number keeps Draw from calling Setup again until the system number changes.
  if (current == kNoLayer) {
    s.text.clear();
    number = kNoLayer;
    return;
  }
  std::string name;
  if (current == kTextLayer) {
    // The name is the text's first line only: a text of several lines met here (written in
    // the frame of a transfer, or saved then) is parsed whole by the reload that follows.
    name = RestoreTextEscapes(SplitLayerText(s.text).name);
  } else {
    // Name in field 0, speeds in fields 1 and 2; parallax in field 3 only when the type has at
    // least four items.
    Game_Database& db = g.SystemDatabase;
    name = db.GetString(kLayerType, current, 0);
    s.speedX = db.GetNumber(kLayerType, current, 1);
    s.speedY = db.GetNumber(kLayerType, current, 2);
    if (db.GetItemCount(kLayerType) >= 4) s.parallax = db.GetNumber(kLayerType, current, 3);
  }
  if (!name.empty()) {
    if (!LoadGraphic(1, 1, 0, name)) {
      const char* key = kind == Game_LayerKind::Panorama
                            ? "遠景画像%d番に変更されましたが、画像がありません！"
                            : "フォグ画像%d番に変更されましたが、画像がありません！";
      // The number is still recorded, so the error is shown once rather than every frame.
      ReportErrorBox(true, FormatMessage(key, current), name, "");
      s.text.clear();
      number = current;
      return;
    }
    TakeLoadedGraphic(name);
    // A database layer's image name becomes the layer text.
    if (current != kTextLayer) s.text = name;
  }
  number = current;
  // Offsets are computed at once only when an image loaded.
  if (graphic != -1) Update(kind);
}

void Game_ParallaxLayer::Load(Game_LayerKind kind) {
  Game_Globals& g = G();
  const LayerSettings s = SettingsOf(kind);
  // Cleared before parsing, so a failed load is not retried on each Draw.
  s.reload = false;
  const Game_LayerText parts = SplitLayerText(s.text);
  if (parts.speedX) s.speedX = *parts.speedX;
  if (parts.speedY) s.speedY = *parts.speedY;
  if (parts.parallax) s.parallax = std::clamp(*parts.parallax, -kMaxTextParallax, kMaxTextParallax);
  const std::string name = RestoreTextEscapes(parts.name);
  // Collapsing the text to its name leaves the parsed speeds in the settings and gives the next
  // Setup a single-line text.
  if (parts.severalLines) s.text = name;
  if (name.empty()) {
    // Only the system number changes here; on the next Draw the two numbers differ and Setup
    // clears the layer.
    s.number = kNoLayer;
    return;
  }
  const bool panorama = kind == Game_LayerKind::Panorama;
  if (!LoadGraphic(1, 1, 0, name)) {
    ReportErrorBox(
        true,
        LookupMessageUtf8(panorama ? "遠景画像が変更されましたが、以下の画像はありません！"
                                   : "フォグ画像が変更されましたが、以下の画像はありません！"),
        name, "");
    // The layer number is kept, but Draw returns at once while graphic is -1.
    graphic = -1;
    return;
  }
  TakeLoadedGraphic(name);
  const int32_t w = width;
  const int32_t h = height;
  const int32_t scale = std::max(g.ScreenScale, 1);
  const int32_t needW = g.ScreenWidth / scale;
  const int32_t needH = g.ScreenHeight / scale;
  // An image smaller than one screen is only reported; the layer is still used.
  if (w < needW || h < needH) {
    const char* key = panorama ? "変更された遠景画像が、１画面以上のサイズになっていません！ > "
                                 "横%d 縦%d (必須 %dx%d以上)"
                               : "変更されたフォグ画像が、１画面以上のサイズになっていません！ > "
                                 "横%d 縦%d (必須 %dx%d以上)";
    ReportErrorBox(
        true, FormatMessage(key, w, h, needW, needH), name,
        LookupMessageUtf8(
            "このままでは正常に表示されません、画像のサイズを１画面分に増やしてください"));
  }
  drawX = drawY = ownScrollX = ownScrollY = 0;
  // Setting both numbers alike keeps Draw from running Setup over the freshly loaded text.
  s.number = kTextLayer;
  number = kTextLayer;
}

void Game_ParallaxLayer::Update(Game_LayerKind kind) {
  const Game_Globals& g = G();
  const LayerSettings s = SettingsOf(kind);
  if (s.number == kNoLayer || graphic == -1) return;
  const Game_Map& map = g.GameMap;
  drawX = ParallaxAxisStep(kind, ownScrollX, s.speedX, s.parallax, map.scrollX, map.shakeOffsetX,
                           width, g.FrameMultiplier);
  drawY = ParallaxAxisStep(kind, ownScrollY, s.speedY, s.parallax, map.scrollY, map.shakeOffsetY,
                           height, g.FrameMultiplier);
}

void Game_ParallaxLayer::Draw(Game_LayerKind kind) {
  Game_Globals& g = G();
  const LayerSettings s = SettingsOf(kind);
  // Setup runs before Load, so a reload requested together with a number change ends with the full
  // text parsed.
  if (number != s.number) Setup(kind);
  if (s.reload) Load(kind);
  if (s.number == kNoLayer || graphic == -1) return;
  const int32_t image = g.GraphicCache.Handle(graphic, 0);
  if (image == -1 || width <= 0 || height <= 0) return;

  const Game_System& system = g.GameSystem;
  if (const auto blend =
          ParallaxBlend(kind, system.fogBlendKind, system.fogOpacity, g.SoftModeFlag)) {
    Gfx_SetBlendMode(blend->first, blend->second);
  }
  const int transparent = kind == Game_LayerKind::Fog ? 1 : 0;
  const Game_Map& map = g.GameMap;
  const int32_t scale = std::max(g.ScreenScale, 1);
  const int32_t w = width;
  const int32_t h = height;
  // Drawn unscaled when zoom percent times screen scale is exactly 100, for example zoom 50 at
  // scale 2; the offset in whole pixels splits the image into four rectangles so it wraps, and
  // drawX 83 gives dx 10.
  if (int64_t{map.zoomPercent} * scale == 100) {
    const int32_t dx = std::clamp(drawX / 8, 0, w - 1);
    const int32_t dy = std::clamp(drawY / 8, 0, h - 1);
    Gfx_DrawRect(dx, dy, 0, 0, w - dx, h - dy, image, transparent);
    Gfx_DrawRect(0, 0, w - dx, h - dy, dx, dy, image, transparent);
    Gfx_DrawRect(0, dy, w - dx, 0, dx, h - dy, image, transparent);
    Gfx_DrawRect(dx, 0, 0, h - dy, w - dx, dy, image, transparent);
    return;
  }
  // Zoomed: a sub-pixel offset of half a pixel or more shows the next whole pixel.
  if (drawX >= 4 && drawX <= 7) drawX = 8;
  if (drawY >= 4 && drawY <= 7) drawY = 8;
  const int32_t dx = std::clamp(drawX / 8, 0, w - 1);
  const int32_t dy = std::clamp(drawY / 8, 0, h - 1);
  const int64_t z = int64_t{map.zoomPercent} - 100;
  const int64_t cx = map.zoomCenterX;
  const int64_t cy = map.zoomCenterY;
  // Three screen coordinates per axis, the image's start, the split and its end, each moved by the
  // zoom around the centre c; the split also adds the sub-pixel offset.
  const auto edges = [&](int64_t c, int64_t d, int64_t eighths, int64_t size, int64_t e[3]) {
    e[0] = -(z * c * scale) / 100;
    e[1] = ((d - c) * z * scale) / 100 + (eighths * scale) / 8;
    e[2] = ((size - c) * z * scale) / 100 + size * scale;
  };
  int64_t x[3];
  int64_t y[3];
  edges(cx, dx, drawX, w, x);
  edges(cy, dy, drawY, h, y);
  const auto clamp32 = [](int64_t v) {
    // Each coordinate is held within half the int range.
    return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2));
  };
  // Sub-images cut at (w - dx, h - dy); corners[i] gives the screen rectangle of pieces[i].
  const int32_t pieces[4] = {
      Gfx_CreateSubGraph(0, 0, w - dx, h - dy, image),
      Gfx_CreateSubGraph(w - dx, h - dy, dx, dy, image),
      Gfx_CreateSubGraph(w - dx, 0, dx, h - dy, image),
      Gfx_CreateSubGraph(0, h - dy, w - dx, dy, image),
  };
  const int corners[4][4] = {
      {clamp32(x[1]), clamp32(y[1]), clamp32(x[2]), clamp32(y[2])},
      {clamp32(x[0]), clamp32(y[0]), clamp32(x[1]), clamp32(y[1])},
      {clamp32(x[0]), clamp32(y[1]), clamp32(x[1]), clamp32(y[2])},
      {clamp32(x[1]), clamp32(y[0]), clamp32(x[2]), clamp32(y[1])},
  };
  for (int i = 0; i < 4; ++i) {
    // A sub-image that could not be made is skipped.
    if (pieces[i] == -1) continue;
    Gfx_DrawStretched(corners[i][0], corners[i][1], corners[i][2], corners[i][3], pieces[i],
                      transparent);
    // Each sub-image is deleted right after drawing, so none outlives the frame.
    Gfx_DeleteGraph(pieces[i]);
  }
}
