// What the picture list and the variable list share: a page drawn over a dimmed copy of the
// game screen in the lists' font, and a modal poll of the input that leaves the key
// recording alone (a replay recorded or played across a list stays in step).
#pragma once

#include <cstdint>
#include <string_view>

// The game screen as it was when the list opened, and the lists' font, for the lifetime of
// the object; afterwards the font has the game's own size again.
class Game_ListBackdrop {
 public:
  Game_ListBackdrop();
  ~Game_ListBackdrop();
  Game_ListBackdrop(const Game_ListBackdrop&) = delete;
  Game_ListBackdrop& operator=(const Game_ListBackdrop&) = delete;

  // A new page: the saved screen (when `withScreen`, else what the screen shows now)
  // under a translucent black box.
  void DrawDimmed(bool withScreen) const;

 private:
  int32_t saved_ = -1;
};

// Draws `text` (UTF-8) at (x, y) on the back screen in the lists' font.
void DrawListText(int x, int y, std::string_view text, uint32_t colour);

// One poll of a list's wait: the window's messages, then the input. False when the window
// is gone: the game's run state is then -1 and the list ends at once.
bool PollListInput();
// The pause between two polls.
void WaitForNextListPoll();
