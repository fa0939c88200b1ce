/*
 * Works out a scroll bar's geometry from its area alone. The short side is the thickness and also
 * each arrow's length, and the track lies between the arrows. The thumb comes from the total,
 * visible and offset passed on every call. Hit and Draw both go through Thumb, so what is drawn
 * and what the pointer hits agree, and OffsetForThumbAt turns a thumb position back into an
 * offset.
 */
#include "testplay/debug_scroll_bar.h"

#include <algorithm>
#include <cstdint>

#include "platform/gfx_shapes.h"
#include "platform/gfx_surface.h"

namespace {

// The shortest thumb in pixels, unless the track itself is shorter.
constexpr int kMinThumb = 8;

}  // namespace

int Game_ScrollBar::Thickness() const {
  return vertical ? area.right - area.left : area.bottom - area.top;
}

int Game_ScrollBar::TrackStart() const {
  return (vertical ? area.top : area.left) + Thickness();
}

int Game_ScrollBar::TrackLength() const {
  const int length = vertical ? area.bottom - area.top : area.right - area.left;
  // Zero when the bar is no longer than its two arrows, and the thumb then has no room.
  return std::max(0, length - 2 * Thickness());
}

Win_Rect Game_ScrollBar::Thumb(int total, int visible, int offset) const {
  const int track = TrackLength();
  int start = 0, length = track;
  if (total > visible && visible > 0) {
    // The 64-bit products keep track × visible from overflowing. Example: track 400, total 300 and
    // visible 30 give length 40, and offset 135 of range 270 gives start 360 × 135 / 270 = 180.
    length = std::clamp(static_cast<int>(static_cast<int64_t>(track) * visible / total),
                        std::min(kMinThumb, track), track);
    const int range = total - visible;
    start = static_cast<int>(static_cast<int64_t>(track - length) * std::clamp(offset, 0, range) /
                             range);
  }
  const int from = TrackStart() + start;
  if (vertical) return {area.left, from, area.right, from + length};
  return {from, area.top, from + length, area.bottom};
}

Game_ScrollBar::Part Game_ScrollBar::Hit(int x, int y, int total, int visible, int offset) const {
  if (x < area.left || x >= area.right || y < area.top || y >= area.bottom) return Part::None;
  const int along = vertical ? y : x;
  // The arrows are tested first, then the thumb; the rest of the track pages.
  if (along < TrackStart()) return Part::Back;
  if (along >= TrackStart() + TrackLength()) return Part::Forward;
  const Win_Rect thumb = Thumb(total, visible, offset);
  const int thumbStart = vertical ? thumb.top : thumb.left;
  const int thumbEnd = vertical ? thumb.bottom : thumb.right;
  if (along < thumbStart) return Part::PageBack;
  if (along >= thumbEnd) return Part::PageForward;
  return Part::Thumb;
}

int Game_ScrollBar::OffsetForThumbAt(int along, int total, int visible) const {
  if (total <= visible) return 0;
  const Win_Rect thumb = Thumb(total, visible, 0);
  const int length = vertical ? thumb.bottom - thumb.top : thumb.right - thumb.left;
  const int free = TrackLength() - length;
  // When the thumb fills the track, no drag can move the view, so the offset stays 0.
  if (free <= 0) return 0;
  const int range = total - visible;
  // Example: free 360, range 270 and start 180 give (180 × 270 + 180) / 360 = 135, the offset that
  // put the thumb at 180.
  const int start = std::clamp(along - TrackStart(), 0, free);
  // Rounded, so that the thumb dragged back to where it was gives the same offset.
  return static_cast<int>((static_cast<int64_t>(start) * range + free / 2) / free);
}

void Game_ScrollBar::Draw(int total, int visible, int offset) const {
  const uint32_t track = Gfx_MakeColor(234, 234, 234);
  const uint32_t face = Gfx_MakeColor(205, 205, 205);
  const uint32_t arrow = Gfx_MakeColor(96, 96, 96);
  Gfx_DrawBox(area.left, area.top, area.right, area.bottom, track, 1);
  const Win_Rect thumb = Thumb(total, visible, offset);
  // The thumb is filled only when some content is out of view; otherwise only the track shows.
  if (total > visible) Gfx_DrawBox(thumb.left, thumb.top, thumb.right, thumb.bottom, face, 1);
  // The arrows: small triangles pointing out of the bar at each end.
  const int t = Thickness();
  const int mid = t / 2;
  for (int end = 0; end < 2; ++end) {
    // base is the first pixel of each arrow's square: the back arrow's square ends where the track
    // starts, and the forward one's begins where the track ends.
    const int base = end == 0 ? TrackStart() - t : TrackStart() + TrackLength();
    for (int i = 0; i < 4; ++i) {
      // Row i of the triangle: 2 i + 1 pixels wide, from the tip inwards.
      const int at = end == 0 ? base + 4 + i : base + t - 5 - i;
      if (vertical) {
        Gfx_DrawBox(area.left + mid - i, at, area.left + mid + i + 1, at + 1, arrow, 1);
      } else {
        Gfx_DrawBox(at, area.top + mid - i, at + 1, area.top + mid + i + 1, arrow, 1);
      }
    }
  }
}
