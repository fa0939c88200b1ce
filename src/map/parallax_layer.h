// Game_ParallaxLayer: a screen-filling image repeated edge to edge (a torus), moving by a
// speed of its own and, at a parallax rate, with the map's scroll. The scene owns two: the
// panorama, drawn behind the tiles, and the fog, blended over them after the top tile pass.
//
// What a layer shows is chosen in GameSystem: a layer number (-1 none, -2 the image named by
// the layer's text, 0 or more an entry of system-database type 13: item 0 the image, items
// 1 and 2 the speeds, item 3 the parallax divisor), the speeds, the divisor, for the fog also
// a blend kind and an opacity, and the text. A layer follows its settings lazily: a changed
// number is set up at the next draw, a changed text is loaded at the next draw after its
// reload request (GameScreen.reloadPanorama / reloadFog).
//
// Units: speeds and offsets are eighths of a pixel; the map's scroll is in quarter pixels.
// The layer owns nothing: its image is a slot of the loaded-graphics table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

// Set-up, load, movement and drawing of the panorama and of the fog.
enum class Game_LayerKind { Panorama, Fog };

class Game_ParallaxLayer {
 public:
  // Set-up from the current layer number (GameSystem.panoramaNumber / fogNumber).
  void SetupPanorama() { Setup(Game_LayerKind::Panorama); }
  void SetupFog() { Setup(Game_LayerKind::Fog); }
  // Load from the layer's text (a name, or lines: name, speed x, speed y, divisor).
  void LoadPanoramaImage() { Load(Game_LayerKind::Panorama); }
  void LoadFogImage() { Load(Game_LayerKind::Fog); }
  // One frame of movement; nothing without an image or with layer number -1.
  void UpdatePanorama() { Update(Game_LayerKind::Panorama); }
  void UpdateFog() { Update(Game_LayerKind::Fog); }
  // Takes up a changed number or a reload request, then draws the layer over the screen.
  void DrawPanorama() { Draw(Game_LayerKind::Panorama); }
  void DrawFog() { Draw(Game_LayerKind::Fog); }

  void Setup(Game_LayerKind kind);
  void Load(Game_LayerKind kind);
  void Update(Game_LayerKind kind);
  void Draw(Game_LayerKind kind);
  // Takes the slot and size of the graphic just loaded under `name`.
  void TakeLoadedGraphic(const std::string& name);

  int32_t number = -1;   // the layer number this object was last set up for
  int32_t graphic = -1;  // loaded-graphics slot, -1 no image
  int32_t width = 0;     // image size in pixels
  int32_t height = 0;
  int32_t drawX = 0;       // where the image's top-left corner falls on the screen, eighths of a
  int32_t drawY = 0;       // pixel: 0 .. 8 x size - 1
  int32_t ownScrollX = 0;  // accumulated own movement, eighths of a pixel, kept within one
  int32_t ownScrollY = 0;  // image length (0 .. 8 x size - 1)
};

// A layer's text split into its lines (carriage returns removed): the name, then up to three
// numbers read as the C library's atoi reads them (saturated to int32); a number whose line
// is missing is empty.
struct Game_LayerText {
  std::string name;
  std::optional<int32_t> speedX, speedY, parallax;
  bool severalLines = false;
};
Game_LayerText SplitLayerText(std::string text);

// The parallax divisor given by a text is kept within -999..999.
inline constexpr int32_t kMaxTextParallax = 999;

// The blend mode and parameter of a layer's draw: the panorama (1, 254) in software mode
// (SoftModeFlag 1), (0, 255) with 0, the mode unchanged (nullopt) otherwise; the fog by its
// blend kind (<= 0 alpha, 1 add, 2 subtract, >= 3 multiply) at its opacity, kept within
// 0..255 - softMode.
std::optional<std::pair<int, int>> ParallaxBlend(Game_LayerKind kind, int32_t fogBlendKind,
                                                 int32_t fogOpacity, int32_t softMode);

// One axis of the movement: `accumulator` (eighths) advances by the own speed, the map's
// scroll `scroll` (quarter pixels) divided by `divisor` and the shake are added, and the
// draw offset (0 .. 8 x size - 1) is returned; the accumulator is kept within one image
// length. 64-bit throughout, so no speed or scroll from data can overflow it.
int32_t ParallaxAxisStep(Game_LayerKind kind, int32_t& accumulator, int32_t speed, int32_t divisor,
                         int32_t scroll, int32_t shake, int32_t size, int32_t frameMultiplier);
