#include "shell/graphics_restore.h"

#include <algorithm>

#include "game_globals.h"
#include "platform/gfx.h"
#include "platform/win.h"
#include "presentation/choice_window.h"
#include "presentation/font_cache.h"
#include "presentation/graphic_cache.h"
#include "presentation/message_window.h"
#include "shell/shell_links.h"

namespace {

constexpr uint32_t kSystemCommand = 0x0112;
constexpr uintptr_t kRestoreCommand = 0xF120;
constexpr uintptr_t kMaximizeCommand = 0xF030;

// The work screens are made again only when the screen's size changed since they were made;
// their pixels (the frozen screen, the transition's capture) and a common event reserved for
// the idle main context survive.
void KeepOrMakeWorkScreens(Game_Screen& screen) {
  const Game_Globals& g = G();
  const int scale = std::max(1, g.ScreenScale);
  int w = 0;
  int h = 0;
  Gfx_GetSize(screen.workScreen2, &w, &h);
  if (w == g.ScreenWidth / scale * scale && h == g.ScreenHeight / scale * scale) return;
  const int32_t reserved = screen.reservedCommonEvent;
  screen.CreateWorkScreens();
  screen.reservedCommonEvent = reserved;
}

void Restore(int mode) {
  Game_Globals& g = G();
  // Every path of the game is absolute here: the current folder plays no part.
  if (g.ActiveChoiceWindow != nullptr) g.ActiveChoiceWindow->LoadGraphics();
  if (g.ActiveMessageWindow != nullptr) g.ActiveMessageWindow->LoadCursorGraphic();
  // In place whatever the mode: the images survived, and holders of handles (the renderer's
  // image tiles, the sprites) stay valid.
  ReLoadGraphic(0);
  LoadTextIcons();
  // Every picture reloads its image (the capture graphics and the mask plane with them).
  ShellLinks().ReloadPictures(mode);
  g.GameSystem.RestoreEffectScreen();
  Game_Screen& screen = g.GameScreen;
  KeepOrMakeWorkScreens(screen);
  screen.SetTransitionGraphic(-2, 0, false);
  screen.tilesChanged = true;
}

}  // namespace

void RestoreGraphics() {
  Restore(1);
}

void RestoreGraphicsCallback() {
  Restore(0);
}

void RequestGraphicsRestore() {
  G().GraphicsRestorePending = true;
}

void RunRequestedGraphicsRestore() {
  Game_Globals& g = G();
  if (!g.GraphicsRestorePending) return;
  g.GraphicsRestorePending = false;
  RestoreGraphics();
}

int TrackMaximizeHook(intptr_t, uint32_t message, uintptr_t wordParam, intptr_t) {
  if (message != kSystemCommand) return 0;
  if (wordParam == kRestoreCommand) G().WindowMaximized = 0;
  if (wordParam == kMaximizeCommand) G().WindowMaximized = 1;
  return 0;
}

int CollectMonitorRect(const std::array<int32_t, 4>& rect, Game_MonitorList& list) {
  if (list.rects.size() < Game_MonitorList::kCapacity) list.rects.push_back(rect);
  return 1;
}

void ChooseDisplayAndMonitorRect() {
  Game_Globals& g = G();
  const int count = Win_GetDisplayCount();
  const auto rectOf = [](int index, std::array<int32_t, 4>& out) {
    Win_Rect r;
    if (!Win_GetDisplayRect(index, r)) return false;
    out = {r.left, r.top, r.right, r.bottom};
    return true;
  };
  int cx = 0;
  int cy = 0;
  Win_GetCursorDesktopPos(cx, cy);
  if (g.Display_Number > 0) {
    Win_SetDisplayIndex(g.Display_Number - 1);
    // The debug window is placed on this display; one that does not exist gives the nearest.
    if (rectOf(g.Display_Number - 1, g.MonitorRect)) return;
    rectOf(Win_GetNearestDisplay(cx, cy), g.MonitorRect);
    return;
  }
  Win_SetDisplayIndex(-1);
  Game_MonitorList list;
  for (int i = 0; i < count; ++i) {
    std::array<int32_t, 4> rect;
    if (rectOf(i, rect)) CollectMonitorRect(rect, list);
  }
  // The monitor under the cursor among those listed; the nearest when it lies on none.
  int index = Win_GetDisplayAtPoint(cx, cy);
  if (index < 0 || static_cast<size_t>(index) >= list.rects.size()) {
    index = Win_GetNearestDisplay(cx, cy);
  }
  if (index >= 0 && static_cast<size_t>(index) < list.rects.size()) {
    g.MonitorRect = list.rects[static_cast<size_t>(index)];
  } else {
    rectOf(index, g.MonitorRect);
  }
}
