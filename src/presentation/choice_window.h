// Game_ChoiceWindow: shows the pending choices, moves a cursor over them with the keys or the
// mouse, and hands the chosen case back to the waiting interpreter (branch state of the
// command's indent = choice + 2). Draws a nine-cell skin, the choice texts and a pulsing
// nine-cell cursor. Attached to a message, it waits until the message is typed out and closes
// the message with it. Update before the message window's; Draw after it.
#pragma once

#include <cstdint>
#include <vector>

#include "presentation/game_text.h"

class Game_ChoiceWindow {
 public:
  Game_Text text;
  int32_t fadeIn = 1;
  bool open = false;
  std::vector<int32_t> skinHandles;
  std::vector<int32_t> cursorHandles;
  int32_t skinCellWidth = 0, cursorCellWidth = 0, skinCellHeight = 0, cursorCellHeight = 0;
  int32_t cursorFrames = 1;
  int32_t cursorAnim = 0;
  int32_t cursorGraphic = -1;
  int32_t alpha = 0;
  int32_t pulsePhase = 0;
  int32_t pulse = 255;
  int32_t cursor = 0;
  int32_t visible = 0;
  int32_t windowX = 0, windowY = 0, windowWidth = 0, windowHeight = 0;
  int32_t openDelay = 0;
  bool skinLoaded = false, cursorLoaded = false;

  Game_ChoiceWindow() = default;
  ~Game_ChoiceWindow();
  Game_ChoiceWindow(const Game_ChoiceWindow&) = delete;
  Game_ChoiceWindow& operator=(const Game_ChoiceWindow&) = delete;

  void LoadGraphics();
  void ReleaseGraphics();
  void Open();
  void Close();
  void Update();
  void Draw();
  // The rectangle of choice `i` in logical pixels; false when the choice has no line.
  bool ChoiceRect(int32_t i, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) const;

 private:
  int32_t LineHeight(int32_t i) const;
  void Step(int32_t direction);
  void DrawNine(const std::vector<int32_t>& cells, size_t first, int32_t cw, int32_t ch, int32_t x1,
                int32_t y1, int32_t x2, int32_t y2) const;
};
