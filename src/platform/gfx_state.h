// The draw state every drawing call reads: blend mode and parameter, brightness, sampling;
// plus the start-up options and the screen's scale filter. Formulas: gfx.h.
#pragma once

#include <functional>

// Mode 0, 1, 2, 3, 4, 10 or 11 with a parameter (clamped to 0..255). 0, or -1 for another
// mode (the state is then unchanged).
int Gfx_SetBlendMode(int mode, int param);
void Gfx_GetBlendMode(int* mode, int* param);
// Colour modulation per channel; values outside 0..255 saturate when drawing.
void Gfx_SetBright(int red, int green, int blue);
// Sampling of transformed drawing: 1 bilinear, any other value nearest.
void Gfx_SetDrawFilter(int mode);
int Gfx_GetDrawFilter();

// How the device scales the back screen to the window: 0 bilinear, 1 nearest (the default).
void Gfx_SetScreenScaleFilter(int mode);
int Gfx_GetScreenScaleFilter();

// The one registration of the function the device calls after it lost its drawing device
// (the SDL2 renderer was made again). The software surfaces survive, so the game's reload
// works in place; a display change that only costs the device its texture calls nothing.
// Gfx_RunRestoreCallback runs it (the device; tests).
void Gfx_SetRestoreCallback(std::function<void()> callback);
void Gfx_RunRestoreCallback();

// 0 chooses the device's software renderer for the present (the software drawing setting);
// takes effect when the window is made. The drawing itself is always software.
void Gfx_SetUseHardware(int flag);
// Further start-up options of a hardware renderer; accepted and ignored.
void Gfx_SetUseDirect3D11(int flag);
void Gfx_SelectDirect3DVersion(int version);
void Gfx_SetNewGraphOption1(int flag);
void Gfx_SetNewGraphOption2(int flag);
void Gfx_SetImageLoadOption(int flag);
