// The mask family: one mask screen and the mask images stamped into it.
//
// The mask screen is a plane of one byte per pixel of the back screen (its size when the
// plane was made). 0 lets drawing through, 1 keeps it out: a fresh plane masks nothing.
// While masking is enabled and the plane exists, every pixel that a drawing operation
// writes into the current draw target (images in every form, boxes, lines, ovals,
// triangles, drawing through a rule, glyph coverage) is left as it was where the plane
// holds 1 at the same (x, y) of the target. Pixels of a target beyond the plane's size are
// never masked. Clearing a screen, filters and reading or writing pixels directly are not
// drawing and are never masked. Gfx_SetGraphMode deletes the plane and switches masking off
// (the plane no longer fits the screen).
//
// Mask images are Mask-kind handles (platform/handles.h); Sys_CloseHandle deletes one. A
// mask image pixel is 1 when its grey level (299 R + 587 G + 114 B) / 1000 is 128 or more
// (white keeps drawing out), of the straight colour; alpha plays no other part.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// (Re)makes the plane at the back screen's size, all 0. 0, or -1 when there is no back
// screen yet.
int Mask_CreateScreen();
// Frees the plane; masking is switched off.
void Mask_DeleteScreen();
// Sets every byte of the plane: 0 for value 0, 1 for any other value. -1 without a plane.
int Mask_FillScreen(int value);
// Loads an image file through the file layer as a mask image; its handle, or -1.
int32_t Mask_Load(std::string_view path);
// The size of a mask image; 0, or -1 (sizes 0) for a handle that is no mask.
int Mask_GetSize(int* width, int* height, int32_t mask);
// Combines a mask image into the plane with its top-left corner at (x, y), clipped to the
// plane: mode 0 ANDs each plane byte with the image's bit, 1 ORs it in. Any other mode, a
// handle that is no mask or a missing plane draws nothing and gives -1.
int Mask_Draw(int x, int y, int32_t mask, int mode);
// Deletes every mask image.
void Mask_DeleteAll();
// 1 masks the drawing that follows (while the plane exists), 0 does not.
void Mask_SetEnabled(int flag);
// Whether masking is switched on (whatever the plane).
bool Mask_GetEnabled();
// A copy of the plane and its size; false (and nothing copied) without a plane. For tests
// and for keeping the plane across a device reset.
bool Mask_ReadPlane(std::vector<uint8_t>& out, int* width, int* height);
