/*
 * Stores the shared draw state in gfx::S(): the blend mode and its parameter, brightness, the
 * sampling filter, the screen scale filter and one restore callback. The setters clamp or
 * normalise their input, so getters and drawing code only read in-range values. Start-up options
 * are passed to the device or accepted and dropped.
 */
#include "platform/gfx_state.h"

#include <algorithm>
#include <utility>

#include "platform/device.h"
#include "platform/gfx_internal.h"

using gfx::S;

// Both fields are written together, and only after the mode passed the switch; for example (2,
// 300) stores mode 2 and parameter 255.
int Gfx_SetBlendMode(int mode, int param) {
  switch (mode) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 10:
    case 11:
      break;
    default:
      return -1;
  }
  S().draw.mode = mode;
  S().draw.param = std::clamp(param, 0, 255);
  return 0;
}

void Gfx_GetBlendMode(int* mode, int* param) {
  if (mode) *mode = S().draw.mode;
  if (param) *param = S().draw.param;
}

void Gfx_SetBright(int red, int green, int blue) {
  int* b = S().draw.bright;
  b[0] = std::clamp(red, 0, 255);
  b[1] = std::clamp(green, 0, 255);
  b[2] = std::clamp(blue, 0, 255);
}

void Gfx_SetDrawFilter(int mode) {
  S().draw.filter = mode == 1 ? 1 : 0;
}
int Gfx_GetDrawFilter() {
  return S().draw.filter;
}

void Gfx_SetScreenScaleFilter(int mode) {
  // The stored value is 0 only for mode 0; the device is told whether mode was 0.
  S().screenScaleFilter = mode == 0 ? 0 : 1;
  Device_SetScaleFilter(mode == 0);
}
int Gfx_GetScreenScaleFilter() {
  return S().screenScaleFilter;
}

void Gfx_SetRestoreCallback(std::function<void()> callback) {
  S().restoreCallback = std::move(callback);
}

void Gfx_RunRestoreCallback() {
  // An empty callback does nothing, so this is harmless before any registration.
  if (S().restoreCallback) S().restoreCallback();
}

void Gfx_SetUseHardware(int flag) {
  Device_SetSoftwareRenderer(flag == 0);
}
void Gfx_SetUseDirect3D11(int) {}
void Gfx_SelectDirect3DVersion(int) {}
void Gfx_SetNewGraphOption1(int) {}
void Gfx_SetNewGraphOption2(int) {}
void Gfx_SetImageLoadOption(int) {}
