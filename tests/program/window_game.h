// The real executable in an X server of its own (private_x_server.sh), for the real-window tests: a
// writer-made game whose frames never change (30 x 20 tiles of 16 distinct chips, a row of
// over-character chips and one standing figure), its run on the headless device for a
// reference frame, and the comparison of screenshots with that frame.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/gfx_image_io.h"
#include "writers/game_folder_writer.h"

inline constexpr const char* kWindowGameTitle = "Window Shot Check";

// The fixture of a real-window test: a fresh folder named from `stem` and the process id,
// removed after the test unless it failed (then its frames and logs stay for a look).
class WindowTestFolder : public ::testing::Test {
 protected:
  explicit WindowTestFolder(const std::string& stem)
      : folder_(std::filesystem::path(::testing::TempDir()) /
                (stem + "_" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  ~WindowTestFolder() override {
    if (HasFailure()) {
      std::fprintf(stderr, "kept %s\n", folder_.string().c_str());
      return;
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  std::filesystem::path folder_;
};

// True when the shell finds `name` on the path.
bool HaveTool(const std::string& name);

// The start of a shell command that runs the rest of it with DISPLAY set to an X server of
// its own (Xvfb) with a screen of `size` pixels ("WxH"); the server ends with it.
std::string InPrivateXServer(const std::string& size);

// The game (run-in-background on, since no window manager gives the window focus); the
// caller may change it before Write.
Writer_GameFolder WindowGame();
// WindowGame with an invisible parallel event named `name` at (1,1) that runs `command`, then
// waits a second, again and again.
Writer_GameFolder WindowGameRepeating(const std::string& name, const Game_EventCommand& command);
// Writes `game` and the images of WindowGame under `folder`.
bool WriteWindowGame(const Writer_GameFolder& game, const std::filesystem::path& folder);

bool ReadPng(const std::filesystem::path& path, Gfx_Image& image);

// Runs the player in `game` on the headless device for 120 passes and writes its last frame
// to `reference`; the exit status of the shell command (0 on success).
int RunHeadless(const std::string& player, const std::filesystem::path& game,
                const std::filesystem::path& reference, const std::string& words = "");

// The sh prologue of a windowed run inside InPrivateXServer: $1 the game folder, $2 the
// player. Defines `wait_for COMMAND...` (tries the command every 0.2 s until it succeeds,
// giving up after 900 tries, or at once when the command answers 100: what it waits for cannot
// come), starts the player (with PLAYER_WORDS as its command line) in the background as $pid
// and sets $win to its window's id once it is mapped (`find_window` looks it up again: the
// program may replace its first window; a player that ends first is named in the log with
// the end of its output), then defines `width_is W`
// (the window is W pixels wide), `title_has TEXT` (its title holds the text), `shoot FILE`
// (the window, once a second until two shots in a row agree and are not blank) and
// `press KEY COMMAND...` (holds the key until the command sees its effect, since the game
// reads the keys' state once a frame and a frame can take long on a loaded machine). Each
// wait, shot and key goes to ../progress.log with the time. The caller appends its steps and
// ends with `finish`. `audio` sets the player's SDL sound driver (and its settings).
std::string WindowScriptPrologue(const std::string& audio = "SDL_AUDIODRIVER=dummy");

// The number of pixels of `actual` farther than 8 in any channel from `expected` at the
// same place; every pixel when the sizes differ.
size_t DifferingPixels(const Gfx_Image& actual, const Gfx_Image& expected);
