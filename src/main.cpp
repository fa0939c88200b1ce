// The player's entry point.
#include <string>
#include <vector>

#include "platform/sys.h"
#include "shell/game_main.h"

int main(int argc, char** argv) {
  // Skips argv[0] when present; RunPlayer's result becomes the exit code.
  std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
  Sys_ExitProcess(RunPlayer(words));
}
