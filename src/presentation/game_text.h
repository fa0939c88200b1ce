// Game_Text: one piece of text as the screen shows it: the text (UTF-8 with text tokens), its
// origin, the pen that walks over it, the current font, colours and typing progress, and what
// the last measuring pass learnt about each line. Owners set SourceText and the origin, call
// Render(false, ...) when the text changes and Render(true, ...) every drawn frame, and
// advance ShownCount themselves.
//
// Units: device pixels are pixels of the drawn screen (logical size x ScreenScale); ScaleX2
// is twice ScreenScale (halved at text scale 200). Shown units count typing progress: one
// per byte, except the bytes counted in ExtraBytes (token bytes, the third and later bytes of
// a character).
//
// A text token is 0x01, a length byte L (the token's length without the 0x01), a code byte
// 1..41 and L - 2 argument bytes; numbers are base-64 digits + 14, most significant first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Game_Text {
 public:
  std::string Text;         // working copy walked by the renderer
  std::string SourceText;   // set by the owner
  std::string ShownSource;  // SourceText at the last Restart
  float OriginX = 0.0f, OriginY = 0.0f;
  int32_t PenX = 0, PenY = 0;
  int32_t Line = 0;
  int32_t ReadPos = 0;
  int32_t ColorIndex = 0;
  int32_t FontSize = 24;
  int32_t EdgeWidth = 0;
  double TypingSpeed = 240.0;
  double ShownCount = 0.0;  // 1000000 shows everything
  bool ShowAtOnce = false;
  std::vector<int32_t> LineWidths;     // logical pixels
  std::vector<int32_t> LineTops;       // logical pixels
  std::vector<int32_t> LineHeights;    // font-size units
  std::vector<int32_t> LineRawWidths;  // device pixels
  int32_t FontSlot = 0;
  bool KeyWait = false;
  bool AutoClose = false;
  int32_t WaitPos = 0;
  int32_t WaitCounter = 0;
  int32_t KeyWaitPos = 0;
  int32_t MaxRawWidth = 0;
  int32_t ExtraBytes = 0;
  int32_t ScaleX2 = 1;
  bool ColorListDirty = true;
  int32_t EdgeColorIndex = -1;
  int32_t ShadowColorIndex = -1;
  std::vector<uint32_t> Colors;
  int32_t KeepNearestFilter = 0;

  // Sets the platform's default font type (anti-aliased) and thickness, as every text expects.
  Game_Text();

  // Lays out (draw false) or draws (draw true) the text; angle in radians, zooms as factors.
  void Render(bool draw, double angle, double xZoom, double yZoom);
  // Starts the text over from SourceText.
  void Restart();
  // Measures the whole text; logical pixels.
  void Measure(int32_t& width, int32_t& height);
  // Stores the current line's metrics (measure passes); returns h.
  int32_t RecordLineMetrics(int32_t h);
  // The colour at `index` of Colors; black outside the list.
  uint32_t GetTextColor(int32_t index) const;
  // Rebuilds Colors from system-database type 12 (red, green, blue in items 0, 1, 2).
  void RebuildColors();
  // Whether the whole text has been typed out (ShownCount + ExtraBytes reach its end).
  bool FullyShown() const;
  // The owner's per-frame typing step: ShownCount grows unless paused at a key wait or a
  // timed wait (which counts down instead).
  void AdvanceTyping(int32_t frameMultiplier);
};
