// The option word of the picture command (event command 150, argument 1), decoded once.
//
//   bits 0-3    operation: 0 show, 1 move, 2 erase, 3 delay reset
//   bits 4-7    source of a show: 0 file name, 1 file name from a string variable, 2 text,
//               3 window skin or shape, 4 window skin or shape named by a string variable
//   bits 8-11   blend mode (15 keeps the blend mode of a moved picture)
//   bits 12-15  anchor (shows only; a move keeps the anchor)
//   bits 16-19  1: the position is relative to the picture's present position
//   bits 20-23  zoom mode
//   bit 24      the command covers a range of numbers
//   bit 25      the position follows the map (show flag 0x100)
//   bit 26      four-corner form
//   bit 27      the second drawing option (show flag 0x200)
//
// Bits 8-11 are the blend mode and 12-15 the anchor: the show's flags word takes bits 8-11
// together with the map and drawing-option flags at 0x100 and 0x200, exactly where the
// picture's own show operation reads its blend mode and those two flags.
#pragma once

#include <cstdint>

struct Game_PictureOptionWord {
  int32_t operation = 0;
  int32_t source = 0;
  int32_t blendMode = 0;
  int32_t anchor = 0;
  bool relative = false;
  int32_t zoomMode = 0;
  bool range = false;
  bool followsMap = false;
  bool fourCorners = false;
  bool option200 = false;

  // The show's flags word: the blend mode, 0x100 for map following, 0x200 for the option.
  int32_t ShowFlags() const {
    return blendMode + (followsMap ? 0x100 : 0) + (option200 ? 0x200 : 0);
  }
};

inline Game_PictureOptionWord DecodePictureOptionWord(int32_t word) {
  const auto bits = static_cast<uint32_t>(word);
  Game_PictureOptionWord w;
  w.operation = static_cast<int32_t>(bits & 15);
  w.source = static_cast<int32_t>((bits >> 4) & 15);
  w.blendMode = static_cast<int32_t>((bits >> 8) & 15);
  w.anchor = static_cast<int32_t>((bits >> 12) & 15);
  w.relative = ((bits >> 16) & 15) == 1;
  w.zoomMode = static_cast<int32_t>((bits >> 20) & 15);
  w.range = (bits & (1u << 24)) != 0;
  w.followsMap = (bits & (1u << 25)) != 0;
  w.fourCorners = (bits & (1u << 26)) != 0;
  w.option200 = (bits & (1u << 27)) != 0;
  return w;
}
