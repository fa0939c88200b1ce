// A scroll bar of the debug log window's log field: an arrow button at each end, the track
// between them and a thumb whose length is the share of the content in view. Content and
// view are counted in the bar's own unit (lines for the vertical bar, pixels for the
// horizontal one); the offset is the first unit in view, 0 to total - visible.
#pragma once

#include "platform/win.h"

struct Game_ScrollBar {
  enum class Part { None, Back, Forward, PageBack, PageForward, Thumb };

  Win_Rect area;  // window pixels, the arrows included
  bool vertical = true;

  // The thumb's rectangle; the whole track when everything is in view.
  Win_Rect Thumb(int total, int visible, int offset) const;
  // What (x, y) falls on.
  Part Hit(int x, int y, int total, int visible, int offset) const;
  // The offset that puts the thumb's leading edge at `along` (window pixels along the bar),
  // for a thumb dragged by the pointer; clamped to the content.
  int OffsetForThumbAt(int along, int total, int visible) const;
  // Draws the bar on the current draw target.
  void Draw(int total, int visible, int offset) const;

 private:
  int Thickness() const;
  int TrackStart() const;
  int TrackLength() const;
};
