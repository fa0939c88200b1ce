// The walk of Game_Text::Render: characters, line breaks, glyphs and the typing stop. Every
// call starts again at byte 0; tokens are acted on in text_tokens.cpp.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "catalogue/catalogue.h"
#include "data/data_report.h"
#include "game_globals.h"
#include "platform/chars.h"
#include "platform/font.h"
#include "presentation/font_cache.h"
#include "presentation/game_text.h"
#include "presentation/text_pass.h"

namespace {

// An index past the table reads as 0, so a short setting table leaves the spacing and narrowing
// terms at zero.
int8_t TextSettingByte(size_t index) {
  const auto& bytes = G().BasicData.settingBytes;
  return index < bytes.size() ? bytes[index] : 0;
}

// Moves the pen to the left margin and down by the line's tracked height, then adds line spacing
// only when the line being left has a stored height; the layout pass also stores the new line's
// height for the draw pass to read.
void LineBreak(Game_Text& text, Game_TextPass& pass) {
  text.PenX = pass.LeftMargin;
  // Up to version 202 the pen moves down only once a glyph has been placed in this pass; later
  // versions use the font size when nothing raised the tracker.
  if (pass.version > 202 || pass.GlyphCount > 0) {
    if (pass.LineTracker == 0 && pass.version > 202) pass.LineTracker = text.FontSize;
    text.PenY += text.ScaleX2 * pass.LineTracker / 2;
  }
  // For example byte 11 = 8, byte 0 = 16 and ScaleX2 = 2 give a default spacing of 8 * 16 / 32 * 2
  // / 2 = 4; a line-spacing token replaces byte 11 with its own value.
  const int32_t f = std::min<int32_t>(TextSettingByte(0), 32);
  const int32_t b = TextSettingByte(11);
  const int32_t spacing = pass.LineSpacingSet ? text.ScaleX2 * pass.LineSpacing / 2 * f / 32
                                              : b * f / 32 * text.ScaleX2 / 2;
  const auto line = static_cast<size_t>(std::max(text.Line, 0));
  if (line < text.LineHeights.size() && text.LineHeights[line] != 0) text.PenY += spacing;
  text.Line += 1;
  pass.LineTracker = text.FontSize;
  if (!pass.draw) {
    const auto next = static_cast<size_t>(text.Line);
    if (text.LineHeights.size() <= next) text.LineHeights.resize(next + 1, 0);
    text.LineHeights[next] = text.ScaleX2 * text.FontSize / 2;
  }
}

// A pen position in screen pixels; one far off every screen (a text picture placed or zoomed
// anywhere a save or a variable can put it) stops within the int range.
int ScreenPixel(double v) {
  return std::isnan(v) ? 0 : static_cast<int>(std::clamp(v, -1073741824.0, 1073741823.0));
}

}  // namespace

// A key already in FailedFonts fails to insert and returns before the box; the 0x01 prefix marks
// these keys within that set.
void ReportTextProblemOnce(std::string_view key, std::string line1, std::string line2,
                           std::string line3) {
  std::string marked(1, '\x01');
  marked += key;
  if (!G().FontCache.FailedFonts.insert(std::move(marked)).second) return;
  ReportErrorBox(true, std::move(line1), std::move(line2), std::move(line3));
}

// Align times half the gap to the widest line: MaxRawWidth 200, a line of 120, Align 1 and xs 1
// give 40, centring it; Align 2 shifts by the whole gap.
int32_t TextAlignOffset(const Game_Text& text, const Game_TextPass& pass) {
  const auto line = static_cast<size_t>(std::max(text.Line, 0));
  const int32_t raw = line < text.LineRawWidths.size() ? text.LineRawWidths[line] : 0;
  return ScreenPixel((text.MaxRawWidth - raw) * pass.Align * pass.xs * 0.5);
}

