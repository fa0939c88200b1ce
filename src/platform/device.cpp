/*
 * Holds the process's single device, made on first use from PLAYER_DEVICE or installed from
 * outside, and passes the present and window-setting calls on to it after checking their
 * arguments. Also gives Device_Backend a default display and client rectangle for devices that
 * model no real desktop.
 */
#include "platform/device.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/device_backend.h"

namespace {

std::unique_ptr<Device_Backend>& Slot() {
  static auto* slot = new std::unique_ptr<Device_Backend>();  // outlives static destructors
  return *slot;
}

}  // namespace

bool Device_Backend::DisplayRect(int index, Device_Rect& out, bool usable) {
  // Only display 0 exists by default: a fixed 1920x1080 rectangle, whatever `usable` asks for.
  if (index != 0) return false;
  out = {0, 0, 1920, 1080};
  return true;
}

bool Device_Backend::WindowClientRect(Device_Rect& out) {
  int x = 0, y = 0;
  ReadWindowPosition(x, y);
  // Logical size times size rate, rounded to nearest: 640 x 1.5 + 0.5 gives 960.
  const int width = static_cast<int>(window.screenWidth * window.sizeRateX + 0.5);
  const int height = static_cast<int>(window.screenHeight * window.sizeRateY + 0.5);
  out = {x, y, x + width, y + height};
  return true;
}

Device_Backend& Device_Get() {
  std::unique_ptr<Device_Backend>& slot = Slot();
  if (!slot) {
    const char* name = std::getenv("PLAYER_DEVICE");
    // Any value other than "headless", or no value at all, picks the SDL2 device.
    if (name && std::strcmp(name, "headless") == 0) {
      slot = Device_MakeHeadlessFromEnvironment();
    } else {
      slot = Device_MakeSdl();
    }
  }
  return *slot;
}

void Device_Install(std::unique_ptr<Device_Backend> device) {
  std::unique_ptr<Device_Backend>& slot = Slot();
  // The old device gets End before the move below destroys it.
  if (slot) slot->End();
  slot = std::move(device);
}

void Device_Present(const uint32_t* argb, int width, int height, int pitchPixels) {
  // A bad frame is dropped before the device is made or touched.
  if (!argb || width <= 0 || height <= 0 || pitchPixels < width) return;
  Device_Get().Present(argb, width, height, pitchPixels);
}

void Device_SetScreenSize(int width, int height) {
  if (width <= 0 || height <= 0) return;
  Device_Backend& d = Device_Get();
  d.window.screenWidth = width;
  d.window.screenHeight = height;
  d.WindowChanged(Device_WindowChange::Size);
}

void Device_SetScaleFilter(bool bilinear) {
  Device_Get().window.bilinear = bilinear;
}

void Device_SetSoftwareRenderer(bool software) {
  Device_Get().window.softwareRenderer = software;
}

bool Device_IsHeadless() {
  return Device_Get().IsHeadless();
}
