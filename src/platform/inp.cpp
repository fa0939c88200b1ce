/*
 * Serves keyboard, mouse, pad and touch reads from the backend returned by Device_Get. Pad
 * readings are cached per generation: InpInternal_NextGeneration bumps a counter, and ReadPad asks
 * the device again only when a pad's cached generation differs from it, so all reads between two
 * message pumps see the same values. Stick axes pass through the shared dead zone, and
 * Inp_GetPadBits folds pad 1's hat, left stick and buttons into one word.
 */
#include "platform/inp.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/device_backend.h"
#include "platform/inp_internal.h"

namespace {

// Fraction of full deflection, kept within 0..1 by Inp_SetPadDeadZone and read by ApplyDeadZone on
// every axis conversion.
double g_deadZone = 0.0;

// Pads are read once per message pump, so that the frame's two or three reads agree.
struct PadCache {
  // Starts at the maximum so it differs from the counter on the first read of each pad.
  uint64_t generation = ~uint64_t{0};
  Device_PadRaw raw;
};
uint64_t g_generation = 0;
PadCache g_pads[4];

const Device_PadRaw& ReadPad(int pad) {
  static const Device_PadRaw kNone;
  // Pad numbers outside 1..4 get a default-constructed reading that is never cached.
  if (pad < 1 || pad > 4) return kNone;
  PadCache& c = g_pads[pad - 1];
  if (c.generation != g_generation) {
    c.raw = Device_Get().ReadPad(pad);
    c.generation = g_generation;
  }
  return c.raw;
}

// A raw axis (-32768..32767) as -1000..1000 with the dead zone cut out and the rest
// stretched to the full range again.
int ApplyDeadZone(int raw) {
  double v = std::clamp(raw / 32767.0, -1.0, 1.0);
  double a = std::fabs(v);
  if (a <= g_deadZone) return 0;
  // Example with a zone of 0.2: raw 16384 gives a = 0.5 and (0.5 - 0.2) / 0.8 = 0.375, which
  // becomes 375, while raw -6000 gives a ≈ 0.183 and reads 0. Raw -32768 is clamped to -1.0 first.
  double scaled = g_deadZone < 1.0 ? (a - g_deadZone) / (1.0 - g_deadZone) : 0.0;
  int out = static_cast<int>(std::lround(scaled * 1000.0));
  return v < 0 ? -out : out;
}

}  // namespace

// One call invalidates all four pad caches at once.
void InpInternal_NextGeneration() {
  ++g_generation;
}

void Inp_SetUseDirectInput(int use) {}

int Inp_GetKeyStates(std::span<uint8_t, 256> keys) {
  // Zeroed first, so an inactive window reports no held keys.
  std::fill(keys.begin(), keys.end(), 0);
  Device_Backend& d = Device_Get();
  if (d.IsActive()) d.ReadKeys(keys.data());
  return 0;
}

void Inp_GetMousePos(int& x, int& y) {
  Device_Get().MousePos(x, y);
}
void Inp_SetMousePos(int x, int y) {
  Device_Get().WarpMouse(x, y);
}
int Inp_GetMouseButtons() {
  return Device_Get().MouseButtons();
}
int Inp_GetMouseWheel() {
  return Device_Get().TakeWheel();
}

void Inp_SetPadDeadZone(double zone) {
  g_deadZone = std::clamp(zone, 0.0, 1.0);
}

int Inp_GetPadDirectState(int pad, Inp_PadDirectState& out) {
  // Reset before reading, so a missing pad leaves the centred defaults with hats at -1.
  out = Inp_PadDirectState{};
  const Device_PadRaw& raw = ReadPad(pad);
  if (!raw.present) return -1;
  int* axes[6] = {&out.x, &out.y, &out.z, &out.rx, &out.ry, &out.rz};
  for (int i = 0; i < 6; ++i) *axes[i] = ApplyDeadZone(raw.axes[i]);
  for (int i = 0; i < 2; ++i) {
    // Raw axes 6 and 7 are the sliders: scaled to ±1000 like the sticks but without the dead zone.
    out.sliders[i] =
        static_cast<int>(std::lround(std::clamp(raw.axes[6 + i] / 32767.0, -1.0, 1.0) * 1000));
  }
  std::copy(std::begin(raw.hats), std::end(raw.hats), out.pov);
  std::copy(std::begin(raw.buttons), std::end(raw.buttons), out.buttons);
  return 0;
}

uint32_t Inp_GetPadBits() {
  Inp_PadDirectState s;
  if (Inp_GetPadDirectState(1, s) != 0) return 0;
  uint32_t bits = 0;
  int hat = s.pov[0];
  if (hat >= 0) {
    // Eight hat positions, 45 degrees apart, from up clockwise.
    static const uint32_t kHatBits[8] = {8, 8 | 4, 4, 4 | 1, 1, 1 | 2, 2, 2 | 8};
    // Rounds to the nearest 45° sector. For example, 4500 gives (4500 + 2250) / 4500 = 1, which is
    // up-right (8 | 4), and 33750 gives 8 % 8 = 0, which is up.
    bits |= kHatBits[((hat + 2250) / 4500) % 8];
  }
  // Any stick value left after the dead zone counts. Positive y is down.
  if (s.y > 0) bits |= 1;
  if (s.x < 0) bits |= 2;
  if (s.x > 0) bits |= 4;
  if (s.y < 0) bits |= 8;
  // Buttons 0..27 land on bits 4..31, so buttons 28..31 are not reported.
  for (int i = 0; i < 28; ++i) {
    if (s.buttons[i]) bits |= 0x10u << i;
  }
  return bits;
}

int Inp_GetPadXState(int pad, Inp_PadXState& out) {
  out = Inp_PadXState{};
  const Device_PadRaw& raw = ReadPad(pad);
  // Needs both a present pad and an XInput-like reading; otherwise the triggers stay -1.
  if (!raw.present || !raw.hasX) return -1;
  std::copy(std::begin(raw.xButtons), std::end(raw.xButtons), out.buttons);
  out.leftTrigger = raw.triggers[0];
  out.rightTrigger = raw.triggers[1];
  out.thumbLX = raw.thumbs[0];
  out.thumbLY = raw.thumbs[1];
  out.thumbRX = raw.thumbs[2];
  out.thumbRY = raw.thumbs[3];
  return 0;
}

int Inp_GetTouchCount() {
  return Device_Get().TouchCount();
}

bool Inp_GetTouchPoint(int index, int& x, int& y, int& id) {
  // Negative indexes are rejected before the device is asked.
  return index >= 0 && Device_Get().TouchPoint(index, x, y, id);
}
