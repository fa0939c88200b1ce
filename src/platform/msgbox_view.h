// What a message box shows, drawn by the player's own font code into pixels of its own, so
// that a box reads the same in every interface language on any desktop: the window system's
// boxes print what their fonts lack (Japanese on a machine set up with a C locale) as garbage.
// The device shows the pixels in a window titled with the box's caption.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/msgbox.h"

struct MsgBox_Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool Holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// The face the boxes use (found through the font family's fallbacks: a face that holds both
// Japanese and Latin letters) and its size in pixels.
inline constexpr std::string_view kMsgBoxFace = "MS UI Gothic";
inline constexpr int kMsgBoxFontSize = 16;
inline constexpr uint32_t kMsgBoxGround = 0xFFF0F0F0u;
inline constexpr uint32_t kMsgBoxInk = 0xFF000000u;

struct MsgBox_View {
  int width = 0, height = 0;
  std::vector<uint32_t> argb;  // opaque, width x height
  int buttonCount = 1;         // 1: OK; 2: OK and Cancel
  std::array<MsgBox_Rect, 2> buttons;
  // The text's lines as laid out (long lines broken to the box's width), with the top-left
  // of each.
  std::vector<std::string_view> lines;
  std::vector<std::array<int, 2>> lineAt;
};

// How wide a box's lines may grow on a display `displayWidth` pixels wide: lines break
// beyond it, as a system box's do, so the box stays on the display.
int MsgBox_TextWidthLimit(int displayWidth);

// Lays out `text` (UTF-8; lines end with CR LF, LF or CR; lines wider than `textWidthLimit`
// broken) and the buttons (`buttons` 0: OK, 1: OK and Cancel, named by `labels`, each as
// wide as the wider word needs) and draws them. `focused` is
// the button with the keyboard's focus, `pressed` the one held down by the mouse (-1 none).
// False when no font can be made: the caller falls back to the standard error stream.
// `view.lines` point into `text`.
bool MsgBox_Draw(std::string_view text, int buttons, const MsgBox_Labels& labels, int focused,
                 int pressed, int textWidthLimit, MsgBox_View& view);
