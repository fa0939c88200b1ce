/*
 * Serialises event commands, command lists, move routes and event pages in their stored layouts.
 * WriteEventPage calls WriteMoveRoute and WriteEventCommandList, which in turn calls
 * WriteEventCommand for each command.
 */
#include "writers/event_writer.h"

void WriteEventCommand(Game_DataWriter& out, const Game_EventCommand& command) {
  // Counts here are single bytes, so a command holds at most 255 arguments and 255 strings. Larger
  // sizes would wrap.
  out.WriteByte(static_cast<uint8_t>(command.args.size()));
  for (int32_t a : command.args) out.WriteInt32(a);
  out.WriteByte(command.indent);
  out.WriteByte(static_cast<uint8_t>(command.strings.size()));
  for (const std::string& s : command.strings) out.WriteString(s);
  // The flag says whether a move route follows. Only the first of the command's move routes is
  // written.
  out.WriteByte(command.moveRoutes.empty() ? 0 : 1);
  if (!command.moveRoutes.empty()) WriteMoveRoute(out, command.moveRoutes[0]);
}

void WriteEventCommandList(Game_DataWriter& out, const std::vector<Game_EventCommand>& commands) {
  out.WriteInt32(static_cast<int32_t>(commands.size()));
  for (const Game_EventCommand& c : commands) WriteEventCommand(out, c);
}

void WriteMoveRoute(Game_DataWriter& out, const Game_MoveRoute& route) {
  route.WriteSaveData(out);
}

void WriteEventPage(Game_DataWriter& out, const Game_EventPage& page) {
  out.WriteByte(0x79);  // opening marker, skipped by the reader
  out.WriteInt32(page.graphicNumber);
  out.WriteString(page.graphicName);
  out.WriteBytes(page.appearance);
  out.WriteByte(page.trigger);
  out.WriteBytes(page.conditionOps);
  // Condition ids and values are written without counts of their own. A reader must know how many
  // to take.
  for (int32_t id : page.conditionIds) out.WriteInt32(id);
  for (int32_t v : page.conditionValues) out.WriteInt32(v);
  WriteMoveRoute(out, page.moveRoute);
  WriteEventCommandList(out, page.commands);
  out.WriteInt32(static_cast<int32_t>(page.options.size()));
  out.WriteBytes(page.options);
  out.WriteByte(0x7A);  // closing marker
}
