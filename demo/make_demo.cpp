// Builds the demo game folder: make_demo <folder>.
#include <cstdio>
#include <string>

#include "demo/demo_game.h"

// Builds the demo game folder named by the one argument: exits 2 on wrong usage, 1 with the error
// printed when building fails, otherwise 0.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_demo <folder>\n");
    return 2;
  }
  std::string error;
  if (!BuildDemoGame(argv[1], error)) {
    std::fprintf(stderr, "make_demo: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
