#include "presentation/screen_transition.h"

#include "game_globals.h"
#include "platform/gfx.h"

void CaptureTransitionScreen() {
  Game_Globals& g = G();
  g.GameScreen.screenCaptured = true;
  Gfx_CopyScreenToGraph(0, 0, g.ScreenWidth, g.ScreenHeight, g.GameScreen.captureScreen);
}

bool StartCapturedTransition() {
  Game_Screen& s = G().GameScreen;
  if (s.transitionActive) return false;
  s.screenCaptured = false;
  s.transitionActive = true;
  s.transitionRemaining = s.transitionFrames;
  // The running transition keeps its own rule graphic: a later choice of another one must
  // not pull it away mid-run, and an old one that is not the chosen one is no one else's.
  if (s.transitionRule != s.ruleGraphic) {
    if (s.transitionRule >= 1) Gfx_DeleteGraph(s.transitionRule);
    s.transitionRule = s.ruleGraphic;
  }
  s.transitionPlain = s.plainFade ? 1 : 0;
  s.transitionCounter = s.transitionTotal = s.transitionFrames;
  return true;
}

bool StartScreenTransition() {
  const Game_Screen& s = G().GameScreen;
  if (!s.screenCaptured && !s.messageShowing) {
    if (s.transitionActive) return false;
    CaptureTransitionScreen();
  }
  return StartCapturedTransition();
}
