#include "shell/shell_links.h"

#include "game_globals.h"
#include "platform/gfx.h"
#include "shell/error_box.h"
#include "testplay/debug_window.h"
#include "testplay/picture_list.h"
#include "testplay/variable_list.h"

namespace {

// Returned by reference so that SetShellLinks can assign through it.
Game_ShellLinks*& Installed() {
  static Game_ShellLinks standIn;
  static Game_ShellLinks* installed = &standIn;
  return installed;
}

// A static set once, from whatever Installed() holds at its first call. It keeps that pointer even
// after later swaps.
Game_ShellLinks* StandIn() {
  static Game_ShellLinks* standIn = Installed();
  return standIn;
}

}  // namespace

bool Game_ShellLinks::PlatformUp() {
  int width = 0;
  int height = 0;
  Gfx_GetScreenSize(&width, &height);
  return width > 0 && height > 0;
}

void Game_ShellLinks::FlushPendingSaves() {
  ++flushCount;
  G().SaveManager.FlushPendingSaves();
}

void Game_ShellLinks::ReloadPictures(int mode) {
  pictureReloads.push_back(mode);
  G().PictureList.Reload(mode);
}

void Game_ShellLinks::RefreshDebugWindow() {
  ++debugRefreshCount;
  ::RefreshDebugWindow();
}

void Game_ShellLinks::OpenDebugWindow() {
  ::OpenDebugWindow();
}
void Game_ShellLinks::CloseDebugWindow() {
  ::CloseDebugWindow();
}
void Game_ShellLinks::ServeDebugWindow() {
  ::ServeDebugWindow();
  ShowQueuedNotice();
}
void Game_ShellLinks::ShowPictureList() {
  ++pictureListCount;
  ::ShowPictureList();
}
// Any nonzero page is passed on as true, so pages 1 and 2 ask for the same thing.
void Game_ShellLinks::ShowVariableList(int page) {
  ++variableListCount;
  ::ShowVariableList(page != 0);
}

void ScopedShellLinks::RefreshDebugWindow() {
  if (real_) return Game_ShellLinks::RefreshDebugWindow();
  ++debugRefreshCount;
}
void ScopedShellLinks::OpenDebugWindow() {
  if (real_) return Game_ShellLinks::OpenDebugWindow();
  Game_Globals& g = G();
  g.DebugLogText.clear();
  g.DebugWindowOpen = 1;
  g.DebugLogChanged = 1;
}
void ScopedShellLinks::CloseDebugWindow() {
  if (real_) return Game_ShellLinks::CloseDebugWindow();
  G().DebugWindowOpen = 0;
}
void ScopedShellLinks::ServeDebugWindow() {
  // Without the real tools, serving does nothing, not even a count.
  if (real_) Game_ShellLinks::ServeDebugWindow();
}
void ScopedShellLinks::ShowPictureList() {
  if (real_) return Game_ShellLinks::ShowPictureList();
  ++pictureListCount;
}
void ScopedShellLinks::ShowVariableList(int page) {
  if (real_) return Game_ShellLinks::ShowVariableList(page);
  ++variableListCount;
}

Game_ShellLinks& ShellLinks() {
  return *Installed();
}

Game_ShellLinks* SetShellLinks(Game_ShellLinks* links) {
  StandIn();  // remember the stand-in before the first replacement
  Game_ShellLinks* previous = Installed();
  Installed() = links != nullptr ? links : StandIn();
  return previous;
}
