// The reload of every graphic after the graphics device was reset (the platform's restore
// callback) or the program changed its screen mode (RestoreGraphics), and two small window
// callbacks: the hook that keeps the maximised state, and the collector of the monitors'
// rectangles at start-up.
//
// On this platform every image lives in memory and survives a device reset, so the reloads
// decode each file again in place: handles stay valid, nothing a running command holds goes
// stale. The work screens keep their pixels (the frozen screen and the transition capture)
// and are made again only when the screen's size changed; a reserved common event is kept.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The direct reload (after a change of screen mode): the windows' graphics, the loaded
// graphics, the text icons, the pictures (flag 1), the work screens and the transition
// graphic, then GameScreen.tilesChanged so the next frame reloads the map's tiles.
void RestoreGraphics();
// The same with the flag 0, registered with the platform (Gfx_SetRestoreCallback).
void RestoreGraphicsCallback();

// RestoreGraphics asked for where it may not run now (an error box, the screenshot notice,
// a write of the screen-mode variable): RunRequestedGraphicsRestore carries it out once the
// frame loop has finished its pass.
void RequestGraphicsRestore();
void RunRequestedGraphicsRestore();

// The message hook: system command 0x0112 with 0xF120 (restore) sets WindowMaximized to 0,
// with 0xF030 (maximise) to 1; anything else leaves it. Never consumes a message (0).
int TrackMaximizeHook(intptr_t window, uint32_t message, uintptr_t wordParam, intptr_t longParam);

// Monitor rectangles (left, top, right, bottom) gathered at start-up; at most 32.
struct Game_MonitorList {
  static constexpr size_t kCapacity = 32;
  std::vector<std::array<int32_t, 4>> rects;
};
// Appends `rect` while the list has room; a full list ignores it. Always 1 (go on).
int CollectMonitorRect(const std::array<int32_t, 4>& rect, Game_MonitorList& list);

// Start-up's display choice: the configured display (Display_Number > 0, from 1) or the
// default one, and MonitorRect: the configured display's rectangle, or the one under the
// mouse cursor among the listed monitors (the nearest when the cursor lies on none of them).
void ChooseDisplayAndMonitorRect();
