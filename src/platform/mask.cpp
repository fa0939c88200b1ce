/*
 * Keeps one mask plane the size of the back screen and a table of mask images keyed by handle.
 * Loading turns each image pixel into one byte through a grey threshold and records each row's
 * span of 1s. Mask_Draw ANDs or ORs an image into the plane; on OR it marks the plane's row blocks
 * from that span, so the block words always cover every 1. Drawing code reaches the plane only
 * through ActivePlane, whose pointer Refresh recomputes. Fill, Draw and ReadPlane fail until
 * Mask_CreateScreen has made the plane.
 */
#include "platform/mask.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

#include "platform/file.h"
#include "platform/gfx_image_io.h"
#include "platform/gfx_surface.h"
#include "platform/handles.h"
#include "platform/log.h"
#include "platform/mask_internal.h"

namespace mask {
namespace {

struct Image {
  std::vector<uint8_t> bits;
  int width = 0;
  int height = 0;
  // rowEnd is one past the last 1: a row 0 0 1 1 0 gives 2 and 4.
  std::vector<int> rowFirst, rowEnd;  // per row, where its 1s begin and end (empty: 0, 0)
};

struct State {
  Plane plane;
  bool planeExists = false;
  bool enabled = false;
  const Plane* active = nullptr;  // &plane while both hold
  std::unordered_map<int32_t, Image> images;

  // Must run after every change to planeExists or enabled, or drawing would test a freed plane or
  // skip a live one.
  void Refresh() { active = planeExists && enabled ? &plane : nullptr; }
};

State& M() {
  static State* state = new State();  // outlives static destructors that still delete
  return *state;
}

// Runs as the Mask-kind deleter: the image entry goes, then its handle.
void Delete(int32_t handle) {
  M().images.erase(handle);
  Handle_Release(handle);
}

void RegisterDeleter() {
  // Installed once, on the first load, through a function-local static set by the lambda.
  static const bool registered = [] {
    Handle_SetDeleter(HandleKind::Mask, Delete);
    return true;
  }();
  (void)registered;
}

// 1 where the straight colour's grey level is 128 or more.
uint8_t BitOf(uint32_t argb) {
  const uint32_t a = argb >> 24;
  // A fully transparent pixel is 0 whatever its colour bytes hold.
  if (a == 0) return 0;
  auto straight = [&](int shift) {
    const uint32_t c = (argb >> shift) & 0xFF;
    // Undoes premultiplication, rounding: a = 128, c = 64 gives (16320 + 64) / 128 = 128, so grey
    // 128 and bit 1.
    return a == 255 ? c : std::min<uint32_t>(255, (c * 255 + a / 2) / a);
  };
  const uint32_t grey = (299 * straight(16) + 587 * straight(8) + 114 * straight(0)) / 1000;
  return grey >= 128 ? 1 : 0;
}

}  // namespace

const Plane* ActivePlane() {
  return M().active;
}

void ResetForScreenMode() {
  Mask_DeleteScreen();
}

}  // namespace mask

using mask::M;

int Mask_CreateScreen() {
  int w = 0;
  int h = 0;
  Gfx_GetScreenSize(&w, &h);
  if (w <= 0 || h <= 0) return -1;
  auto& s = M();
  s.plane.width = w;
  s.plane.height = h;
  // Multiplied in size_t, so a large screen's byte count does not overflow int.
  s.plane.bits.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  s.plane.ResetBlocks(false);
  s.planeExists = true;
  s.Refresh();
  return 0;
}

void Mask_DeleteScreen() {
  auto& s = M();
  // Assigning a fresh Plane also frees its bytes and block words.
  s.plane = mask::Plane{};
  s.planeExists = false;
  s.enabled = false;
  s.Refresh();
}

int Mask_FillScreen(int value) {
  auto& s = M();
  if (!s.planeExists) return -1;
  std::fill(s.plane.bits.begin(), s.plane.bits.end(), value != 0 ? 1 : 0);
  // Fill 1 sets every block bit and fill 0 clears them, matching the bytes just written.
  s.plane.ResetBlocks(value != 0);
  return 0;
}