int TextDrawAt(const Game_Text& text, const Game_TextPass& pass, std::string_view c, int32_t handle,
               int32_t align, int32_t drop, uint32_t colour, uint32_t edgeColour, int32_t penX,
               int32_t penY, int32_t shift) {
  // A rotated draw turns the point (align + pen x, drop + pen y) about the origin; an unzoomed one
  // uses whole pixels; a zoomed one passes fractions. The shift is added last on every path, so a
  // shadow is offset by the same pixels at any zoom or angle.
  if (pass.angle != 0.0) {
    const double X = align + penX * pass.xs;
    const double Y = (drop + penY) * pass.ys;
    const int x = ScreenPixel(text.OriginX + X * std::cos(pass.angle) - Y * std::sin(pass.angle));
    const int y = ScreenPixel(text.OriginY + X * std::sin(pass.angle) + Y * std::cos(pass.angle));
    return Font_DrawRotated(x + shift, y + shift, pass.xs, pass.ys, 0.0, 0.0, pass.angle, colour,
                            handle, edgeColour, 0, c);
  }
  if (pass.xs == 1.0 && pass.ys == 1.0) {
    const int x = ScreenPixel(align + text.OriginX + penX);
    const int y = ScreenPixel(penY + text.OriginY + drop);
    return Font_DrawTextWith(x + shift, y + shift, c, colour, handle, edgeColour, 0);
  }
  const double x = align + text.OriginX + penX * pass.xs;
  const double y = (drop + penY) * pass.ys + text.OriginY;
  return Font_DrawScaledF(x + shift, y + shift, pass.xs, pass.ys, c, colour, handle, edgeColour, 0);
}

void TextGlyph(Game_Text& text, Game_TextPass& pass, std::string_view c, int32_t bytes) {
  Game_Globals& g = G();
  // h is the taller of the font and the line so far; the glyph drops by their difference so
  // smaller text shares the baseline.
  const int32_t h = std::max(text.FontSize, pass.LineTracker);
  const int32_t handle =
      g.FontCache.GetFontHandle(text.FontSlot, text.ScaleX2 * text.FontSize / 2, GetFontThickness(),
                                text.EdgeWidth, pass.AntiAliasVariant);
  pass.GlyphCount += 1;
  if (pass.draw) {
    const int32_t align = TextAlignOffset(text, pass);
    bool visible = true;
    // Only unrotated glyphs are culled: past the bottom or right edge (rounded down to a multiple
    // of the screen scale) or more than two tiles beyond the top or left; a culled glyph still
    // advances the pen.
    if (pass.angle == 0.0) {
      const int32_t scale = std::max(1, g.ScreenScale);
      const double fx = align + text.OriginX + ScreenPixel(text.PenX * pass.xs);
      const double fy = ScreenPixel((text.PenY - text.FontSize + h) * pass.ys) + text.OriginY;
      const int64_t margin = 2 * g.TileSize;
      visible = fy < g.ScreenHeight / scale * scale &&
                fy > -(ScreenPixel(text.FontSize * pass.ys) + margin) * scale &&
                fx > -(ScreenPixel(text.FontSize * pass.xs) + margin) * scale &&
                fx < g.ScreenWidth / scale * scale;
    }
    if (visible) {
      // Outside soft mode a glyph needs the texture cache and a valid handle; otherwise it is
      // reported once per handle and returns before the pen or LineTracker move.
      if (g.SoftModeFlag == 0 && (Font_UsesTextureCache() == 0 || Font_IsValid(handle) == 0)) {
        char line[512];
        std::snprintf(line, sizeof line,
                      LookupMessageUtf8("次の文字がキャッシュできませんでした。サイズを小さくしてく"
                                        "ださい =>　文字「%s」 フォントサイズ %d"),
                      std::string(c).c_str(), text.FontSize);
        ReportTextProblemOnce("cache:" + std::to_string(handle), line, "", "");
        return;
      }
      const int32_t drop = (h - text.FontSize) * pass.BaseScale / 2;
      if (pass.ShadowOffset > 0) {
        const uint32_t shadow = text.GetTextColor(text.ShadowColorIndex);
        TextDrawAt(text, pass, c, handle, align, drop, shadow, shadow, text.PenX, text.PenY,
                   pass.ShadowOffset);
      }
      if (TextDrawAt(text, pass, c, handle, align, drop, text.GetTextColor(text.ColorIndex),
                     text.GetTextColor(text.EdgeColorIndex), text.PenX, text.PenY, 0) == -1) {
        ReportTextProblemOnce("draw:" + std::to_string(handle), "Can't Draw Message.",
                              text.SourceText, std::string(c));
      }
    }
  }
  // For example width 16, a 3-byte character, Narrowing 2, ScaleX2 2 and no spacing: 16 - 2 * 2 *
  // 2 / 4 = 14; an edged space adds 2.
  const int32_t w = std::max(0, Font_GetTextWidthWith(c, bytes, handle, 0));
  text.PenX += w - text.ScaleX2 * std::min(bytes, 2) * pass.Narrowing / 4 -
               text.ScaleX2 * pass.LetterSpacing / 2 + (text.EdgeWidth != 0 && c == " " ? 2 : 0);
  if (!pass.draw) text.RecordLineMetrics(h);
  pass.LineTracker = h;
}

