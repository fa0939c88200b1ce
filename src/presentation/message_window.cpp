/*
 * Runs the message window. Update, once a frame, opens a pending message from the game screen,
 * waits out the open delay, advances typing and closes the window on a key or auto-close. Draw
 * shows the animated wait cursor and the text. The cursor graphic is loaded outside the graphic
 * table, so this window deletes it itself.
 */
#include "presentation/message_window.h"

#include <algorithm>

#include "game_globals.h"
#include "interpreter/interpreter.h"
#include "platform/gfx.h"
#include "platform/sys.h"
#include "presentation/graphic_cache.h"

Game_MessageWindow::~Game_MessageWindow() {
  if (cursorGraphic != -1) Sys_DeleteHandle(cursorGraphic);
}

// Resets the window to closed and reloads the cursor from system-database type 10, row 0: item 0
// is the file name and item 1 the frame count, kept at least 1.
void Game_MessageWindow::LoadCursorGraphic() {
  if (cursorGraphic != -1) Sys_DeleteHandle(cursorGraphic);
  cursorGraphic = -1;
  open = false;
  cursorShown = false;
  positioned = 0;
  openDelay = 0;
  Game_Database& db = G().SystemDatabase;
  const std::string name = db.GetString(10, 0, 0);
  cursorFrames = std::max(1, db.GetNumber(10, 0, 1));
  cursorGraphic = LoadDividedGraphic(1, 1, nullptr, false, name);
  cursorLoaded = cursorGraphic != -1;
  cursorWidth = cursorHeight = 0;
  if (cursorLoaded) Gfx_GetSize(cursorGraphic, &cursorWidth, &cursorHeight);
  // Marks the text's colour list as needing a rebuild.
  text.ColorListDirty = true;
  cursorAnim = 0;
}

void Game_MessageWindow::Close() {
  Game_Screen& screen = G().GameScreen;
  text.SourceText.clear();
  cursorShown = false;
  open = false;
  // Only a wait state of 1 has a waiting owner; that owner is released before the state returns to
  // -1.
  if (screen.messageWaitState == 1 && screen.messageOwner != nullptr) {
    screen.messageOwner->waitMessage = false;
  }
  screen.closeMessageRequest = false;
  screen.pendingMessage.clear();
  screen.messageWaitState = -1;
  screen.messageOwner = nullptr;
  screen.messageShowing = false;
  screen.choicesWithMessage = false;
  screen.closeMessageWithChoices = false;
}

void Game_MessageWindow::SetOrigin() {
  Game_Globals& g = G();
  const Game_System& system = g.GameSystem;
  // By default x is a twentieth of half the screen width and y is 9.5/15 of the height, e.g. 16
  // and 304 on 640 x 480; a set position is multiplied by ScreenScale instead.
  const int32_t x =
      system.messageX == -1 ? (g.ScreenWidth / 2) / 20 : system.messageX * g.ScreenScale;
  const int32_t y = system.messageY == -1 ? static_cast<int32_t>(g.ScreenHeight * 9.5 / 15)
                                          : system.messageY * g.ScreenScale;
  text.OriginX = static_cast<float>(x);
  text.OriginY = static_cast<float>(y);
  positioned = 1;
}

void Game_MessageWindow::Update() {
  Game_Globals& g = G();
  Game_Screen& screen = g.GameScreen;
  const Game_Input& input = g.GameInput;
  screen.messageOpenState = open ? 1 : 0;
  screen.messageComplete = false;
  // The counter wraps at 5 frames per cursor frame: with 4 cursor frames it runs 0..19, and Draw
  // shows frame cursorAnim / 5.
  cursorAnim = (cursorAnim + 1) % (5 * std::max(1, cursorFrames));
  if (openDelay > 0) {
    if (--openDelay == 0) SetOrigin();
    return;
  }
  const bool pausedAtKey = text.KeyWait;
  text.AdvanceTyping(std::max(1, g.FrameMultiplier));
  const bool clicked = g.GameSystem.mouseEnabled == 1 && input.mouseLeftPressed;
  const bool key = input.confirmPressed || input.cancelPressed || clicked;
  if (open) {
    if (!screen.choicesWithMessage && screen.closeMessageRequest) {
      Close();
      return;
    }
    if (pausedAtKey) {
      cursorShown = true;
      // A key only clears the key wait; typing goes on from the next frame.
      if (key) text.KeyWait = false;
      return;
    }
    if (text.FullyShown()) {
      screen.messageComplete = true;
      cursorShown = true;
      if (!screen.choicesWithMessage) {
        if (key || text.AutoClose) Close();
      } else {
        cursorShown = false;
        if (screen.closeMessageWithChoices) Close();
      }
    }
    return;
  }
  if (!screen.pendingMessage.empty()) {
    open = true;
    text.TypingSpeed = g.GameSystem.typingSpeed;
    screen.messageShowing = true;
    text.ShownSource.clear();
    text.SourceText = screen.pendingMessage;
    // The open delay comes from the message itself for game data version 315 and later, otherwise
    // from the system setting.
    openDelay = g.BasicData.GameDataVersion() >= 315 ? screen.pendingMessageDelay
                                                     : g.GameSystem.messageOpenDelay;
    text.Render(false, 0.0, 1.0, 1.0);
    SetOrigin();
    return;
  }
  // positioned stays 1 from the last SetOrigin until the first closed frame, which clears
  // messageShowing once.
  if (positioned == 1) {
    positioned = 0;
    screen.messageShowing = false;
  }
}

void Game_MessageWindow::Draw() {
  Game_Globals& g = G();
  if (cursorLoaded && cursorShown && cursorGraphic != -1) {
    if (g.SoftModeFlag != 0) {
      Gfx_SetBlendMode(1, 254);
    } else {
      Gfx_SetBlendMode(0, 255);
    }
    const int32_t frames = std::max(1, cursorFrames);
    const int32_t f = cursorAnim / 5;
    const int32_t frameHeight = cursorHeight / frames;
    const int32_t scale = std::max(1, g.ScreenScale);
    const int32_t cx = g.GameSystem.messageCursorX;
    int32_t y = 0;
    // The default cursor row is already in screen pixels. A set row is clamped to 0..14.5/15 of
    // the height, and only the stretched path multiplies it by the scale.
    if (g.GameSystem.messageY == -1) {
      y = static_cast<int32_t>(g.ScreenHeight * 14.2 / 15);
    } else {
      y = std::min(static_cast<int32_t>(g.ScreenHeight * 14.5 / 15),
                   g.GameSystem.messageY + g.GameSystem.messageCursorOffsetY);
      y = std::max(0, y);
    }
    if (scale == 1) {
      Gfx_DrawRect(cx - cursorWidth / 2, y, 0, f * frameHeight, cursorWidth, frameHeight,
                   cursorGraphic, 1);
    } else {
      // At scales above 1 the current frame is cut out as a temporary view, stretched, and deleted
      // again.
      const int32_t sub =
          Gfx_CreateSubGraph(0, f * frameHeight, cursorWidth, frameHeight, cursorGraphic);
      const int32_t top = g.GameSystem.messageY == -1 ? y : y * scale;
      Gfx_DrawStretched((cx - cursorWidth / 2) * scale, top,
                        (cx + cursorWidth - cursorWidth / 2) * scale,
                        top + cursorHeight * scale / frames, sub, 1);
      if (sub > 0) Gfx_DeleteGraph(sub);
    }
  }
  if (openDelay <= 0) {
    Gfx_SetBlendMode(0, 255);
    text.Render(true, 0.0, 1.0, 1.0);
  }
}
