#include "data/event_command.h"

#include <algorithm>
#include <cstring>

namespace {

// Smallest stored sizes, for checking counts against the bytes left.
constexpr size_t kMinEventCommandSize = 4;  // n, indent, m, route flag
constexpr size_t kMinMoveCommandSize = 3;   // code, n, L
constexpr size_t kMaxMoveTextBytes = 254;

bool ReadInt32List(Game_DataCursor& cursor, int64_t count, std::vector<int32_t>& out) {
  if (!cursor.CheckCount(count, 4)) return false;
  out.resize(static_cast<size_t>(count));
  cursor.ReadInt32s(out);
  return !cursor.overrun;
}

}  // namespace

bool Game_MoveCommand::Read(Game_DataCursor& cursor) {
  code = cursor.ReadByte();
  if (!ReadInt32List(cursor, cursor.ReadByte(), args)) return false;
  uint8_t length = cursor.ReadByte();
  std::vector<uint8_t> raw(length);
  if (!cursor.CheckCount(length, 1) || !cursor.ReadBytes(raw)) return false;
  auto nul = std::find(raw.begin(), raw.end(), uint8_t{0});
  text.assign(raw.begin(), nul);
  return !cursor.overrun;
}

bool Game_MoveRoute::Read(Game_DataCursor& cursor) {
  static constexpr size_t kFileOrder[6] = {1, 2, 3, 0, 4, 5};
  for (size_t index : kFileOrder) options[index] = cursor.ReadByte();
  int32_t count = cursor.ReadInt32();
  if (cursor.overrun) return false;
  if (count > kMaxMoveCommands) return false;
  if (!cursor.CheckCount(count, kMinMoveCommandSize)) return false;
  commands.assign(static_cast<size_t>(count), Game_MoveCommand{});
  for (Game_MoveCommand& command : commands) {
    if (!command.Read(cursor)) return false;
  }
  return true;
}

void Game_MoveRoute::WriteSaveData(Game_DataWriter& out) const {
  static constexpr size_t kFileOrder[6] = {1, 2, 3, 0, 4, 5};
  for (size_t index : kFileOrder) out.WriteByte(options[index]);
  out.WriteInt32(static_cast<int32_t>(commands.size()));
  for (const Game_MoveCommand& command : commands) {
    out.WriteByte(command.code);
    const size_t argCount = std::min<size_t>(command.args.size(), 255);
    out.WriteByte(static_cast<uint8_t>(argCount));
    for (size_t i = 0; i < argCount; ++i) out.WriteInt32(command.args[i]);
    const size_t textBytes = std::min(command.text.size(), kMaxMoveTextBytes);
    out.WriteByte(static_cast<uint8_t>(textBytes + 1));
    out.WriteBytes({reinterpret_cast<const uint8_t*>(command.text.data()), textBytes});
    out.WriteByte(0);
  }
}

namespace {

Game_EventCommand CommandWithoutArguments() {
  return {.args = {},
          .indent = 0,
          .strings = {},
          .moveRoutes = {},
          .jumpLinks = {},
          .resolvedSlots = {},
          .plan = {},
          .operands = {}};
}

// Makes a command of a list read before equal to CommandWithoutArguments() while its vectors
// keep their capacity: a list read again over itself (a reset reads every common event again)
// then reads each command with no allocation. Every field is set here; a field added to the
// record must be added too.
void ClearKeepingStorage(Game_EventCommand& command) {
  static_assert(sizeof(Game_EventCommand) ==
                    sizeof(Game_CommandArgs) + 4 + 3 * sizeof(Game_CompactList<int32_t>) +
                        sizeof(std::vector<int32_t>) + sizeof(Game_CommandPlan) +
                        sizeof(Game_OperandCache),
                "a new field of Game_EventCommand must be cleared here");
  command.args.clear();
  command.indent = 0;
  command.strings.clear();
  command.moveRoutes.clear();
  command.jumpLinks.clear();
  command.resolvedSlots.clear();
  command.plan = {};
  command.operands = {};
}

// Game_EventCommand::Read; `argsRead` false when the argument count was refused, which
// leaves the arguments as they were.
bool ReadCommand(Game_DataCursor& cursor, Game_EventCommand& command, bool& argsRead) {
  const int8_t argCount = cursor.ReadSignedByte();
  argsRead = cursor.CheckCount(argCount, 4);
  if (!argsRead) return false;
  const size_t n = static_cast<size_t>(argCount);
  cursor.ReadInt32s({command.args.ResizeForOverwrite(n), n});
  if (cursor.overrun) return false;
  command.indent = cursor.ReadByte();
  int8_t stringCount = cursor.ReadSignedByte();
  if (!cursor.CheckCount(stringCount, 4)) return false;
  command.strings.resize(static_cast<size_t>(stringCount));
  for (std::string& s : command.strings) cursor.ReadStringInto(s);
  if (cursor.ReadSignedByte() >= 1) {
    command.moveRoutes.resize(1);
    // A refused route leaves the rest of the command list to be read from where it stopped.
    command.moveRoutes[0].Read(cursor);
  }
  return !cursor.overrun;
}

}  // namespace

bool Game_EventCommand::Read(Game_DataCursor& cursor) {
  bool argsRead = false;
  return ReadCommand(cursor, *this, argsRead);
}

bool ReadEventCommandList(Game_DataCursor& cursor, int32_t count,
                          std::vector<Game_EventCommand>& out) {
  bool ok = cursor.CheckCount(count, kMinEventCommandSize);
  if (!ok) {
    out.clear();
  } else {
    // Each command starts with no arguments rather than the default one, so that reading
    // its own costs one allocation instead of two and a free; commands the list already
    // holds are read over, keeping their storage. After a damaged command the list is
    // filled up to its count with default ones.
    const size_t n = static_cast<size_t>(count);
    if (out.size() > n) out.resize(n);
    out.reserve(n);
    size_t i = 0;
    for (; i < n; ++i) {
      Game_EventCommand& command =
          i < out.size() ? out[i] : out.emplace_back(CommandWithoutArguments());
      ClearKeepingStorage(command);
      bool argsRead = false;
      if (!ReadCommand(cursor, command, argsRead)) {
        if (!argsRead) command.args = {0};
        ok = false;
        break;
      }
    }
    if (!ok) {
      out.resize(i + 1);
      out.resize(n);
    }
  }
  // The interpreter stops at the last command; a list that stores none still needs one.
  if (out.empty()) out.emplace_back();
  if (out.back().args.empty()) out.back().args.push_back(0);
  out.back().args[0] = kEndOfCommandList;
  return ok;
}
