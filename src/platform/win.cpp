/*
 * Keeps the game window's settings in the device's window state and tells the device which setting
 * changed, so the device can apply it. Queries of activity, position, rectangles, display count,
 * cursor and colour depth pass straight to the device. Searches for the display at or nearest a
 * point are computed here over the device's display rectangles. A file-level pointer holds the
 * message hook, which devices reach through Win_CallMessageHook.
 */
#include "platform/win.h"

#include <algorithm>
#include <string>

#include "platform/device_backend.h"
#include "platform/gfx_state.h"

namespace {

// Null until Win_SetMessageHook; Win_CallMessageHook does nothing while it is null.
Win_MessageHook g_hook = nullptr;

// Each setter writes here first and only then calls Changed, so the device sees the new value when
// it handles the notice.
Device_WindowState& Window() {
  return Device_Get().window;
}
void Changed(Device_WindowChange what) {
  Device_Get().WindowChanged(what);
}

}  // namespace

bool Win_IsActive() {
  return Device_Get().IsActive();
}
bool Win_IsEnding() {
  return Device_Get().IsEnding();
}

void Win_SetTitle(std::string_view utf8) {
  Window().title = std::string(utf8);
  Changed(Device_WindowChange::Title);
}

void Win_SetIconId(int id) {
  Window().iconId = id;
  Changed(Device_WindowChange::Icon);
}

void Win_SetStyleMode(int mode) {
  Window().styleMode = mode;
  Changed(Device_WindowChange::Style);
}

void Win_SetSizeRate(double x, double y) {
  // Only -1 copies x. Both rates are then raised to at least 0.1, so (0.05, -1) gives 0.1 on both
  // axes.
  if (y == -1.0) y = x;
  Window().sizeRateX = std::max(x, 0.1);
  Window().sizeRateY = std::max(y, 0.1);
  Changed(Device_WindowChange::Size);
}

double Win_GetSizeRate() {
  return Window().sizeRateX;
}

void Win_GetPosition(int& x, int& y) {
  Device_Get().ReadWindowPosition(x, y);
}

bool Win_GetClientRect(Win_Rect& out) {
  Device_Rect r;
  if (!Device_Get().WindowClientRect(r)) return false;
  // On failure `out` is left untouched and false is returned.
  out = {r.left, r.top, r.right, r.bottom};
  return true;
}

void Win_SetPosition(int x, int y) {
  Window().x = x;
  Window().y = y;
  Window().positionSet = true;
  Changed(Device_WindowChange::Position);
}

void Win_SetSizeChangeEnabled(int enabled, int fitScreen) {
  Window().resizable = enabled != 0;
  Changed(Device_WindowChange::Resizable);
}

int Win_ChangeWindowMode(int windowed) {
  Window().windowed = windowed != 0;
  Changed(Device_WindowChange::Mode);
  // Returns 0 whatever the device does with the Mode notice.
  return 0;
}

bool Win_IsWindowed() {
  return Window().windowed;
}

void Win_SetDisplayIndex(int index) {
  Window().displayIndex = index;
  Changed(Device_WindowChange::Display);
}

int Win_GetDisplayCount() {
  return Device_Get().DisplayCount();
}

bool Win_GetDisplayRect(int index, Win_Rect& out, bool usable) {
  Device_Rect r;
  if (!Device_Get().DisplayRect(index, r, usable)) return false;
  out = {r.left, r.top, r.right, r.bottom};
  return true;
}

int Win_GetDisplayAtPoint(int x, int y) {
  for (int i = 0, n = Win_GetDisplayCount(); i < n; ++i) {
    Win_Rect r;
    // Right and bottom are exclusive: a display with left 0 and right 1920 holds x 0 to 1919.
    // Displays whose rectangle can't be read are skipped, and the lowest matching index wins.
    if (Win_GetDisplayRect(i, r) && x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
      return i;
    }
  }
  return -1;
}

int Win_GetNearestDisplay(int x, int y) {
  int best = 0;
  int64_t bestDistance = -1;
  for (int i = 0, n = Win_GetDisplayCount(); i < n; ++i) {
    Win_Rect r;
    if (!Win_GetDisplayRect(i, r)) continue;
    // Distance from the point to the rectangle (0 inside it), squared.
    const int64_t dx = std::max<int64_t>({int64_t{r.left} - x, 0, int64_t{x} - (r.right - 1)});
    const int64_t dy = std::max<int64_t>({int64_t{r.top} - y, 0, int64_t{y} - (r.bottom - 1)});
    const int64_t distance = dx * dx + dy * dy;
    // Strictly smaller keeps the lowest index on ties. If no rectangle can be read, best stays 0.
    if (bestDistance < 0 || distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return best;
}

void Win_GetCursorDesktopPos(int& x, int& y) {
  Device_Get().CursorDesktopPos(x, y);
}

int Win_GetDesktopColorBits() {
  return Device_Get().DesktopColorBits();
}

void Win_SetRunInBackground(int flag) {
  // Only stored; unlike the other setters it sends no change notice.
  Window().runInBackground = flag != 0;
}

void Win_SetMouseCursorShown(int shown) {
  Window().cursorShown = shown != 0;
  Changed(Device_WindowChange::Cursor);
}

bool Win_IsMouseCursorShown() {
  return Window().cursorShown;
}

void Win_Maximize() {
  // Only a notice: the maximised flag read by Win_IsMaximized is never written here.
  Changed(Device_WindowChange::Maximize);
}
void Win_Restore() {
  Changed(Device_WindowChange::Restore);
}
bool Win_IsMaximized() {
  return Window().maximized;
}

void Win_SetMessageHook(Win_MessageHook hook) {
  g_hook = hook;
}
void Win_SetHookResultUsed(int used) {}  // the hooks of this program never consume a message

void Win_CallMessageHook(uint32_t message, uintptr_t wordParam) {
  // The hook's int result is dropped and the long parameter is always 0.
  if (g_hook) g_hook(Win_GetMainWindow(), message, wordParam, 0);
}

intptr_t Win_GetMainWindow() {
  // A constant 1, so the window value the hook receives is never zero.
  return 1;
}

void Device_CallRestoreCallback() {
  Gfx_RunRestoreCallback();
}
