// The demo's name entry: bidden goodbye, the gardener asks the hero's name, which the player
// types into the text-input field, and uses it in his farewell.
#pragma once

#include <cstdint>
#include <string>

#include "writers/game_folder_writer.h"

// The string variable that receives the typed name.
inline constexpr int32_t kDemoNameString = 3000000;

// While the field is open the question (a string picture) stands where the gardener's words
// do, with the field under it (screen pixels: the top left of the text).
inline constexpr int32_t kDemoQuestionX = 16;
inline constexpr int32_t kDemoQuestionY = 304;
inline constexpr int32_t kDemoNameFieldX = 16;
inline constexpr int32_t kDemoNameFieldY = 376;

// The question's text: the name it asks for and how many letters the field takes.
std::string DemoNameQuestion();

// Puts the question, the field and the farewell into the gardener's "Goodbye" answer.
void AddDemoNameEntry(Writer_GameFolder& game);
