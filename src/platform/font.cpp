// Font handles over FreeType: faces opened from the files fontconfig finds, glyphs rendered
// once per font and code point, drawn through the graphics family's coverage drawing.
#include "platform/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/gfx.h"
#include "platform/gfx_internal.h"
#include "platform/handles.h"

namespace {

// Coverage of one rendered glyph (body or outline), placed relative to the pen on the
// baseline.
struct Coverage {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<uint8_t> pixels;
};

struct Glyph {
  Coverage body;
  Coverage edge;
  int advance = 0;
};

struct Font {
  FT_Face face = nullptr;
  FT_Stroker stroker = nullptr;
  int size = 0, thickness = 5, type = 34, edge = 0;
  int ascent = 0, descent = 0;
  bool mono = false, edged = false;
  std::unordered_map<uint32_t, Glyph> glyphs;
  ~Font() {
    if (stroker != nullptr) FT_Stroker_Done(stroker);
    if (face != nullptr) FT_Done_Face(face);
  }
};

constexpr size_t kGlyphsPerFont = 4096;

// Text drawn scaled or turned is first rendered into a graphic of its own. The graphics of
// short texts (a character at a time, as messages draw) are kept by font, text and colours,
// so that a steady frame redraws them without rendering or allocating anything. They are
// dropped together when a font goes (its handle may come back for another font) or when
// they grow past their budget.
constexpr size_t kTextKeyBytes = 16;
constexpr size_t kTextGraphicBudget = 16 << 20;  // bytes of pixels kept

struct TextKey {
  int32_t handle = 0;
  uint32_t colour = 0, edgeColour = 0;
  uint32_t length = 0;
  std::array<char, kTextKeyBytes> bytes{};
  bool operator==(const TextKey&) const = default;
};

struct TextKeyHash {
  size_t operator()(const TextKey& k) const {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    mix(static_cast<uint32_t>(k.handle));
    mix(k.colour);
    mix(k.edgeColour);
    mix(k.length);
    uint64_t words[kTextKeyBytes / 8];
    std::memcpy(words, k.bytes.data(), sizeof words);
    for (uint64_t w : words) mix(w);
    return static_cast<size_t>(h ^ (h >> 29));
  }
};

struct TextGraphic {
  gfx::Graph graph;
  int padX = 0, padTop = 0;  // where the line box's top-left lies in the graphic
};

struct FontState {
  FT_Library library = nullptr;
  std::map<int32_t, std::unique_ptr<Font>> fonts;
  std::unordered_map<TextKey, TextGraphic, TextKeyHash> texts;
  size_t textBytes = 0;
  int defaultSize = 16, defaultThickness = 5, defaultType = 34;
  std::string defaultName = "MS Gothic";
  bool deleterSet = false;
  ~FontState() {
    texts.clear();
    fonts.clear();
    if (library != nullptr) FT_Done_FreeType(library);
  }
};

FontState& State() {
  static FontState state;
  return state;
}

Font* Find(int32_t handle) {
  auto& fonts = State().fonts;
  auto it = fonts.find(handle);
  return it == fonts.end() ? nullptr : it->second.get();
}

// The next code point of `text` at `pos`; an incomplete or bad sequence yields U+FFFD and
// moves one byte, so a cut text never reads past its end.
uint32_t NextCodePoint(std::string_view text, size_t& pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  int length = lead < 0x80         ? 1
               : (lead >> 5) == 6  ? 2
               : (lead >> 4) == 14 ? 3
               : (lead >> 3) == 30 ? 4
                                   : 0;
  if (length == 1) {
    ++pos;
    return lead;
  }
  if (length == 0 || pos + length > text.size()) {
    ++pos;
    return 0xFFFD;
  }
  uint32_t cp = lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFD;
    }
    cp = (cp << 6) | (next & 0x3F);
  }
  pos += length;
  return cp;
}

