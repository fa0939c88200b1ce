// The text tokens: what each code does to the pen, the font and the typing, ruby, and the
// pictures (icons and images) inside a text. Argument reads never pass the token's length.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "game_globals.h"
#include "interpreter/text_escapes.h"
#include "platform/chars.h"
#include "platform/font.h"
#include "platform/gfx.h"
#include "platform/sys.h"
#include "presentation/font_cache.h"
#include "presentation/game_text.h"
#include "presentation/graphic_cache.h"
#include "presentation/text_pass.h"

namespace {

// The base-64 number of the argument bytes [from, end), a closing 0x01 left out; at most three
// digits are read.
int32_t DecodeNumber(const std::string& text, int32_t from, int32_t end) {
  // For example argument bytes 15 and 16 before a closing 0x01 give (15 - 14) * 64 + (16 - 14) =
  // 66; an empty range gives 0.
  if (end > from && static_cast<uint8_t>(text[static_cast<size_t>(end - 1)]) == 0x01) --end;
  end = std::min(end, from + 3);
  int32_t value = 0;
  for (int32_t i = from; i < end; ++i) {
    value = value * 64 + (static_cast<uint8_t>(text[static_cast<size_t>(i)]) - 14);
  }
  return value;
}

// For example 5100 at a text scale of 200 gives 50, and 4900 at 100 gives -100.
int32_t ScaledOffset(int32_t value) {
  return (value - 5000) * 100 / std::max(1, G().FontCache.TextScalePercent);
}

// Reads characters up to `close` (consumed); the end of the text also ends the read.
// Returns the characters and sets `found`.
std::string ReadUntil(Game_Text& text, char close, bool& found, int32_t& count) {
  std::string out;
  found = false;
  count = 0;
  const auto size = static_cast<int32_t>(text.Text.size());
  while (text.ReadPos < size) {
    const std::string_view rest = std::string_view(text.Text).substr(text.ReadPos);
    const int32_t n = std::max(1, Char_GetCharBytes(rest, G().FontCache.TextCodePage));
    if (n > size - text.ReadPos) {
      text.ReadPos = size;
      break;
    }
    text.ReadPos += n;
    if (n == 1 && rest[0] == close) {
      found = true;
      break;
    }
    out.append(rest.substr(0, static_cast<size_t>(n)));
    ++count;
  }
  return out;
}

// Up to `limit` decimal digits at `pos` (moved past them).
int32_t ReadDecimal(const std::string& s, size_t& pos, size_t limit = 9) {
  int32_t value = 0;
  size_t taken = 0;
  while (pos < s.size() && taken < limit && s[pos] >= '0' && s[pos] <= '9') {
    value = value * 10 + (s[pos++] - '0');
    ++taken;
  }
  return value;
}

// A mismatch leaves pos unmoved, so the next read starts at the same byte.
bool Expect(const std::string& s, size_t& pos, std::string_view word) {
  if (s.compare(pos, word.size(), word) != 0) return false;
  pos += word.size();
  return true;
}

// Draws the base text up to a comma like glyphs, then reads the ruby up to ']' at the ruby size
// and, when drawing, puts it above the base: centred whole when wider, else one character per
// equal share. Without a comma the base alone is shown and colour and size come back.
void Ruby(Game_Text& text, Game_TextPass& pass) {
  Game_Globals& g = G();
  const int32_t savedColor = text.ColorIndex;
  const int32_t baseSize = text.FontSize;
  const int32_t h = std::max(text.FontSize, pass.LineTracker);
  if (!pass.draw) text.RecordLineMetrics(h);
  // From version 230 three more bytes count as hidden; older versions settle ExtraBytes once at
  // the end.
  if (pass.version >= 230) text.ExtraBytes += 3;
  const int32_t handle =
      g.FontCache.GetFontHandle(text.FontSlot, text.ScaleX2 * text.FontSize / 2, GetFontThickness(),
                                text.EdgeWidth, pass.AntiAliasVariant);
  const int32_t align = pass.draw ? TextAlignOffset(text, pass) : 0;
  const int32_t baseStart = text.PenX;
  const auto size = static_cast<int32_t>(text.Text.size());
  int32_t walked = 0;
  bool comma = false;
  while (text.ReadPos < size) {
    const int32_t s = text.ReadPos;
    const std::string_view rest = std::string_view(text.Text).substr(s);
    const int32_t n = std::max(1, Char_GetCharBytes(rest, g.FontCache.TextCodePage));
    if (n > size - s) {
      text.ReadPos = size;
      break;
    }
    text.ReadPos += n;
    walked += n;
    // From version 230 typing can stop inside the base: reaching the shown count ends the whole
    // pass with the ruby undrawn.
    if (pass.version >= 230 && pass.draw &&
        text.ReadPos >= static_cast<int64_t>(text.ShownCount) + text.ExtraBytes) {
      pass.stop = true;
      return;
    }
    const std::string_view c = rest.substr(0, static_cast<size_t>(n));
    if (c == ",") {
      comma = true;
      break;
    }
    if (pass.draw) {
      const int32_t drop = h - text.FontSize;
      if (pass.ShadowOffset > 0) {
        const uint32_t shadow = text.GetTextColor(text.ShadowColorIndex);
        TextDrawAt(text, pass, c, handle, align, drop, shadow, shadow, text.PenX, text.PenY,
                   pass.ShadowOffset);
      }
      TextDrawAt(text, pass, c, handle, align, drop, text.GetTextColor(text.ColorIndex),
                 text.GetTextColor(text.EdgeColorIndex), text.PenX, text.PenY, 0);
    }
    const int32_t w = std::max(0, Font_GetTextWidthWith(c, n, handle, 0));
    // Unlike a glyph, a base advance never goes negative and adds nothing for an edged space.
    text.PenX += std::max(0, w - text.ScaleX2 * std::min(n, 2) * pass.Narrowing / 4 -
                                 text.ScaleX2 * pass.LetterSpacing / 2);
  }
  if (!comma) {
    text.ColorIndex = savedColor;
    text.FontSize = baseSize;
    pass.LineTracker = h;
    return;
  }
  text.FontSize = std::clamp(g.GameSystem.rubyFontSize, 1, 199);
  const int32_t rubyStart = text.ReadPos;
  bool closed = false;
  int32_t k = 0;
  const std::string ruby = ReadUntil(text, ']', closed, k);
  // rubyBytes includes the closing ']' when one was found.
  const int32_t rubyBytes = text.ReadPos - rubyStart;
  const int32_t rubyHandle =
      g.FontCache.GetFontHandle(text.FontSlot, text.ScaleX2 * text.FontSize / 2, GetFontThickness(),
                                text.EdgeWidth, pass.AntiAliasVariant);
  const int32_t rw = std::max(0, Font_GetTextWidthWith(ruby, -1, rubyHandle, 0));
  const int32_t bw = text.PenX - baseStart;
  if (pass.draw && k > 0) {
    text.ColorIndex = 13;
    // The ruby row is raised by the ruby device height, then lowered by the base's drop h -
    // baseSize.
    const int32_t penY = text.PenY - text.FontSize * text.ScaleX2 / 2 - baseSize + h;
    const uint32_t colour = text.GetTextColor(text.ColorIndex);
    const uint32_t edge = text.GetTextColor(text.EdgeColorIndex);
    const uint32_t shadow = text.GetTextColor(text.ShadowColorIndex);
    auto put = [&](std::string_view piece, int32_t penX) {
      if (pass.ShadowOffset > 0) {
        TextDrawAt(text, pass, piece, rubyHandle, align, 0, shadow, shadow, penX, penY,
                   pass.ShadowOffset);
      }
      TextDrawAt(text, pass, piece, rubyHandle, align, 0, colour, edge, penX, penY, 0);
    };
    // For example a base 60 wide with three ruby characters each 10 wide: character i lands at
    // baseStart + 20i + (20 - 10) / 2, so 5, 25 and 45 past the start.
    if (rw > bw) {
      put(ruby, (text.PenX + baseStart) / 2 - rw / 2);
    } else {
      size_t pos = 0;
      for (int32_t i = 0; i < k && pos < ruby.size(); ++i) {
        const int32_t n = std::max(1, Char_GetCharBytes(std::string_view(ruby).substr(pos), 65001));
        const std::string_view piece = std::string_view(ruby).substr(pos, static_cast<size_t>(n));
        pos += static_cast<size_t>(n);
        const int32_t cw = std::max(0, Font_GetTextWidthWith(piece, n, rubyHandle, 0));
        put(piece,
            baseStart + static_cast<int32_t>(static_cast<double>(i) / k * bw) + (bw / k - cw) / 2);
      }
    }
  }
  // Versions before 230 raise ShownCount to ReadPos minus the walked base bytes and take those
  // bytes back out of ExtraBytes.
  if (pass.version >= 230) {
    text.ExtraBytes += rubyBytes;
  } else {
    if (pass.draw)
      text.ShownCount = std::max(text.ShownCount, static_cast<double>(text.ReadPos - walked));
    text.ExtraBytes -= walked;
  }
  text.ColorIndex = savedColor;
  text.FontSize = baseSize;
  // The ruby group counts as one glyph.
  pass.GlyphCount += 1;
  if (!pass.draw) text.RecordLineMetrics(h);
  pass.LineTracker = h;
}

// Draws an icon (codes 22 and 31, a base-64 number) or an image named up to ']' (codes 23 and 34,
// with an optional CUT or ANIME header) at the pen, then advances by its width; codes 31 and 34
// draw with filter 0.
void Picture(Game_Text& text, Game_TextPass& pass, int32_t code, int32_t argsFrom,
             int32_t argsEnd) {
  Game_Globals& g = G();
  const auto line = static_cast<size_t>(std::max(text.Line, 0));
  if (text.LineRawWidths.size() <= line) text.LineRawWidths.resize(line + 1, 0);
  int32_t picture = -1;
  int32_t sub = -1;
  int32_t w = 0, h = 0;
  if (code == 22 || code == 31) {
    const int32_t n = DecodeNumber(text.Text, argsFrom, argsEnd);
    text.ReadPos = argsEnd;
    const Game_FontCache& cache = g.FontCache;
    // An icon number outside the table or with no handle returns before the pen moves.
    if (n < 0 || n >= kIconCount || n >= static_cast<int32_t>(cache.IconHandles.size()) ||
        cache.IconHandles[static_cast<size_t>(n)] <= 0) {
      return;
    }
    picture = cache.IconHandles[static_cast<size_t>(n)];
    w = cache.IconWidths[static_cast<size_t>(n)];
    h = cache.IconHeights[static_cast<size_t>(n)];
  } else {
    text.ReadPos = argsEnd;
    bool closed = false;
    int32_t count = 0;
    // The name was expanded with the rest of the text: escapes in it ("CharaChip\Enemy.png"
    // holds "\E") became tokens, which go back to their escapes before it is parsed.
    std::string name = RestoreTextEscapes(ReadUntil(text, ']', closed, count));
    int32_t x1 = 0, x2 = 0, y1 = 0, y2 = 0, columns = 0, rows = 0, frames = 0;
    bool cut = false, anime = false;
    size_t pos = 0;
    // For example "<CUT/X10-50/Y0-20>a.png" cuts x 10..50 and y 0..20 from a.png; a name without
    // the header is used whole.
    if (name.size() >= 14 && Expect(name, pos, "<CUT/X")) {
      x1 = ReadDecimal(name, pos);
      Expect(name, pos, "-");
      x2 = ReadDecimal(name, pos);
      Expect(name, pos, "/Y");
      y1 = ReadDecimal(name, pos);
      Expect(name, pos, "-");
      y2 = ReadDecimal(name, pos);
      Expect(name, pos, ">");
      name = name.substr(pos);
      cut = true;
    } else if (pos = 0; name.size() >= 14 && Expect(name, pos, "<ANIME/X")) {
      // Each value is at least 1, so no later division divides by zero.
      columns = std::max(1, ReadDecimal(name, pos, 4));
      Expect(name, pos, "/Y");
      rows = std::max(1, ReadDecimal(name, pos, 4));
      Expect(name, pos, "/");
      frames = std::max(1, ReadDecimal(name, pos, 4));
      Expect(name, pos, ">");
      name = name.substr(pos);
      anime = true;
    }
    LoadGraphic(1, 1, 0, name);
    picture = g.GraphicCache.Handle(g.GraphicCache.SlotOf(name), 0);
    if (picture <= 0) return;
    Gfx_GetSize(picture, &w, &h);
    if (w <= 0 || h <= 0) return;
    if (cut) {
      // For example a 100x80 image cut X10-50 Y70-200: cw 40, ch min(80, 130) = 80, then w min(40,
      // 90) = 40 and h min(80, 10) = 10.
      x1 = std::clamp(x1, 0, w - 1);
      y1 = std::clamp(y1, 0, h - 1);
      const int32_t cw = std::min(w, x2 - x1), ch = std::min(h, y2 - y1);
      if (cw <= 0 || ch <= 0) return;  // an empty cut shows nothing
      w = std::min(cw, w - x1);
      h = std::min(ch, h - y1);
      sub = Gfx_CreateSubGraph(x1, y1, w, h, picture);
      if (sub < 0) return;
      picture = sub;
    } else if (anime) {
      const int32_t cw = std::max(1, w / columns), ch = std::max(1, h / rows);
      const int32_t perRow = std::max(1, w / cw);
      const int32_t cells = std::max(1, (h / ch) * perRow);
      // For example 4 by 2 cells, frames 10 and frameCounter 57 give cell 57 / 10 % 8 = 5: column
      // 1 of row 1.
      const int32_t f = (g.GameSystem.frameCounter / frames) % cells;
      sub = Gfx_CreateSubGraph((f % perRow) * cw, (f / perRow) * ch, cw, ch, picture);
      if (sub < 0) return;
      picture = sub;
      w = cw;
      h = ch;
    }
  }
  // IconScale is a percentage: 150 makes a 32-pixel icon 48.
  w = w * pass.IconScale / 100;
  h = h * pass.IconScale / 100;
  const bool sharp = code == 31 || code == 34;
  if (pass.draw && sharp) Gfx_SetDrawFilter(0);
  // hp, the taller of line and picture, gives the (hp - h) offset that sets the picture's bottom
  // on the line.
  const int32_t hp = std::max(pass.LineTracker, h);
  if (pass.draw) {
    const int32_t scale = std::max(1, g.ScreenScale);
    const int32_t textScale = g.FontCache.TextScalePercent;
    const double A = TextAlignOffset(text, pass);
    const double xs = pass.xs, ys = pass.ys;
    bool visible = true;
    if (pass.angle == 0.0) {
      const double fx = static_cast<int32_t>(text.PenX * xs) + text.OriginX;
      const double fy = static_cast<int32_t>((text.PenY - h + hp) * ys) + text.OriginY;
      const int32_t margin = 2 * g.TileSize;
      visible = !(fx <= -(static_cast<int32_t>(w * xs) + margin) * scale ||
                  fx >= g.ScreenWidth / scale * scale || fy >= g.ScreenHeight / scale * scale ||
                  fy <= -(static_cast<int32_t>(h * ys) + margin) * scale);
    }
    if (!visible) {
    } else if (pass.angle == 0.0 && textScale != 200) {
      const int x1 = static_cast<int>(A + text.OriginX + static_cast<int32_t>(text.PenX * xs));
      const int y1 =
          static_cast<int>(static_cast<int32_t>((text.PenY - h + hp) * ys) + text.OriginY);
      const int x2 = static_cast<int>(
          A + text.OriginX + static_cast<int32_t>((w * text.ScaleX2 / 2 + text.PenX) * xs));
      const int y2 =
          static_cast<int>(((text.ScaleX2 - 2) * h / 2 + text.PenY + hp) * ys + text.OriginY);
      Gfx_DrawStretched(x1, y1, x2, y2, picture, 1);
    } else if (pass.angle == 0.0) {
      const int x1 = static_cast<int>(A + text.OriginX + text.PenX * xs);
      const int y1 = static_cast<int>(
          ((hp - 2 * h / pass.BaseScale) * pass.BaseScale / 2 + text.PenY) * ys + text.OriginY);
      const int x2 =
          static_cast<int>(A + text.OriginX + (w * pass.BaseScale / scale + text.PenX) * xs);
      const int y2 = static_cast<int>((pass.BaseScale * hp / 2 + text.PenY) * ys + text.OriginY);
      Gfx_DrawStretched(x1, y1, x2, y2, picture, 1);
    } else {
      const double X = A + text.PenX * xs;
      const double Y = (text.PenY - h + hp) * ys;
      const double a = pass.angle;
      const double x = text.OriginX + X * std::cos(a) - Y * std::sin(a);
      const double y = text.OriginY + X * std::sin(a) + Y * std::cos(a);
      Gfx_DrawRotatedXY(static_cast<int>(x), static_cast<int>(y), 0, 0,
                        scale * xs * pass.IconScale / 100.0, scale * ys * pass.IconScale / 100.0, a,
                        picture, 1);
    }
  }
  // At a text scale of 200 the width is multiplied by 2 / ScreenScale in integers: 2 at scale 1, 1
  // at scale 2.
  if (g.FontCache.TextScalePercent == 200) w = w * (2 / std::max(1, g.ScreenScale));
  pass.GlyphCount += 1;
  text.PenX += text.ScaleX2 * w / 2 - text.ScaleX2 * pass.LetterSpacing / 2;
  if (!pass.draw) text.RecordLineMetrics(hp);
  if (pass.draw && sharp) Gfx_SetDrawFilter(text.KeepNearestFilter == 1 ? 0 : g.ScreenScaleFilter);
  // The sub-graph cut for this call is released here, so each pass cuts a new one.
  if (sub > 0) Sys_DeleteHandle(sub);
  pass.LineTracker = hp;
}

}  // namespace

