// Builds a common event from arbitrary bytes (codes of the flow and number commands, any
// indents, operands drawn from every kind of variable slot and from edge values), compiles
// it and runs it for a few bounded frames, laying the stores out again between them. No list
// may make the compiler or a compiled opcode read or write outside its list, its slots or
// its cells (the sanitizers watch), and compiling a compiled list again must change nothing.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "data/data_report.h"
#include "data/database.h"
#include "game_globals.h"
#include "interpreter/command_table.h"
#include "interpreter/interpreter.h"
#include "interpreter/interpreter_services.h"
#include "platform/headless.h"
#include "writers/database_writer.h"

namespace {

class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ >= size_; }
  uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

constexpr int32_t kCodes[] = {103,    106,    107,    111,    112,    121,    170,    171,
                              176,    179,    212,    213,    250,    252,    401,    420,
                              498,    499,    103000, 111000, 111006, 179000, 210000, 210041,
                              250100, 250101, 420000, 498000, 498001};

// Operands of every kind the compiler resolves (or refuses), and edge values.
int32_t Operand(Bytes& in) {
  const uint8_t pick = in.Next();
  const int32_t n = in.Next() % 16;
  switch (pick % 14) {
    case 0:
      return n;
    case 1:
      return 2000000 + n;  // normal variables, some past the set's end
    case 2:
      return 1600000 + n;  // the running common event's self slots (texts among them)
    case 3:
      return 15000000 + (n % 3) * 100 + n;
    case 4:
      return 1100000000 + (n % 3) * 1000000 + (n % 5) * 100 + n % 4;  // variable database
    case 5:
      return 1000000000 + (n % 2) * 100 + n % 3;  // user database
    case 6:
      return 8000000 + n;  // random numbers: never a slot
    case 7:
      return INT_MIN;
    case 8:
      return -1 - n;
    case 9:
      return 999999;
    case 10:
      return 1100000000;
    case 11:
      return 3000000 + n;  // a text
    case 12:
      return INT_MAX;
    default:
      return static_cast<int32_t>(in.Next() | (in.Next() << 8) | (in.Next() << 16) |
                                  (static_cast<uint32_t>(in.Next()) << 24));
  }
}

Game_EventCommand Command(Bytes& in) {
  Game_EventCommand command;
  command.args = {kCodes[in.Next() % std::size(kCodes)]};
  command.indent = in.Next() % 4;
  const int count = in.Next() % 9;
  for (int i = 0; i < count; ++i) {
    // The flag words and counts take small values more often than operands do.
    command.args.push_back((in.Next() & 1) ? Operand(in) : static_cast<int32_t>(in.Next()) << 4);
  }
  // A variable operation's range count is bounded only by the block of IDs it starts in
  // (up to a million writes per command, which a loop repeats thousands of times a frame):
  // legal for a game, far too slow for one input. Small counts still cross the small blocks.
  const bool variableOperation = command.args[0] == 121 || command.args[0] / 100 == 2100;
  if (variableOperation && command.args.size() > 5) command.args[5] %= 4096;
  const int strings = in.Next() % 5;
  static const char* const kTexts[] = {"",       "top",   "ValWatch:ON=2000001", "MessageBox:x",
                                       "Garden", "\\v[1]"};
  for (int i = 0; i < strings; ++i) command.strings.push_back(kTexts[in.Next() % 6]);
  return command;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    Headless_Start(Headless_Config{});
    return true;
  }();
  (void)started;
  ScopedGlobals globals;
  Game_Globals& g = G();
  ResetInterpreterServices();
  InterpreterServices().showErrorBox = [](bool, const std::string&, const std::string&,
                                          const std::string&) {};
  SetDataReportSink([](const Game_DataReport&) {});
  AddDatabaseType(g.VariableDatabase, "A", {1000, 1001, 2000, 1002}, 3);
  AddDatabaseType(g.VariableDatabase, "B", {1000}, 1);
  AddDatabaseType(g.UserDatabase, "C", {1000, 1001, 1002}, 2);
  g.DbTypeNameMaps[0]["Garden"] = 1;

  Bytes in(data, size);
  g.TestPlayMode = in.Next() & 1;
  g.CommonEvents.resize(3);
  std::vector<Game_EventCommand>& list = g.CommonEvents[1].commands;
  list.clear();
  while (!in.Empty() && list.size() < 200) list.push_back(Command(in));
  Game_EventCommand end;
  end.args = {-1};
  list.push_back(end);
  g.GameVariables.Reset(3, std::vector<int32_t>{10});

  g.GameVariables.CompileCommonEvents();
  const std::vector<Game_EventCommand> once = list;
  g.GameVariables.CompileCommonEvents();
  if (!(list == once)) __builtin_trap();

  Game_Interpreter context;
  context.Reset(false);
  context.RunCommonEventList(g.CommonEvents, 1);
  context.commonEventId = 1;
  g.GameScreen.runState = 1;
  // The last byte lays the stores out again between frames, under the cells the compiled
  // commands keep.
  const uint8_t relayout = size > 0 ? data[size - 1] : 0;
  for (int frame = 0; frame < 3 && context.commands(); ++frame) {
    // A short share of the frame's budget keeps every input quick.
    g.GameScreen.commandsThisFrame = kCommandBudget - 20000;
    context.Update();
    switch ((relayout >> (2 * frame)) & 3) {
      case 1:
        g.GameVariables.Reset(3 + relayout % 2, std::vector<int32_t>{relayout % 24});
        break;
      case 2: {
        Game_Variables copy = g.GameVariables;
        g.GameVariables = std::move(copy);
        break;
      }
      case 3:
        g.VariableDatabase.SetDataCount(0, relayout % 6);
        break;
      default:
        break;
    }
  }
  ResetInterpreterServices();
  SetDataReportSink(nullptr);
  return 0;
}