void ToCoverage(FT_Glyph glyph, bool mono, Coverage& out) {
  if (FT_Glyph_To_Bitmap(&glyph, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL, nullptr, 1) !=
      0) {
    FT_Done_Glyph(glyph);
    return;
  }
  auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
  const FT_Bitmap& bitmap = bitmapGlyph->bitmap;
  out.left = bitmapGlyph->left;
  out.top = bitmapGlyph->top;
  out.width = static_cast<int>(bitmap.width);
  out.height = static_cast<int>(bitmap.rows);
  out.pixels.assign(static_cast<size_t>(out.width) * out.height, 0);
  for (int y = 0; y < out.height; ++y) {
    const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
    for (int x = 0; x < out.width; ++x) {
      uint8_t value = 0;
      if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
        value = (row[x >> 3] & (0x80 >> (x & 7))) != 0 ? 255 : 0;
      } else {
        value = row[x];
      }
      out.pixels[static_cast<size_t>(y) * out.width + x] = value;
    }
  }
  FT_Done_Glyph(glyph);
}

// Loads the glyph at `index` and renders its body and outline into `glyph` (the advance is
// left alone). False when the face cannot load it.
bool RenderGlyph(Font& font, FT_UInt index, FT_Int32 flags, Glyph& glyph) {
  glyph.body = {};
  glyph.edge = {};
  if (FT_Load_Glyph(font.face, index, flags) != 0) return false;
  FT_GlyphSlot slot = font.face->glyph;
  if (font.thickness >= 7 && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    FT_Outline_Embolden(&slot->outline, (font.thickness - 6) * font.size * 64 / 24);
  }
  FT_Glyph body = nullptr;
  if (FT_Get_Glyph(slot, &body) != 0) return true;
  if (font.edged && font.stroker != nullptr && body->format == FT_GLYPH_FORMAT_OUTLINE) {
    FT_Glyph border = nullptr;
    if (FT_Glyph_Copy(body, &border) == 0) {
      if (FT_Glyph_StrokeBorder(&border, font.stroker, 0, 1) == 0) {
        ToCoverage(border, font.mono, glyph.edge);
      } else {
        FT_Done_Glyph(border);
      }
    }
  }
  ToCoverage(body, font.mono, glyph.body);
  return true;
}

// Some faces' own hinting loses ink at small sizes: it flattens a thin stroke to nothing (IPA
// Gothic's underscore below 17 pixels) or lifts a descender onto the baseline (its "g" at 9).
// True when the glyph as rendered has no ink though the face's outline (`design`, unhinted,
// in 26.6 units) covers some, or none below the baseline though the outline has a descender
// there: half a pixel and a twelfth of its height or more (a tail of a few hundredths, as
// the kana have, may be drawn on the baseline).
bool HintingLostInk(const Glyph& glyph, const FT_BBox& design) {
  if (design.xMax <= design.xMin || design.yMax <= design.yMin) return false;
  const std::vector<uint8_t>& ink = glyph.body.pixels;
  if (std::all_of(ink.begin(), ink.end(), [](uint8_t k) { return k == 0; })) return true;
  const bool descender = design.yMin <= -32 && -design.yMin * 12 >= design.yMax - design.yMin;
  return descender && glyph.body.height - glyph.body.top <= 0;
}

const Glyph& GetGlyph(Font& font, uint32_t cp) {
  auto it = font.glyphs.find(cp);
  if (it != font.glyphs.end()) return it->second;
  if (font.glyphs.size() >= kGlyphsPerFont) font.glyphs.clear();
  Glyph& glyph = font.glyphs[cp];
  // Control characters (a line feed at the end of a text) are no glyphs: they take no room
  // and draw nothing, where a face would give its missing-glyph box.
  if (cp < 0x20 || cp == 0x7F) return glyph;
  const FT_UInt index = FT_Get_Char_Index(font.face, cp);
  const FT_Int32 flags = font.mono ? (FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP) : FT_LOAD_NO_BITMAP;
  FT_BBox design{};
  if (FT_Load_Glyph(font.face, index, flags | FT_LOAD_NO_HINTING) == 0 &&
      font.face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
    FT_Outline_Get_CBox(&font.face->glyph->outline, &design);
  }
  if (FT_Load_Glyph(font.face, index, flags) != 0) return glyph;
  glyph.advance = static_cast<int>((font.face->glyph->advance.x + 32) >> 6);
  if (!RenderGlyph(font, index, flags, glyph)) return glyph;
  // Such a glyph is drawn from its unhinted outline, at the hinted advance.
  if (HintingLostInk(glyph, design)) RenderGlyph(font, index, flags | FT_LOAD_NO_HINTING, glyph);
  return glyph;
}

