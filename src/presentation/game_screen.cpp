/*
 * Implements Game_Screen's cursor-lock setting, the clearing of interpreter pointers, the two
 * screen-sized work graphics and the screen transition. SetTransitionGraphic and DrawTransition
 * share two rule handles: ruleGraphic is the one the next transition will use, and transitionRule
 * is the one a running transition holds. Each method deletes its handle only when it differs from
 * the other one, so neither can free a graphic the other still draws with.
 */
#include "presentation/game_screen.h"

#include <algorithm>

#include "game_globals.h"
#include "platform/gfx.h"

namespace {

constexpr int32_t kRuleGraphicType = 11;  // system-database type of the rule graphics

}  // namespace

void Game_Screen::ConfineMouseCursor(int32_t setting) {
  // -1 keeps the stored value; any other setting is clamped, so 5 becomes 1 and -3 becomes 0.
  if (setting != -1) cursorClip = std::clamp(setting, 0, 1);
}

void Game_Screen::ForgetInterpreter(const Game_Interpreter* interpreter) {
  if (!interpreter) return;
  if (messageOwner == interpreter) messageOwner = nullptr;
  if (choiceOwner == interpreter) choiceOwner = nullptr;
  if (runningInterpreter == interpreter) runningInterpreter = nullptr;
}

void Game_Screen::CreateWorkScreens() {
  for (int32_t* screen : {&captureScreen, &workScreen2}) {
    // Only handles above 0 are deleted; both are then zeroed, so a failed make leaves no stale
    // handle behind.
    if (*screen > 0) Gfx_DeleteGraph(*screen);
    *screen = 0;
  }
  reservedCommonEvent = -1;
  const Game_Globals& g = G();
  const int32_t scale = std::max(g.ScreenScale, 1);
  // Rounds down to a multiple of the scale: width 1281 with scale 2 gives 640 * 2 = 1280.
  const int32_t width = g.ScreenWidth / scale * scale;
  const int32_t height = g.ScreenHeight / scale * scale;
  captureScreen = Gfx_MakeGraph(width, height, 0);
  workScreen2 = Gfx_MakeGraph(width, height, 0);
}

void Game_Screen::SetTransitionGraphic(int32_t index, int32_t frames, bool flag) {
  // A handle that a running transition still uses as transitionRule is kept; DrawTransition
  // deletes it when that transition ends.
  if (ruleGraphic != transitionRule && ruleGraphic >= 1) Gfx_DeleteGraph(ruleGraphic);
  ruleGraphic = 0;
  if (index >= 0) {
    Game_Globals& g = G();
    transitionGraphicName = g.DataPath + g.SystemDatabase.GetString(kRuleGraphicType, index, 0);
    ruleGraphic = Gfx_LoadRuleGraph(transitionGraphicName);
    plainFade = false;
  } else if (index == -2) {
    // Loads the graphic again under the stored name without touching plainFade, frames or flag;
    // with no stored name ruleGraphic stays 0.
    if (!transitionGraphicName.empty()) ruleGraphic = Gfx_LoadRuleGraph(transitionGraphicName);
    return;
  } else {
    transitionGraphicName.clear();
    plainFade = true;
  }
  transitionFrames = frames;
  transitionWaitFlag = flag;
}

void Game_Screen::DrawTransition() {
  if (!transitionActive) return;
  Gfx_SetBright(255, 255, 255);
  if (transitionCounter >= 0 && transitionTotal > 0) {
    // Computed in 64 bits so counter * 255 cannot overflow; counter 10 of total 20 gives 127.
    const int32_t fade = static_cast<int32_t>(int64_t{transitionCounter} * 255 / transitionTotal);
    if (transitionPlain != 0) {
      Gfx_SetBlendMode(1, fade);
      Gfx_Draw(0, 0, captureScreen, 0);
    } else {
      Gfx_SetBlendMode(1, 255);
      Gfx_DrawThroughRule(0, 0, captureScreen, transitionRule, 255 - fade, 64);
    }
    return;
  }
  if (transitionStartRequest) {
    // The first half dissolved the old screen into the cleared one; capture that and
    // dissolve it into the new scene for as long again.
    transitionStartRequest = false;
    const Game_Globals& g = G();
    Gfx_CopyScreenToGraph(0, 0, g.ScreenWidth, g.ScreenHeight, captureScreen);
    screenCaptured = false;
    transitionActive = true;
    transitionRemaining = transitionCounter = transitionTotal;
    return;
  }
  transitionActive = false;
  transitionPlain = -1;
  // When both fields name the same handle it stays alive as ruleGraphic for the next transition.
  if (transitionRule != ruleGraphic) {
    if (transitionRule >= 1) Gfx_DeleteGraph(transitionRule);
    transitionRule = -1;
  }
}
