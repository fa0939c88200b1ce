// Graphic handles and surfaces: the back screen, work screens, sub-graphics (views), the draw
// target, the flip, screen captures and soft images. Formulas and conventions: gfx.h.
#pragma once

#include <cstdint>
#include <vector>

constexpr int32_t kGfxBackScreen = -2;

// Sets the game's resolution: a back screen of width x height, opaque black. Depth 16/24/32
// and the refresh rate are accepted and ignored. 0 on success, -1 for a size of 0 or less or
// above 16384 on a side (the old back screen then stays).
int Gfx_SetGraphMode(int width, int height, int colourDepth, int refreshRate);
// The back screen's size (0, 0 before Gfx_SetGraphMode).
void Gfx_GetScreenSize(int* width, int* height);

// A drawable screen of w x h: with alphaFlag 1 transparent black, else opaque black.
int32_t Gfx_MakeScreen(int width, int height, int alphaFlag);
// An opaque black graphic of w x h, a target for screen copies (also drawable).
int32_t Gfx_MakeGraph(int width, int height, int alphaFlag);
// A view of (x, y, w, h) inside `source` (clipped to it) sharing its pixels; -1 when the
// source is no graphic or the clipped view is empty.
int32_t Gfx_CreateSubGraph(int x, int y, int width, int height, int32_t source);
// A new graphic holding a copy of `argb` (premultiplied, pitch in pixels).
int32_t Gfx_CreateFromPixels(const uint32_t* argb, int width, int height, int pitchPixels);

// 0 and the size, or -1 (and 0, 0) for no graphic. -2 gives the back screen's size.
int Gfx_GetSize(int32_t handle, int* width, int* height);
// Deletes a graphic or soft image (what Sys_DeleteHandle calls for them). Views of a deleted
// graphic keep the pixels alive. The draw target returns to the back screen when deleted.
int Gfx_DeleteGraph(int32_t handle);
// Deletes every graphic (soft images stay). Harmless at any time, also after the end.
void Gfx_DeleteAllGraphs(int logFlag);
// The number of live graphic handles (sub-graphics and screens included, soft images not).
int Gfx_GetGraphHandleCount();

// 0xFFRRGGBB with each channel clamped to 0..255.
uint32_t Gfx_MakeColor(int red, int green, int blue);

// The draw target: -2 (back screen) or a graphic made by Gfx_MakeScreen / Gfx_MakeGraph or a
// view of one. 0 on success, -1 (target unchanged) otherwise.
int Gfx_SetDrawScreen(int32_t handle);
int32_t Gfx_GetDrawScreen();
// Fills the draw target with black (transparent black on a screen made with alpha).
void Gfx_ClearScreen();
// Hands the back screen to the device. The back screen keeps its content.
void Gfx_Flip();

// Copies the rectangle (x1, y1)-(x2, y2) of the draw target into `graph` at (0, 0), clipped
// to both; pixels are copied as they are. 0 or -1.
int Gfx_CopyScreenToGraph(int x1, int y1, int x2, int y2, int32_t graph, int useClientFlag = 1);

// Soft images: CPU buffers (opaque black at first) outside the graphic count.
int32_t Gfx_MakeSoftImage(int width, int height);
int Gfx_CopyScreenToSoftImage(int x1, int y1, int x2, int y2, int32_t softImage);
int32_t Gfx_CreateFromSoftImage(int32_t softImage);
int Gfx_DeleteSoftImage(int32_t softImage);
void Gfx_DeleteAllSoftImages();

// Pixel access for tests, the device and other platform families. 0 outside the graphic.
uint32_t Gfx_GetPixel(int32_t handle, int x, int y);
// Copies a graphic's view (or the back screen) into `out`, row by row; false for none.
bool Gfx_ReadPixels(int32_t handle, std::vector<uint32_t>& out, int* width, int* height);
// Overwrites the view's pixels from `argb` (premultiplied), clipped to the view.
int Gfx_WritePixels(int32_t handle, const uint32_t* argb, int width, int height, int pitchPixels);