uint32_t Premultiply(uint32_t colour) {
  const uint32_t a = colour >> 24;
  if (a == 255) return colour;
  auto channel = [&](int shift) { return (((colour >> shift) & 0xFF) * a + 127) / 255; };
  return (a << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

// Walks the text's glyphs: fn(glyph, penX) for each, pen advancing by the glyph's advance.
template <typename Fn>
int ForEachGlyph(Font& font, std::string_view text, Fn&& fn) {
  int pen = 0;
  for (size_t pos = 0; pos < text.size();) {
    const uint32_t cp = NextCodePoint(text, pos);
    const Glyph& glyph = GetGlyph(font, cp);
    fn(glyph, pen);
    pen += glyph.advance;
  }
  return pen;
}

// Blends a coverage of colour `colour` (premultiplied) into an ARGB buffer, "over".
void BlendInto(std::span<uint32_t> buffer, int bufferWidth, int bufferHeight, int x, int y,
               const Coverage& coverage, uint32_t colour) {
  for (int cy = 0; cy < coverage.height; ++cy) {
    const int ty = y + cy;
    if (ty < 0 || ty >= bufferHeight) continue;
    for (int cx = 0; cx < coverage.width; ++cx) {
      const int tx = x + cx;
      const uint32_t k = coverage.pixels[static_cast<size_t>(cy) * coverage.width + cx];
      if (k == 0 || tx < 0 || tx >= bufferWidth) continue;
      uint32_t& d = buffer[static_cast<size_t>(ty) * bufferWidth + tx];
      uint32_t out = 0;
      const uint32_t sa = ((colour >> 24) * k + 127) / 255;
      for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t s = (((colour >> shift) & 0xFF) * k + 127) / 255;
        const uint32_t dv = (d >> shift) & 0xFF;
        out |= std::min<uint32_t>(255, s + (dv * (255 - sa) + 127) / 255) << shift;
      }
      d = out;
    }
  }
}

// The text rendered into a graphic of its own, `pad` pixels around the line box and around
// any ink that reaches beyond it (the descenders of some faces lie below the face's own
// descent), so that no glyph is cut; false when the size is beyond what a graphic may have.
bool RenderTextGraphic(Font& font, std::string_view text, uint32_t colour, uint32_t edgeColour,
                       TextGraphic& out) {
  const int pad = font.edge + 2;
  // Ink reach: above and below the baseline, left of the pen's start and right of its end.
  int above = font.ascent, below = font.descent, before = 0, after = 0;
  const int advance = ForEachGlyph(font, text, [&](const Glyph& g, int pen) {
    for (const Coverage* c : {&g.body, &g.edge}) {
      if (c->pixels.empty()) continue;
      above = std::max(above, c->top);
      below = std::max(below, c->height - c->top);
      before = std::max(before, -(pen + c->left));
      after = std::max(after, pen + c->left + c->width);
    }
  });
  const int left = pad + before;              // the pen's start in the graphic
  const int top = pad + above - font.ascent;  // the line box's top in the graphic
  const int width = std::max(1, left + std::max(advance, after) + pad);
  const int height = std::max(1, top + font.ascent + below + pad);
  if (width > 16384 || height > 16384) return false;
  out.padX = left;
  out.padTop = top;
  out.graph.pixels = gfx::NewPixels(width, height, 0);
  out.graph.w = width;
  out.graph.h = height;
  std::vector<uint32_t>& buffer = out.graph.pixels->data;
  const int baseline = top + font.ascent;
  if (font.edged) {
    ForEachGlyph(font, text, [&](const Glyph& g, int pen) {
      BlendInto(buffer, width, height, left + pen + g.edge.left, baseline - g.edge.top, g.edge,
                Premultiply(edgeColour));
    });
  }
  ForEachGlyph(font, text, [&](const Glyph& g, int pen) {
    BlendInto(buffer, width, height, left + pen + g.body.left, baseline - g.body.top, g.body,
              Premultiply(colour));
  });
  return true;
}

void ForgetTextGraphics() {
  FontState& state = State();
  state.texts.clear();
  state.textBytes = 0;
}

// Draws the text's graphic through `draw(graphic)`: the kept one, or one rendered now (and
// kept when the text is short and the budget allows). -1 when it cannot be rendered.
template <typename Draw>
int WithTextGraphic(int32_t handle, Font& font, std::string_view text, uint32_t colour,
                    uint32_t edgeColour, Draw&& draw) {
  FontState& state = State();
  TextKey key;
  const bool keep = text.size() <= kTextKeyBytes;
  if (keep) {
    key.handle = handle;
    key.colour = colour;
    key.edgeColour = edgeColour;
    key.length = static_cast<uint32_t>(text.size());
    std::copy(text.begin(), text.end(), key.bytes.begin());
    auto it = state.texts.find(key);
    if (it != state.texts.end()) return draw(it->second);
  }
  TextGraphic made;
  if (!RenderTextGraphic(font, text, colour, edgeColour, made)) return -1;
  const size_t bytes = made.graph.pixels->data.size() * sizeof(uint32_t);
  if (!keep || bytes > kTextGraphicBudget / 4) return draw(made);
  if (state.textBytes + bytes > kTextGraphicBudget) ForgetTextGraphics();
  state.textBytes += bytes;
  return draw(state.texts.emplace(key, std::move(made)).first->second);
}

void DeleteFontHandle(int32_t handle) {
  Font_Delete(handle);
}

}  // namespace

