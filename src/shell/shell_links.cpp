#include "shell/shell_links.h"

namespace {

Game_ShellLinks*& Installed() {
  static Game_ShellLinks standIn;
  static Game_ShellLinks* installed = &standIn;
  return installed;
}

Game_ShellLinks* StandIn() {
  static Game_ShellLinks* standIn = Installed();
  return standIn;
}

}  // namespace

Game_ShellLinks& ShellLinks() { return *Installed(); }

Game_ShellLinks* SetShellLinks(Game_ShellLinks* links) {
  StandIn();  // remember the stand-in before the first replacement
  Game_ShellLinks* previous = Installed();
  Installed() = links != nullptr ? links : StandIn();
  return previous;
}
