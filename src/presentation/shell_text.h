// Text for the shell's own screens (the error box): the default font, measuring and
// drawing one row. The font family of the platform fills this in; until it is installed
// the stand-in measures with fixed advances (8 pixels for a one-byte character, 16 for a
// longer one) and draws nothing, so layout decisions are already those of a real font of
// that size.
#pragma once

#include <cstdint>
#include <string_view>

class Game_ShellText {
 public:
  virtual ~Game_ShellText() = default;
  // The platform's default font: face name, size in pixels, type (2 anti-aliased) and
  // thickness.
  virtual void SetDefaultFont(std::string_view face, int size, int type, int thickness);
  // Only the size of the default font (the game's own size after a modal screen).
  virtual void SetDefaultFontSize(int size);
  // The width in pixels of `text` (UTF-8) in the default font.
  virtual int TextWidth(std::string_view text);
  // Draws `text` with its top left at (x, y) on the draw screen, colour 0xAARRGGBB.
  virtual void DrawText(int x, int y, std::string_view text, uint32_t colour);
};

// The installed text service; the stand-in until one is installed.
Game_ShellText& ShellText();

// Installs `text` (not owned; null restores the stand-in) and returns the previous one.
Game_ShellText* SetShellText(Game_ShellText* text);
