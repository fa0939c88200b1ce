// Game_MessageWindow: shows the pending message of the screen request record, types it out
// frame by frame, pauses at key waits with an animated waiting cursor, and closes on confirm,
// cancel or a click (or by itself), releasing the interpreter that waits for it. It draws only
// the text and the cursor. A member of the game scene: Update once per frame after the choice
// window's, Draw once per drawn frame.
#pragma once

#include <cstdint>

#include "presentation/game_text.h"

class Game_MessageWindow {
 public:
  Game_Text text;
  bool open = false;
  bool cursorShown = false;
  int32_t cursorGraphic = -1;
  int32_t positioned = 0;
  int32_t openDelay = 0;
  int32_t cursorAnim = 0;
  int32_t cursorFrames = 1;
  int32_t cursorWidth = 0, cursorHeight = 0;
  bool cursorLoaded = false;

  Game_MessageWindow() = default;
  ~Game_MessageWindow();
  Game_MessageWindow(const Game_MessageWindow&) = delete;
  Game_MessageWindow& operator=(const Game_MessageWindow&) = delete;

  // (Re)loads the waiting cursor (system-database type 10, data 0: file name, frame count)
  // and resets the window; a pending message opens again from its start.
  void LoadCursorGraphic();
  void Close();
  void Update();
  void Draw();

 private:
  void SetOrigin();
};
