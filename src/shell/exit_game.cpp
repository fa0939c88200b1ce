// The one exit path, the restart, and the program's run from start-up to its exit code.
#include "data/archive_reader.h"
#include "game_globals.h"
#include "map/map_renderer.h"
#include "platform/font.h"
#include "platform/gfx_surface.h"
#include "platform/mask.h"
#include "platform/snd.h"
#include "platform/sys.h"
#include "platform/timer.h"
#include "shell/game_ini.h"
#include "shell/game_main.h"
#include "shell/game_scene.h"
#include "shell/shell_links.h"
#include "sound/sound_lifecycle.h"

void ExitGame() {
  Game_Globals& g = G();
  if (g.DebugWindowOpen) ShellLinks().CloseDebugWindow();
  g.NetDownload.Abort();
  for (const std::string& path : g.PreloadedArchives) ReleaseArchive(path);
  g.PreloadedArchives.clear();
  Mask_DeleteScreen();
  Mask_DeleteAll();
  Gfx_DeleteAllGraphs(0);
  Gfx_DeleteAllSoftImages();
  Font_DeleteAll();
  EndSound();
  if (g.GameIniRead) WriteGameIni(0, g.FrameSkipIndex);
  Time_Wait(100);
  Sys_End();
}

namespace {

void RestartTeardown() {
  Game_Globals& g = G();
  // Writes marked in the frame that asked for the restart would be lost with the process.
  ShellLinks().FlushPendingSaves();
  if (g.DebugWindowOpen) ShellLinks().CloseDebugWindow();
  Gfx_DeleteAllGraphs(0);
  Gfx_DeleteAllSoftImages();
  Font_DeleteAll();
  Snd_DeleteAll();
  Sys_End();
  if (g.GameIniRead) WriteGameIni(0, g.FrameSkipIndex);
}

}  // namespace

void RestartProgram() {
  RestartTeardown();
  // Only returns when the program could not be run again: that is a failure, not a quit.
  Sys_ExitProcess(Sys_ExecProgramAgain(G().CommandLineWords) ? 0 : 1);
}

int RunPlayer(std::span<const std::string> words) {
  int code = 0;
  if (StartUp(words) != 0) {
    code = 1;
  } else {
    Game_Scene scene;
    if (!RunMainLoop(scene)) code = 1;
    ShellLinks().FlushPendingSaves();
  }
  ExitGame();
  // A map whose tiles cannot be drawn ends the game through the quit path with its own code.
  if (code == 0 && MapFatalExitCode() != 0) code = MapFatalExitCode();
  return code;
}
