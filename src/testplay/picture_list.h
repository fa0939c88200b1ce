// The picture list (F7 in test play): every picture now shown, four lines each, page by
// page over the dimmed game screen: number, position, anchor, size and source; opacity,
// angle, zoom, the frames left of its movement and the delay of its queued commands; the
// events that last showed and moved it; and a small map of where it lies on the screen.
// Confirm, a click, down or the wheel toward the author turn a page forward (past the last
// page confirm or a click leaves), up or the wheel away turn back; cancel, Ctrl or the right
// button leave and keep the page for the next opening. With Shift or the middle button held
// at the opening, only the pictures under the mouse are listed.
#pragma once

#include <cstdint>

// Entries per page and the line height for a screen: every picture takes four lines.
struct Game_PictureListLayout {
  int lineHeight = 10;
  int perPage = 11;
};
Game_PictureListLayout PictureListLayout(int screenHeight, int tileSize, int screenScale);

// Returns when the author leaves the list; at once outside test play; with run state -1
// when the window closes meanwhile.
void ShowPictureList();
