// The drawing of one frame: the map (or the frozen screen), the positive screen tone, effect
// set A and the map screenshot, the pictures and windows, the flash, the transition and
// effect set B, in this order, into the effect screen while effects run, else the back screen.
#include <algorithm>

#include "game_globals.h"
#include "interpreter/text_input_field.h"
#include "platform/gfx.h"
#include "platform/gfx_state.h"
#include "platform/timer.h"
#include "presentation/picture_images.h"
#include "shell/game_scene.h"
#include "shell/shell_links.h"
#include "shell/status_line.h"

namespace {

constexpr size_t kDrawTime = 5;  // entry of GameScreen.frameTimings

// The flash: a full-screen box in the flash colour whose opacity follows the frames left.
// A total of 0 or below (a damaged or hand-edited save) shows no flash.
void DrawFlash(const Game_Globals& g) {
  const Game_System& s = g.GameSystem;
  if (s.flashRemaining <= 0 || s.flashTotal <= 0) return;
  const int32_t alpha = std::clamp(int32_t{s.flashRemaining} * 255 / s.flashTotal, 0, 255);
  const auto channel = [](int32_t c) { return std::clamp(c, 0, 255); };
  Gfx_SetBlendMode(1, alpha);
  Gfx_DrawBox(0, 0, g.ScreenWidth, g.ScreenHeight,
              Gfx_MakeColor(channel(s.flashR), channel(s.flashG), channel(s.flashB)), 1);
  Gfx_SetBlendMode(0, 255);
}

}  // namespace

void Game_Scene::DrawFrame() {
  Game_Globals& g = G();
  Game_Screen& screen = g.GameScreen;
  const int64_t start = Time_GetMicros();
  g.GameSystem.ApplyScreenEffects(0);
  Gfx_ClearScreen();
  drawAccumulator = 0.0f;
  Gfx_SetDrawFilter(0);

  if (screen.transitionStartRequest) {
    // The scene stays hidden between the two halves of a two-phase transition.
    screen.DrawTransition();
  } else {
    g.GameSystem.ApplyToneBrightness();
    if (g.GameSystem.mapShown) {
      if (g.GameMap.mapId != -1) DrawMap();
    } else {
      Gfx_SetBlendMode(0, 255);
      Gfx_Draw(0, 0, screen.workScreen2, 0);
    }
    g.GameSystem.ApplyScreenTone(true, false, nullptr);
    Gfx_SetBlendMode(0, 255);
    g.GameSystem.ApplyScreenEffects(1);
    // A new map capture (the first drawn frame after a start, a reset or a load) reaches
    // the pictures that name it: shown before it existed, they held an empty image.
    if (g.GameSystem.CaptureScreen(1)) ReloadImageByName("<MAP_SCREENSHOT>");
    Gfx_SetDrawFilter(g.ScreenScaleFilter);
    g.PictureList.DrawLayer(0);
    Gfx_SetBright(255, 255, 255);
    messageWindow.Draw();
    choiceWindow.Draw();
    g.PictureList.DrawLayer(1);
    Gfx_SetDrawFilter(0);
    DrawFlash(g);
    screen.DrawTransition();
    DrawTextInputFields();
  }
  DrawStatusLine();
  g.GameSystem.ApplyScreenEffects(2);

  if (g.DebugLogChanged) ShellLinks().RefreshDebugWindow();
  screen.graphicNamesChanged = false;
  screen.frameTimings[kDrawTime] = Time_GetMicros() - start;
}
