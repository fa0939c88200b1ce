// The font family: font handles made from a family name and size, text width and text drawing
// onto the draw target of the graphics family.
//
// Faces. A name is looked up among the process's own fonts (Font_AddPrivateFile) and the
// installed ones; a name that is not installed falls back through a table of the common
// Windows face names to an installed face of the same kind (the Japanese gothic and mincho
// names to IPA Gothic / IPA Mincho, Western names to DejaVu), and finally to any face
// fontconfig offers for the name.
//
// Types (the `type` of Font_Create):
//   0  plain: one-bit glyphs (no smoothing)
//   1  edged: one-bit glyphs with an outline of `edge` pixels
//   2  anti-aliased (as 34)
//   34 anti-aliased
//   35 anti-aliased with an outline of `edge` pixels
// Any other value acts as 34. The outline is FreeType's stroker at `edge` pixels, drawn in
// the outline colour under the glyph. Edge 0 with an edged type draws no outline; edge is
// clamped to 0..9. Thickness 0..9 (5 normal): 7 and above embolden the glyphs.
//
// Text is UTF-8. Positions are the top-left of the text's line box: the baseline lies at
// y + the font's ascent. A glyph's advance is FreeType's rounded advance at the pixel size.
// Rendered glyphs are kept per font handle and code point.
//
// Default settings (size, thickness, type, face) may be set before anything else runs.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Registers a font file (*.ttf, *.ttc, *.otf) for this process only. `path` is a native path,
// handed to the system as it is (a caller that checked where it lies hands over what it
// checked). False when it is no regular file or fontconfig does not take it.
bool Font_AddPrivateFile(std::string_view path);

// True when a face of that family name is installed or registered (no fallback counts).
// `charSet` is accepted and ignored.
bool Font_Exists(std::string_view name, int charSet = -1);

// The file that a name resolves to after the fallbacks; empty when there is none.
std::string Font_ResolveFile(std::string_view name, int* faceIndex = nullptr);

void Font_SetDefaultSize(int size);
void Font_SetDefaultThickness(int thickness);
void Font_SetDefaultType(int type);
void Font_SetDefault(std::string_view name, int charSet);
int Font_GetDefaultSize();
int Font_GetDefaultThickness();
int Font_GetDefaultType();
std::string Font_GetDefaultName();
// Accepted for compatibility; the glyph cache is sized by the family itself.
void Font_SetCacheCharCount(int count);

// A font handle, or -1 when no face can be opened (size below 1 is taken as the default size).
int32_t Font_Create(std::string_view name, int size, int thickness, int type, int charSet, int edge,
                    int italic = 0);
int Font_Delete(int32_t handle);
// Deletes every font handle.
void Font_DeleteAll();
// 1 for a live font handle, 0 otherwise.
int Font_IsValid(int32_t handle);
// Whether rendered glyphs are kept (always 1: every drawing mode keeps them).
int Font_UsesTextureCache();
int Font_GetSize(int32_t handle);
int Font_GetEdge(int32_t handle);
// Height of the line box (ascent + descent) in pixels; -1 for no font.
int Font_GetLineHeight(int32_t handle);

// Width in pixels of the first `bytes` bytes of `text` (all of it when bytes < 0); -1 for no
// font.
int Font_GetTextWidthWith(std::string_view text, int bytes, int32_t handle, int vertical = 0);
// Draws `text` with its top-left at (x, y). Colours are 0xAARRGGBB (Gfx_MakeColor). 0, or
// -1 for no font.
int Font_DrawTextWith(int x, int y, std::string_view text, uint32_t colour, int32_t handle,
                      uint32_t edgeColour = 0xFF000000u, int vertical = 0);
// Draws `text` into `argb`, an image of `width` x `height` premultiplied pixels of its own,
// with its top-left at (x, y), blended over what is there; the graphics family's draw target
// and state stay as they are (a box drawn while the game is in the middle of a frame). 0, or
// -1 for no font or an image smaller than its size.
int Font_DrawTextInto(std::span<uint32_t> argb, int width, int height, int x, int y,
                      std::string_view text, uint32_t colour, int32_t handle);
// The same scaled by (xScale, yScale) about the top-left (x, y).
int Font_DrawScaledF(double x, double y, double xScale, double yScale, std::string_view text,
                     uint32_t colour, int32_t handle, uint32_t edgeColour = 0xFF000000u,
                     int vertical = 0);
// The text's point (cx, cy) (relative to its top-left) placed at (x, y), scaled and turned by
// `angle` radians clockwise.
int Font_DrawRotated(int x, int y, double xScale, double yScale, double cx, double cy, double angle,
                     uint32_t colour, int32_t handle, uint32_t edgeColour, int vertical,
                     std::string_view text);
// Rendered glyphs kept now (all fonts), for tests and benchmarks.
size_t Font_CachedGlyphCount();