int32_t Mask_Load(std::string_view path) {
  std::vector<uint8_t> bytes;
  if (!File_ReadAll(path, bytes, kGfxMaxImageFileBytes)) {
    Log_Error("mask: cannot read " + std::string(path) + "\n");
    return -1;
  }
  Gfx_Image image;
  std::string error;
  if (!Gfx_DecodeImage(bytes.data(), bytes.size(), image, error)) {
    Log_Error("mask: " + std::string(path) + ": " + error + "\n");
    return -1;
  }
  mask::Image m;
  m.width = image.width;
  m.height = image.height;
  m.bits.resize(image.argb.size());
  // Each ARGB pixel maps to one byte in the same row order.
  std::transform(image.argb.begin(), image.argb.end(), m.bits.begin(), mask::BitOf);
  m.rowFirst.assign(static_cast<size_t>(m.height), 0);
  m.rowEnd.assign(static_cast<size_t>(m.height), 0);
  for (size_t y = 0; y < static_cast<size_t>(m.height); ++y) {
    const auto begin = m.bits.begin() + static_cast<ptrdiff_t>(y * static_cast<size_t>(m.width));
    const auto end = begin + m.width;
    const auto first = std::find(begin, end, 1);
    if (first == end) continue;
    m.rowFirst[y] = static_cast<int>(first - begin);
    // Searching back from the row's end stops at its last 1; base() is the position after it, so
    // rowEnd is exclusive.
    m.rowEnd[y] = static_cast<int>(
        std::find(std::make_reverse_iterator(end), std::make_reverse_iterator(first), 1).base() -
        begin);
  }
  mask::RegisterDeleter();
  const int32_t handle = Handle_Allocate(HandleKind::Mask);
  if (handle < 0) return -1;
  M().images.emplace(handle, std::move(m));
  return handle;
}

int Mask_GetSize(int* width, int* height, int32_t mask) {
  auto& images = M().images;
  const auto it = images.find(mask);
  const bool found = it != images.end();
  if (width) *width = found ? it->second.width : 0;
  if (height) *height = found ? it->second.height : 0;
  return found ? 0 : -1;
}

int Mask_Draw(int x, int y, int32_t mask, int mode) {
  auto& s = M();
  const auto it = s.images.find(mask);
  if (it == s.images.end() || !s.planeExists || (mode != 0 && mode != 1)) return -1;
  const mask::Image& m = it->second;
  mask::Plane& p = s.plane;
  // Clipped in 64 bits: a stamp far outside the plane touches nothing.
  const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
  // Summed in 64 bits so x plus the width cannot overflow: x = -10, width 30, plane 100 gives
  // columns 0 to 20, read from image column 10.
  const int64_t x1 = std::min<int64_t>(int64_t{x} + m.width, p.width);
  const int64_t y1 = std::min<int64_t>(int64_t{y} + m.height, p.height);
  for (int64_t py = y0; py < y1; ++py) {
    uint8_t* row = p.bits.data() + py * p.width;
    const uint8_t* src = m.bits.data() + (py - y) * m.width + (x0 - x);
    const int64_t n = x1 - x0;
    if (mode == 0) {
      // AND only clears bytes, so block bits stay set, now possibly over 0s, as the plane allows.
      for (int64_t i = 0; i < n; ++i) row[x0 + i] &= src[i];
      continue;
    }
    for (int64_t i = 0; i < n; ++i) row[x0 + i] |= src[i];
    // The stamp row's 1s, clipped, mark the row's blocks.
    const auto stampRow = static_cast<size_t>(py - y);
    const int64_t first = std::max<int64_t>(x + int64_t{m.rowFirst[stampRow]}, x0);
    const int64_t end = std::min<int64_t>(x + int64_t{m.rowEnd[stampRow]}, x1);
    // With rowFirst 5, rowEnd 9 and x = 100, pixels 105 to 108 are marked, after clipping.
    if (first < end) p.rowBlocks[static_cast<size_t>(py)] |= p.BlocksOf(first, end);
  }
  return 0;
}

void Mask_DeleteAll() {
  auto& images = M().images;
  // Handles are released first and the map cleared in one step, so no entry is erased while the
  // loop walks it.
  for (const auto& [handle, image] : images) Handle_Release(handle);
  images.clear();
}

void Mask_SetEnabled(int flag) {
  auto& s = M();
  s.enabled = flag != 0;
  s.Refresh();
}

bool Mask_GetEnabled() {
  return M().enabled;
}

bool Mask_ReadPlane(std::vector<uint8_t>& out, int* width, int* height) {
  const auto& s = M();
  if (!s.planeExists) return false;
  // Only the bytes are copied, not the block words.
  out = s.plane.bits;
  if (width) *width = s.plane.width;
  if (height) *height = s.plane.height;
  return true;
}
