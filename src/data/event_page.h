// One page of a map event: graphic, appearance conditions, trigger, move route and commands.
//
// Stored layout: marker byte (skipped); int32 graphic number; string graphic name; 4
// appearance bytes; trigger byte; 4 condition operator bytes; 4 int32 condition IDs; 4 int32
// condition values; move route; int32 command count and the commands; int32 option count and
// the option bytes; marker byte (skipped).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/data_cursor.h"
#include "data/event_command.h"

struct Game_EventPage {
  int32_t graphicNumber = -1;
  std::string graphicName;
  // Direction, animation pattern, opacity and blend mode of the page's character.
  std::array<uint8_t, 4> appearance = {2, 1, 255, 0};
  // 0 action key, 1 automatic, 2 parallel, 3 player touch, 4 event touch.
  uint8_t trigger = 0;
  // Bit 0: the condition is active; high four bits: the comparison (see CheckConditions).
  std::array<uint8_t, 4> conditionOps = {0x20, 0x20, 0x20, 0x20};
  std::array<int32_t, 4> conditionIds = {0, 0, 0, 0};
  std::array<int32_t, 4> conditionValues = {0, 0, 0, 0};
  Game_MoveRoute moveRoute;
  int32_t commandCount = 0;  // as stored
  std::vector<Game_EventCommand> commands = {Game_EventCommand{}};
  std::vector<uint8_t> options = {0, 0, 0};

  // Graphic number, graphic name and the four appearance bytes.
  bool ReadGraphic(Game_DataCursor& cursor);
  // A whole page; the command list always ends with code -1. False when the file is damaged.
  bool Read(Game_DataCursor& cursor);

  // Reads the number behind a variable ID (Game_Variables::GetNumber of the running game).
  using NumberReader = std::function<int32_t(int32_t variableId)>;
  // The page-condition test for the event `eventId`: conditions are taken in order until one
  // is inactive (bit 0 clear: the conditions hold); each active one compares its left side
  // with its right side by the operator's high nibble: 0 >, 1 >=, 2 ==, 3 <=, 4 <, 5 !=,
  // 6 (left AND right) == the stored value; any other nibble fails. Self-variable IDs
  // (1,000,000.. on the left, 1,100,000.. on the right, up to 1,199,999) and information
  // fields (9,190,000..9,199,999) are made the event's own.
  bool CheckConditions(int32_t eventId, const NumberReader& getNumber) const;

  bool operator==(const Game_EventPage&) const = default;
};