void Font_SetDefaultSize(int size) {
  State().defaultSize = size > 0 ? size : 16;
}
void Font_SetDefaultThickness(int thickness) {
  State().defaultThickness = thickness;
}
void Font_SetDefaultType(int type) {
  State().defaultType = type;
}
void Font_SetDefault(std::string_view name, int) {
  State().defaultName = std::string(name);
}
int Font_GetDefaultSize() {
  return State().defaultSize;
}
int Font_GetDefaultThickness() {
  return State().defaultThickness;
}
int Font_GetDefaultType() {
  return State().defaultType;
}
std::string Font_GetDefaultName() {
  return State().defaultName;
}
void Font_SetCacheCharCount(int) {}

int32_t Font_Create(std::string_view name, int size, int thickness, int type, int, int edge, int) {
  FontState& state = State();
  if (state.library == nullptr && FT_Init_FreeType(&state.library) != 0) {
    state.library = nullptr;
    return -1;
  }
  if (!state.deleterSet) {
    Handle_SetDeleter(HandleKind::Font, DeleteFontHandle);
    state.deleterSet = true;
  }
  int faceIndex = 0;
  const std::string file = Font_ResolveFile(name.empty() ? state.defaultName : name, &faceIndex);
  if (file.empty()) return -1;
  auto font = std::make_unique<Font>();
  if (FT_New_Face(state.library, file.c_str(), faceIndex, &font->face) != 0) {
    font->face = nullptr;
    return -1;
  }
  font->size = std::clamp(size > 0 ? size : state.defaultSize, 1, 1024);
  if (FT_Set_Pixel_Sizes(font->face, 0, static_cast<FT_UInt>(font->size)) != 0) return -1;
  // Thickness runs from 1 to 10; a value from a save beyond that draws as the nearest end.
  font->thickness = std::clamp(thickness, 0, 10);
  font->type = type;
  font->edge = std::clamp(edge, 0, 9);
  font->mono = type == 0 || type == 1;
  font->edged = (type == 1 || type == 35) && font->edge > 0;
  if (font->edged) {
    if (FT_Stroker_New(state.library, &font->stroker) != 0) return -1;
    FT_Stroker_Set(font->stroker, font->edge * 64, FT_STROKER_LINECAP_ROUND,
                   FT_STROKER_LINEJOIN_ROUND, 0);
  }
  const FT_Size_Metrics& metrics = font->face->size->metrics;
  font->ascent = static_cast<int>((metrics.ascender + 63) >> 6);
  font->descent = static_cast<int>((-metrics.descender + 63) >> 6);
  const int32_t handle = Handle_Allocate(HandleKind::Font);
  state.fonts[handle] = std::move(font);
  return handle;
}

int Font_Delete(int32_t handle) {
  auto& fonts = State().fonts;
  auto it = fonts.find(handle);
  if (it == fonts.end()) return -1;
  ForgetTextGraphics();
  fonts.erase(it);
  Handle_Release(handle);
  return 0;
}

void Font_DeleteAll() {
  ForgetTextGraphics();
  auto& fonts = State().fonts;
  for (auto& [handle, font] : fonts) Handle_Release(handle);
  fonts.clear();
}

