// Our writers of event commands, command lists, move routes and event pages in the layouts
// the data files store them (counterparts of the readers in data/event_command.h and
// data/event_page.h). Strings are stored as given: a caller that wants code-page texts passes
// code-page bytes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "data/data_writer.h"
#include "data/event_command.h"
#include "data/event_page.h"

void WriteEventCommand(Game_DataWriter& out, const Game_EventCommand& command);
// int32 count, then the commands.
void WriteEventCommandList(Game_DataWriter& out, const std::vector<Game_EventCommand>& commands);
void WriteMoveRoute(Game_DataWriter& out, const Game_MoveRoute& route);
void WriteEventPage(Game_DataWriter& out, const Game_EventPage& page);

// A command record as the writers' callers build their lists: the arguments (the code first),
// the strings and the indent.
inline Game_EventCommand EventCommand(std::vector<int32_t> args,
                                      std::vector<std::string> strings = {}, uint8_t indent = 0) {
  Game_EventCommand command;
  command.args = std::move(args);
  command.strings = std::move(strings);
  command.indent = indent;
  return command;
}

// The same from the code and the arguments after it, as code that builds lists by hand
// writes them.
inline Game_EventCommand EventCommandOf(int32_t code, std::initializer_list<int32_t> args = {},
                                        uint8_t indent = 0, std::vector<std::string> strings = {}) {
  std::vector<int32_t> all{code};
  all.insert(all.end(), args);
  return EventCommand(std::move(all), std::move(strings), indent);
}