// Each call rebuilds pen, font and line state from byte 0, so a layout call and a draw call walk
// the text alike; zoom is multiplied by TextScalePercent / 100, at least 1.
void Game_Text::Render(bool draw, double angle, double xZoom, double yZoom) {
  if (SourceText.empty()) return;
  if (SourceText != ShownSource || Text.empty() || Text[0] == 0) Restart();
  Game_Globals& g = G();
  Game_FontCache& cache = g.FontCache;
  Game_TextPass pass;
  pass.draw = draw;
  pass.version = g.BasicData.GameDataVersion();
  pass.angle = pass.version < 230 ? 0.0 : angle;
  const int32_t textScale = std::max(1, cache.TextScalePercent / 100);
  pass.xs = xZoom * textScale;
  pass.ys = yZoom * textScale;
  if (ColorListDirty) RebuildColors();
  ReadPos = 0;
  ColorIndex = 0;
  FontSlot = 0;
  EdgeWidth = 0;
  FontSize = AdjustFontSize(g.GameSystem.messageFontSize);
  EdgeColorIndex = ShadowColorIndex = -1;
  cache.GetFontHandle(FontSlot, FontSize, GetFontThickness(), EdgeWidth, -1);
  PenX = PenY = Line = 0;
  ExtraBytes = 0;
  ScaleX2 = 2 * std::max(1, g.ScreenScale);
  pass.BaseScale = g.GameScreen.oldTextCompat == 1 ? 2 : ScaleX2;
  // The zoom already carries a text scale of 2, so the device and base scales are halved, not
  // below 1.
  if (textScale == 2) {
    ScaleX2 = std::max(1, ScaleX2 / 2);
    pass.BaseScale = std::max(1, pass.BaseScale / 2);
  }
  pass.ShadowOffset = g.GameSystem.shadowOffset;
  pass.AntiAliasVariant = cache.DefaultVariant;
  pass.Narrowing = TextSettingByte(10);

  const auto size = static_cast<int32_t>(Text.size());
  while (ReadPos < size && !pass.stop) {
    const int32_t s = ReadPos;
    // While WaitCounter runs, the walk stops at the position recorded by the wait token.
    if (WaitCounter > 0 && s >= WaitPos - 1) break;
    const std::string_view rest = std::string_view(Text).substr(static_cast<size_t>(s));
    const int32_t n = std::max(1, Char_GetCharBytes(rest, cache.TextCodePage));
    if (n > size - s) break;  // a cut character ends the text
    ReadPos += n;
    // Bytes beyond two per character, and token bytes, go into ExtraBytes, so ReadPos - ExtraBytes
    // is the count compared with ShownCount; a 3-byte character adds 1.
    ExtraBytes += std::max(n - 2, 0);
    if (draw) {
      if (pass.Instant) {
        ShownCount = std::max(ShownCount, static_cast<double>(ReadPos - ExtraBytes));
      } else if (ReadPos > static_cast<int64_t>(ShownCount) + ExtraBytes) {
        break;
      }
    }
    if (KeyWait && KeyWaitPos < ReadPos) break;
    std::string_view c = rest.substr(0, static_cast<size_t>(n));
    int32_t bytes = n;
    // A token is 0x01, a length byte (at least 2, counting itself, the code and the arguments),
    // the code byte, then arguments up to start + 1 + length.
    if (Text[static_cast<size_t>(s)] == 0x01) {
      if (size - s < 3) break;  // a cut token ends the text
      const int32_t length = std::max<int32_t>(2, static_cast<uint8_t>(Text[s + 1]));
      if (length > size - s - 1) break;
      const int32_t code = static_cast<uint8_t>(Text[s + 2]);
      ReadPos = s + 3;
      ExtraBytes += 3;
      // A handled token continues the loop; only one returned as text reaches the glyph step.
      if (!ApplyTextToken(*this, pass, s, length, code, c, bytes)) continue;
    }
    if (c == "\n") {
      LineBreak(*this, pass);
    } else if (c != "\r") {
      TextGlyph(*this, pass, c, bytes);
    }
  }
}
