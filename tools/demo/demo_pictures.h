// The demo's pictures: a title card that fades in and out when the game starts, a dark
// panel behind the gardener's words while he talks, and a leaf that drifts and turns over
// the lake. Their images are drawn by code like the rest of the demo's art.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "data/event_command.h"
#include "writers/game_folder_writer.h"

inline constexpr const char* kDemoTitleImage = "Picture/demo_title.png";
inline constexpr const char* kDemoPanelImage = "Picture/demo_panel.png";
inline constexpr const char* kDemoLeafImage = "Picture/demo_leaf.png";

// Picture numbers: the card over the windows (layer 1), the panel under them, the leaf
// under the windows too.
inline constexpr int32_t kDemoTitlePicture = 100001;
inline constexpr int32_t kDemoTitleTextPicture = 100002;
inline constexpr int32_t kDemoPanelPicture = 50;
inline constexpr int32_t kDemoQuestionPicture = 51;  // the question over the name field
inline constexpr int32_t kDemoLeafPicture = 20;

// The title card's timing in frames: fade in, hold, fade out.
inline constexpr int32_t kDemoTitleFade = 30;
inline constexpr int32_t kDemoTitleHold = 90;

// Map events of the pictures, by ID (after those of demo_game.h).
inline constexpr int32_t kDemoTitleEvent = 7;
inline constexpr int32_t kDemoLeafEvent = 8;

// Adds the picture commands: the title and leaf events, and the panel around the gardener's
// talk (its first and last commands).
void AddDemoPictures(Writer_GameFolder& game);

// The picture command that shows `text` as a string picture `number` at once, the top left
// of its text at (x, y) in screen pixels; and the one that erases the picture at once.
Game_EventCommand DemoShowTextPicture(int32_t number, const std::string& text, int32_t x, int32_t y,
                                      uint8_t indent);
Game_EventCommand DemoErasePicture(int32_t number, uint8_t indent);

// Writes the picture images under the data folder `data` (ending in '/'); false with a
// reason in `error`.
bool WriteDemoPictureImages(std::string_view data, std::string& error);