// Codes other than ruby and the four picture codes skip their arguments here and count them as
// hidden; those five read on from the argument start themselves.
bool ApplyTextToken(Game_Text& text, Game_TextPass& pass, int32_t start, int32_t length,
                    int32_t code, std::string_view& asText, int32_t& asBytes) {
  const int32_t pos = start + 3;
  const int32_t argsEnd = start + 1 + length;
  const int32_t n = DecodeNumber(text.Text, pos, argsEnd);
  if (code != 9 && code != 22 && code != 23 && code != 31 && code != 34) {
    text.ReadPos = argsEnd;
    text.ExtraBytes += argsEnd - pos;
  }
  const int32_t version = pass.version;
  // Versions up to 202 count a move as a glyph, which LineBreak needs before moving down.
  auto penMove = [&](int32_t* target, bool add) {
    *target = (add ? *target : 0) + ScaledOffset(n);
    if (version <= 202) pass.GlyphCount += 1;
    if (!pass.draw) text.RecordLineMetrics(pass.LineTracker);
  };
  switch (code) {
    case 1:
      asText = "\\";
      asBytes = 2;
      return true;
    case 2:
      text.ColorIndex = std::min(n, static_cast<int32_t>(text.Colors.size()) - 1);
      break;
    case 3:
      text.FontSize = AdjustFontSize(n);
      // A larger font raises the line height at once; a smaller one leaves it.
      pass.LineTracker = std::max(pass.LineTracker, text.FontSize);
      break;
    case 4:
      pass.LineTracker = n;
      break;
    case 5:
      text.EdgeWidth = 1;
      break;
    case 6:
      text.EdgeWidth = 0;
      break;
    case 7:
      // The raw first argument byte minus 120, not base-64: 122 gives 2, making each advance
      // ScaleX2 narrower.
      if (argsEnd > pos) pass.LetterSpacing = static_cast<uint8_t>(text.Text[pos]) - 120;
      break;
    case 9:
      Ruby(text, pass);
      break;
    case 11:
      pass.Instant = false;
      break;
    case 12: {
      // 0 and 65535 select the game's default speed; the draw pass keeps at least 1.
      const int32_t speed = n == 0 || n == 65535 ? G().GameSystem.defaultTextSpeed : n;
      if (pass.draw) text.TypingSpeed = std::max(speed, 1);
      pass.GlyphCount += 1;
      break;
    }
    case 14:
      // A wait is armed only past the last recorded position, so redrawing from byte 0 does not
      // re-arm a used wait.
      if (pass.draw && text.WaitPos < pos) {
        text.WaitCounter = 16;
        text.WaitPos = pos + 1;
      }
      break;
    case 15:
      if (pass.draw && text.KeyWaitPos < pos) {
        text.KeyWaitPos = pos;
        text.KeyWait = true;
      }
      break;
    case 16:
      if (pass.draw) text.AutoClose = true;
      break;
    case 17:
      text.FontSlot = std::clamp(n, 0, 3);
      break;
    case 18:
      // For example 1004 gives a spacing of 4.
      pass.LineSpacing = n - 1000;
      pass.LineSpacingSet = true;
      break;
    case 19:
      pass.Align = 0;
      break;
    case 20:
      pass.Align = 1;
      break;
    case 21:
      pass.Align = 2;
      break;
    case 22:
    case 23:
    case 31:
    case 34:
      Picture(text, pass, code, pos, argsEnd);
      break;
    case 24:
      penMove(&text.PenX, true);
      break;
    case 25:
      penMove(&text.PenY, true);
      break;
    case 26:
      pass.AntiAliasVariant = 1;
      break;
    case 27:
      pass.AntiAliasVariant = 0;
      break;
    case 28:
    case 29:
      penMove(&text.PenX, false);
      break;
    case 30:
      text.PenY = ScaledOffset(n);
      // From version 220 the line height is cleared, so the next break uses the font size.
      if (version >= 220) pass.LineTracker = 0;
      if (version <= 202) pass.GlyphCount += 1;
      if (!pass.draw) text.RecordLineMetrics(pass.LineTracker);
      break;
    case 32:
      pass.Instant = true;
      break;
    case 33:
      // For example 0 gives -1, the value Render starts these indexes at.
      text.EdgeColorIndex = n - 1;
      break;
    case 35:
      text.EdgeWidth = std::clamp(n, 0, 9);
      break;
    case 36:
      text.ShadowColorIndex = n - 1;
      break;
    case 37:
      pass.IconScale = n;
      break;
    case 38:
      pass.LeftMargin = ScaledOffset(n);
      break;
    case 39:
      // 5000 keeps the size; 5002 adds 2.
      text.FontSize = AdjustFontSize(text.FontSize + n - 5000);
      pass.LineTracker = std::max(pass.LineTracker, text.FontSize);
      break;
    case 40:
      // Uses the game's shadow offset, at least 1.
      pass.ShadowOffset = std::max(G().GameSystem.shadowOffset, 1);
      break;
    case 41:
      pass.ShadowOffset = 0;
      break;
    default:
      // Codes no writer produces: the length and code bytes as a character text.
      asText = std::string_view(text.Text).substr(static_cast<size_t>(start) + 1, 2);
      asBytes = 2;
      return true;
  }
  // The token's effect is done and nothing is drawn as text.
  return false;
}