int Font_IsValid(int32_t handle) {
  return Find(handle) != nullptr ? 1 : 0;
}
int Font_UsesTextureCache() {
  return 1;
}

int Font_GetSize(int32_t handle) {
  Font* font = Find(handle);
  return font != nullptr ? font->size : -1;
}

int Font_GetEdge(int32_t handle) {
  Font* font = Find(handle);
  return font != nullptr ? font->edge : -1;
}

int Font_GetLineHeight(int32_t handle) {
  Font* font = Find(handle);
  return font != nullptr ? font->ascent + font->descent : -1;
}

int Font_GetTextWidthWith(std::string_view text, int bytes, int32_t handle, int) {
  Font* font = Find(handle);
  if (font == nullptr) return -1;
  if (bytes >= 0) text = text.substr(0, std::min<size_t>(text.size(), static_cast<size_t>(bytes)));
  return ForEachGlyph(*font, text, [](const Glyph&, int) {});
}

int Font_DrawTextWith(int x, int y, std::string_view text, uint32_t colour, int32_t handle,
                      uint32_t edgeColour, int) {
  Font* font = Find(handle);
  if (font == nullptr) return -1;
  const int baseline = y + font->ascent;
  if (font->edged) {
    const uint32_t edge = Premultiply(edgeColour);
    ForEachGlyph(*font, text, [&](const Glyph& g, int pen) {
      if (g.edge.pixels.empty()) return;
      Gfx_DrawCoverage(x + pen + g.edge.left, baseline - g.edge.top, g.edge.pixels.data(),
                       g.edge.width, g.edge.height, g.edge.width, edge);
    });
  }
  const uint32_t body = Premultiply(colour);
  ForEachGlyph(*font, text, [&](const Glyph& g, int pen) {
    if (g.body.pixels.empty()) return;
    Gfx_DrawCoverage(x + pen + g.body.left, baseline - g.body.top, g.body.pixels.data(),
                     g.body.width, g.body.height, g.body.width, body);
  });
  return 0;
}

int Font_DrawTextInto(std::span<uint32_t> argb, int width, int height, int x, int y,
                      std::string_view text, uint32_t colour, int32_t handle) {
  Font* font = Find(handle);
  if (font == nullptr || width < 0 || height < 0 ||
      argb.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) {
    return -1;
  }
  const int baseline = y + font->ascent;
  const uint32_t body = Premultiply(colour);
  ForEachGlyph(*font, text, [&](const Glyph& g, int pen) {
    BlendInto(argb, width, height, x + pen + g.body.left, baseline - g.body.top, g.body, body);
  });
  return 0;
}

int Font_DrawScaledF(double x, double y, double xScale, double yScale, std::string_view text,
                     uint32_t colour, int32_t handle, uint32_t edgeColour, int vertical) {
  Font* font = Find(handle);
  if (font == nullptr) return -1;
  if (xScale == 1.0 && yScale == 1.0 && x == std::floor(x) && y == std::floor(y)) {
    return Font_DrawTextWith(static_cast<int>(x), static_cast<int>(y), text, colour, handle,
                             edgeColour, vertical);
  }
  return WithTextGraphic(handle, *font, text, colour, edgeColour, [&](TextGraphic& t) {
    return gfx::StretchGraph(t.graph, x - t.padX * xScale, y - t.padTop * yScale,
                             x + (t.graph.w - t.padX) * xScale, y + (t.graph.h - t.padTop) * yScale,
                             1);
  });
}

int Font_DrawRotated(int x, int y, double xScale, double yScale, double cx, double cy, double angle,
                     uint32_t colour, int32_t handle, uint32_t edgeColour, int,
                     std::string_view text) {
  Font* font = Find(handle);
  if (font == nullptr) return -1;
  return WithTextGraphic(handle, *font, text, colour, edgeColour, [&](TextGraphic& t) {
    return gfx::RotateGraph(t.graph, x, y, cx + t.padX, cy + t.padTop, xScale, yScale, angle, 1, 0,
                            0);
  });
}

size_t Font_CachedGlyphCount() {
  size_t count = 0;
  for (const auto& [handle, font] : State().fonts) count += font->glyphs.size();
  return count;
}
