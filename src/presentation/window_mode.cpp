// The window keys: F4 steps the window size, F11 switches the screen mode; the system
// variables set the scale and the mode the same way. The maximised state is the one the
// message hook keeps (WindowMaximized), so it never lags behind the window manager's answer.
#include <algorithm>

#include "game_globals.h"
#include "platform/gfx.h"
#include "platform/win.h"
#include "presentation/window_mode.h"

namespace {

constexpr int kIconId = 100;

// The window back to a plain one of `rate`: the size is set a hair larger first, so that a
// window manager that kept the old size still sees a change.
void PlainWindowOfRate(double rate) {
  Win_SetStyleMode(7);
  Win_SetSizeRate(rate + 0.001, -1.0);
  Win_SetStyleMode(7);
  Win_SetSizeRate(rate, -1.0);
}

// A window whose top lies above the screen comes down to y = 0.
void KeepTopOnScreen() {
  int x = 0;
  int y = 0;
  Win_GetPosition(x, y);
  if (y < 0) Win_SetPosition(x, 0);
}

// The display that holds the window: its usable part (without task bars) or all of it.
Win_Rect ScreenOfTheWindow(bool usable) {
  int x = 0;
  int y = 0;
  Win_GetPosition(x, y);
  int display = Win_GetDisplayAtPoint(x, y);
  if (display < 0) display = Win_GetNearestDisplay(x, y);
  Win_Rect r;
  if (!Win_GetDisplayRect(std::max(display, 0), r, usable)) r = {0, 0, 0, 0};
  return r;
}

// F4's plain window of the larger `rate`, standing centred where the smaller window stood and
// moved in just enough for its frame to lie inside `usable`. A window grows from its top-left
// corner, and a window manager pushes one that then passes an edge of the screen back onto
// it, into a corner. One larger than `usable` is left where the window manager puts it.
void GrowAboutTheCentre(int rate, const Win_Rect& usable) {
  const Game_Globals& g = G();
  Win_Rect outer;
  Win_Rect client;
  const bool known = Win_GetWindowRect(outer) && Win_GetClientRect(client);
  PlainWindowOfRate(rate);
  if (!known) return;
  // The frame around the larger window is as wide as it was.
  const int width =
      g.ScreenWidth * rate + (outer.right - outer.left) - (client.right - client.left);
  const int height =
      g.ScreenHeight * rate + (outer.bottom - outer.top) - (client.bottom - client.top);
  if (width > usable.right - usable.left || height > usable.bottom - usable.top) return;
  const int left =
      std::clamp((outer.left + outer.right - width) / 2, usable.left, usable.right - width);
  const int top =
      std::clamp((outer.top + outer.bottom - height) / 2, usable.top, usable.bottom - height);
  Win_SetPosition(left + client.left - outer.left, top + client.top - outer.top);
}

// A plain window of `rate`, set a hundredth larger first, as the system variables do.
void WindowOfRate(double rate) {
  Win_SetStyleMode(7);
  Win_SetSizeRate(rate + 0.01, -1.0);
  Win_SetStyleMode(7);
  Win_SetSizeRate(rate, -1.0);
}

}  // namespace

void ApplyMouseCursorShown() {
  const Game_Globals& g = G();
  const bool inside = g.GameInput.mouseX >= 0 && g.GameInput.mouseX <= g.ScreenWidth &&
                      g.GameInput.mouseY >= 0 && g.GameInput.mouseY <= g.ScreenHeight;
  Win_SetMouseCursorShown(!inside || !Win_IsActive() ? 1 : g.GameSystem.mouseCursorShown);
}

void SetWindowScalePercent(int percent) {
  const Game_Globals& g = G();
  int64_t scale = std::max(percent, 25);
  const Win_Rect screen = ScreenOfTheWindow(false);
  if (screen.right > screen.left && screen.bottom > screen.top && g.ScreenWidth > 0 &&
      g.ScreenHeight > 0) {
    scale = std::min<int64_t>(scale, int64_t{screen.right - screen.left} * 100 / g.ScreenWidth);
    scale = std::min<int64_t>(scale, int64_t{screen.bottom - screen.top} * 100 / g.ScreenHeight);
  }
  Win_Restore();
  WindowOfRate(static_cast<double>(scale) / 100.0);
}

void SetScreenMode(int mode) {
  Game_Globals& g = G();
  const bool wasFullScreen = g.WindowModeFlag == 0;
  switch (mode) {
    case 2:
      g.WindowModeFlag = 0;
      Win_ChangeWindowMode(0);
      Gfx_SetDrawScreen(kGfxBackScreen);
      g.GraphicsRestorePending = true;
      ApplyMouseCursorShown();
      return;
    case 1:
      g.WindowModeFlag = 1;
      Win_ChangeWindowMode(1);
      Gfx_SetDrawScreen(kGfxBackScreen);
      Win_SetStyleMode(2);
      Win_Maximize();
      ApplyMouseCursorShown();
      if (wasFullScreen) g.GraphicsRestorePending = true;
      return;
    case 0: {
      g.WindowModeFlag = 1;
      double rate = Win_GetSizeRate();
      if (rate <= 0.01 || wasFullScreen || g.WindowMaximized == 1) rate = 1.0;
      Win_ChangeWindowMode(1);
      Gfx_SetDrawScreen(kGfxBackScreen);
      Win_Restore();
      ApplyMouseCursorShown();
      if (wasFullScreen) g.GraphicsRestorePending = true;
      WindowOfRate(rate);
      KeepTopOnScreen();
      return;
    }
    default:
      return;
  }
}

void StepWindowSize() {
  Game_Globals& g = G();
  if (g.WindowModeFlag != 1) {
    Win_SetSizeRate(1.0, -1.0);
    KeepTopOnScreen();
  } else {
    const int n = static_cast<int>(Win_GetSizeRate() + 0.01);
    const Win_Rect usable = ScreenOfTheWindow(true);
    const double next = n + 1.01;
    if (g.WindowMaximized == 1) {
      Win_Restore();
      PlainWindowOfRate(1.0);
      Win_SetIconId(kIconId);
      KeepTopOnScreen();
    } else if (g.ScreenWidth * next <= usable.right - usable.left &&
               g.ScreenHeight * next <= usable.bottom - usable.top) {
      Win_Restore();
      GrowAboutTheCentre(n + 1, usable);
      Win_SetIconId(kIconId);
      KeepTopOnScreen();
    } else {
      // The game fills the screen in a window without a border.
      Win_SetStyleMode(2);
      Win_Maximize();
    }
    Win_SetMouseCursorShown(g.GameSystem.mouseCursorShown);
  }
  g.GameScreen.ConfineMouseCursor(-1);
}

void SwitchScreenMode() {
  Game_Globals& g = G();
  if (g.WindowModeFlag <= 0) {
    Win_ChangeWindowMode(1);
    Gfx_SetDrawScreen(kGfxBackScreen);
    g.GraphicsRestorePending = true;
    Win_SetMouseCursorShown(g.GameSystem.mouseCursorShown);
    PlainWindowOfRate(1.0);
    g.WindowModeFlag = 1;
    Win_SetIconId(kIconId);
  } else if (g.WindowMaximized == 1) {
    Win_Restore();
    PlainWindowOfRate(1.0);
    g.WindowModeFlag = 1;
    Win_SetIconId(kIconId);
  } else {
    Win_SetStyleMode(2);
    Win_Maximize();
    g.WindowModeFlag = 1;
  }
}
