// The real executable in an X server of its own (xvfb-run), for the real-window tests: a
// writer-made game whose frames never change (30 x 20 tiles of 16 distinct chips, a row of
// over-character chips and one standing figure), its run on the headless device for a
// reference frame, and the comparison of screenshots with that frame.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/gfx_image_io.h"
#include "writers/game_folder_writer.h"

inline constexpr const char* kWindowGameTitle = "Window Shot Check";

// True when the shell finds `name` on the path.
bool HaveTool(const std::string& name);

// The game (run-in-background on, since no window manager gives the window focus); the
// caller may change it before Write.
Writer_GameFolder WindowGame();
// Writes `game` and the images of WindowGame under `folder`.
bool WriteWindowGame(const Writer_GameFolder& game, const std::filesystem::path& folder);

bool ReadPng(const std::filesystem::path& path, Gfx_Image& image);

// Runs the player in `game` on the headless device for 120 passes and writes its last frame
// to `reference`; the exit status of the shell command (0 on success).
int RunHeadless(const std::string& player, const std::filesystem::path& game,
                const std::filesystem::path& reference, const std::string& words = "");

// The sh prologue of a windowed run inside xvfb-run: $1 the game folder, $2 the player.
// Starts the player (with PLAYER_WORDS as its command line) in the background as $pid and
// sets $win to its window's id once it is mapped, then defines `shoot FILE` (the window,
// once a second until two shots in a row agree and are not blank) and `press KEY` (holds a
// key for half a second, so that a frame reads it). The caller appends its steps and ends
// with `finish`.
std::string WindowScriptPrologue();

// The number of pixels of `actual` farther than 8 in any channel from `expected` at the
// same place; every pixel when the sizes differ.
size_t DifferingPixels(const Gfx_Image& actual, const Gfx_Image& expected);
