/*
 * Holds what a modal list page needs. The backdrop object copies the back screen when it is built
 * and switches the shell text to the lists' font. When it is destroyed, it frees the copy and
 * gives back the game's message font size. Text drawing and a poll-and-wait pair serve each list's
 * loop.
 */
#include "testplay/list_page.h"

#include "catalogue/catalogue.h"
#include "game_globals.h"
#include "platform/gfx.h"
#include "platform/gfx_draw.h"
#include "platform/gfx_shapes.h"
#include "platform/gfx_surface.h"
#include "platform/sys.h"
#include "platform/timer.h"
#include "presentation/shell_text.h"

namespace {

constexpr int kDimAlpha = 190;
constexpr int kPollMs = 16;

}  // namespace

Game_ListBackdrop::Game_ListBackdrop() {
  const Game_Globals& g = G();
  Gfx_SetDrawScreen(kGfxBackScreen);
  saved_ = Gfx_MakeScreen(g.ScreenWidth, g.ScreenHeight, 0);
  // Without a copy the page is still dimmed, but DrawDimmed(true) then draws over whatever the
  // back screen holds.
  if (saved_ > 0) Gfx_CopyScreenToGraph(0, 0, g.ScreenWidth, g.ScreenHeight, saved_, 1);
  Gfx_SetBright(255, 255, 255);
  ShellText().SetDefaultFont(LookupMessageUtf8("Meiryo"), 11, 2, 5);
}

Game_ListBackdrop::~Game_ListBackdrop() {
  if (saved_ > 0) Sys_DeleteHandle(saved_);
  ShellText().SetDefaultFontSize(G().GameSystem.messageFontSize);
}

void Game_ListBackdrop::DrawDimmed(bool withScreen) const {
  const Game_Globals& g = G();
  Gfx_SetBlendMode(0, 255);
  if (withScreen && saved_ > 0) Gfx_Draw(0, 0, saved_, 0);
  Gfx_SetBlendMode(1, kDimAlpha);
  Gfx_DrawBox(0, 0, g.ScreenWidth, g.ScreenHeight, Gfx_MakeColor(0, 0, 0), 1);
  Gfx_SetBlendMode(0, 255);
}

void DrawListText(int x, int y, std::string_view text, uint32_t colour) {
  ShellText().DrawText(x, y, text, colour);
}

bool PollListInput() {
  Game_Globals& g = G();
  if (Sys_ProcessMessages() != 0) {
    // Any nonzero answer from the message pump ends the game's run, so the caller must leave its
    // loop.
    g.GameScreen.runState = -1;
    return false;
  }
  g.GameInput.UpdateModal();
  return true;
}

void WaitForNextListPoll() {
  Time_Wait(kPollMs);
}
