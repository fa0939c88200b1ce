/*
 * Thin checks and type conversions between the Win_ debug-window calls and the device backend,
 * which does the window work. Open and present reject empty or undersized input before forwarding.
 * Close forwards unchanged. Events taken from the device are copied field by field into Win_
 * types. The game window's outer rectangle and opening a path on the desktop are forwarded the
 * same way.
 */
#include "platform/win_debug.h"

#include <string>

#include "platform/device_backend.h"
#include "platform/sys.h"

namespace {

Device_Rect ToDevice(const Win_Rect& r) {
  return {r.left, r.top, r.right, r.bottom};
}

}  // namespace

bool Win_DebugWindowOpen(const Win_Rect& place, const Win_Rect& saveButton, std::string_view title,
                         std::span<const Win_Rect> scrollBars) {
  // A place with zero or negative width or height gives false without reaching the device.
  if (place.right <= place.left || place.bottom <= place.top) return false;
  std::vector<Device_Rect> hot;
  // Scroll-bar rectangles are copied into a vector the device can take by reference.
  for (const Win_Rect& r : scrollBars) hot.push_back(ToDevice(r));
  return Device_Get().DebugWindowOpen(ToDevice(place), ToDevice(saveButton), title, hot);
}

void Win_DebugWindowPresent(std::span<const uint32_t> argb, int width, int height,
                            std::string_view text) {
  // Needs at least width*height pixels, with the product taken in size_t: 640x480 needs 307,200
  // entries, and any extra entries are ignored.
  if (width <= 0 || height <= 0 || argb.size() < static_cast<size_t>(width) * height) return;
  Device_Get().DebugWindowPresent(argb.data(), width, height, text);
}

void Win_DebugWindowClose() {
  Device_Get().DebugWindowClose();
}

Win_DebugWindowEvents Win_DebugWindowTakeEvents() {
  const Device_DebugEvents e = Device_Get().DebugWindowTakeEvents();
  Win_DebugWindowEvents out;
  out.closeClicked = e.closeClicked;
  out.saveClicked = e.saveClicked;
  out.wheelSteps = e.wheelSteps;
  out.sideSteps = e.sideSteps;
  for (const Device_Point& p : e.presses) out.presses.push_back({p.x, p.y});
  out.held = e.held;
  out.pointer = {e.pointer.x, e.pointer.y};
  return out;
}

bool Win_GetWindowRect(Win_Rect& out) {
  Device_Rect r;
  if (!Device_Get().WindowOuterRect(r)) return false;
  out = {r.left, r.top, r.right, r.bottom};
  return true;
}

bool Sys_OpenWithDesktop(std::string_view path) {
  // Only paths beginning with '/' are passed on; empty or relative ones give false.
  if (path.empty() || path.front() != '/') return false;
  return Device_Get().OpenWithDesktop(std::string(path));
}
