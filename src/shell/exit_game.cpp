#include "data/archive_reader.h"
#include "platform/gfx_surface.h"
#include "platform/sys.h"
#include "platform/timer.h"
#include "shell/game_ini.h"
#include "shell/game_main.h"
#include "shell/game_scene.h"
#include "shell/globals.h"
#include "shell/shell_links.h"

void ExitGame() {
  Game_Globals& g = G();
  for (const std::string& path : g.PreloadedArchives) ReleaseArchive(path);
  g.PreloadedArchives.clear();
  Gfx_DeleteAllGraphs(0);
  Gfx_DeleteAllSoftImages();
  if (g.GameIniRead) WriteGameIni(0, g.FrameSkipIndex);
  Time_Wait(100);
  Sys_End();
}

int RunPlayer(std::span<const std::string> words) {
  int code = 0;
  if (StartUp(words) != 0) {
    code = 1;
  } else {
    Game_Scene scene;
    RunMainLoop(scene);
    ShellLinks().FlushPendingSaves();
  }
  ExitGame();
  return code;
}
