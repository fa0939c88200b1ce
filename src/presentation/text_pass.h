// The state of one render pass of a Game_Text, shared by the walk and the token handlers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class Game_Text;

struct Game_TextPass {
  bool draw = false;
  double angle = 0.0;
  double xs = 1.0, ys = 1.0;
  int32_t version = 0;
  int32_t Align = 0;
  int32_t LetterSpacing = 0;
  bool LineSpacingSet = false;
  int32_t LineSpacing = 0;
  int32_t LeftMargin = 0;
  int32_t ShadowOffset = 0;
  int32_t AntiAliasVariant = 1;
  int32_t IconScale = 100;
  bool Instant = false;
  int32_t Narrowing = 0;
  int32_t LineTracker = 0;
  int32_t GlyphCount = 0;
  int32_t BaseScale = 2;
  bool stop = false;  // the walk ends for this pass
};

// Acts on the token whose 0x01 stands at `start` (ReadPos already past its code byte).
// Returns true when the token is to be drawn as a character text (`asText` of `asBytes`
// bytes for the advance).
bool ApplyTextToken(Game_Text& text, Game_TextPass& pass, int32_t start, int32_t length,
                    int32_t code, std::string_view& asText, int32_t& asBytes);

// The glyph step: lays out (and in draw mode draws) the character text `c` of `bytes` bytes.
void TextGlyph(Game_Text& text, Game_TextPass& pass, std::string_view c, int32_t bytes);

// Draws `c` at the pen (moved by `penX`, `penY` device pixels before scaling) with an
// alignment offset, a baseline drop and a shift added after scaling and rotation; returns
// the drawing call's result (0, or -1).
int TextDrawAt(const Game_Text& text, const Game_TextPass& pass, std::string_view c, int32_t handle,
               int32_t align, int32_t drop, uint32_t colour, uint32_t edgeColour, int32_t penX,
               int32_t penY, int32_t shift);

// The alignment offset of the current line.
int32_t TextAlignOffset(const Game_Text& text, const Game_TextPass& pass);

// Reports a problem once until the font cache is cleared.
void ReportTextProblemOnce(std::string_view key, std::string line1, std::string line2,
                           std::string line3);
