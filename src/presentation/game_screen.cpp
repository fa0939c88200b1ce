#include "presentation/game_screen.h"

#include <algorithm>

void Game_Screen::ConfineMouseCursor(int32_t setting) {
  if (setting != -1) cursorClip = std::clamp(setting, 0, 1);
}

void Game_Screen::ForgetInterpreter(const Game_Interpreter* interpreter) {
  if (!interpreter) return;
  if (messageOwner == interpreter) messageOwner = nullptr;
  if (choiceOwner == interpreter) choiceOwner = nullptr;
  if (runningInterpreter == interpreter) runningInterpreter = nullptr;
}
