// The program's run: start-up, the outer reset loop with the inner main loop, and the one
// exit path.
#pragma once

#include <span>
#include <string>

class Game_Scene;
struct Game_Globals;

// Runs the whole program on the command-line words (argv without the program's own name)
// and returns the process's exit code: 0 after a normal quit; 1 after a start-up failure
// that was shown in a message box, or when the common events could not be loaded at a
// reset; the code a fatal map error asked for (MapFatalExitCode). The caller ends the
// process with it.
int RunPlayer(std::span<const std::string> words);

// Start-up before the outer reset loop. 0 on success, -1 after a failure shown in a
// message box.
int StartUp(std::span<const std::string> words);

// One pass of the outer reset loop: every game-state object is replaced by a fresh default
// and the start position set; run state 1 on success. False when the common events cannot
// be loaded (the loader has shown its message): the program then leaves for its exit.
bool ResetPass(Game_Scene& scene, bool firstPass);

// Indexes the common events by name (a later event wins a shared name) and forgets the
// imported `.common` files, whose indexes named the list that was replaced.
void IndexCommonEventNames(Game_Globals& g);

// The outer loop with the inner main loop, until the program quits or its window is gone
// (true), or a reset cannot load the common events (false). Pending save writes are flushed
// before every reset pass.
bool RunMainLoop(Game_Scene& scene);

// The exit sequence's teardown (download, archives, graphics, Game.ini, platform). Game.ini
// is written only when it was read in this process, so a failed start never overwrites the
// player's settings with built-in defaults.
void ExitGame();

// The restart: pending saves flushed, the debug window closed, graphics and fonts deleted,
// the platform ended and Game.ini written, then the program runs again in this process's
// place with the same command-line words. Never returns (exit code 1 when the program could
// not be run again).
[[noreturn]] void RestartProgram();

// Routes every subsystem's reports (the report seam) to the error box and message boxes,
// links the interpreter to the databases and hands it the restart. Start-up calls it first.
void ConnectSubsystems();

// The folder that holds the game: the current folder, or the executable's own folder when
// that one holds the game's data and the current folder does not. Ends with "/". Leaves the
// file layer's current folder at one of the two: start-up then sets the one chosen.
std::string ChooseProgramFolder(const std::string& dataFolder);
