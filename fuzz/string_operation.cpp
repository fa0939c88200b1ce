// The string command's text operations on arbitrary bytes: the first byte picks the
// operation and the source kind, the rest holds the target's text, the source text and the
// replacement, split at NUL bytes. Nothing may read past a text or crash, and cutting
// characters off a source until it is empty always ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "data/data_report.h"
#include "game_globals.h"
#include "interpreter/interpreter.h"
#include "interpreter/interpreter_services.h"

namespace {

constexpr int32_t kTarget = 3000001;
constexpr int32_t kSource = 3000002;
constexpr int32_t kOperations[] = {0x000,   0x100, 0x200, 0x300, 0x400, 0x40100,
                                   0x40000, 0x800, 0x900, 0xA00, 0xB00, 0xC00};

std::string Part(std::string_view bytes, size_t index) {
  for (size_t i = 0; i < index; ++i) {
    const size_t nul = bytes.find('\0');
    if (nul == std::string_view::npos) return {};
    bytes.remove_prefix(nul + 1);
  }
  return std::string(bytes.substr(0, bytes.find('\0')));
}

void Run(Game_Interpreter& context, int32_t option, const std::string& string0,
         const std::string& replacement) {
  Game_EventCommand command;
  command.args = {122, kTarget, option, kSource};
  command.strings = {string0, replacement};
  Game_EventCommand end;
  end.args = {-1};
  context.RunOwnCopy({command, end});
  G().GameScreen.commandsThisFrame = 0;
  context.Update();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    SetDataReportSink([](const Game_DataReport&) {});
    InterpreterServices().showErrorBox = [](bool, const std::string&, const std::string&,
                                            const std::string&) {};
    G().GameVariables.Reset(20, std::vector<int32_t>{100});
    G().GameScreen.runState = 1;
    return true;
  }();
  (void)ready;
  if (size == 0 || size > 4096) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const int32_t operation = kOperations[data[0] % std::size(kOperations)];
  const bool fromVariable = (data[0] & 0x80) != 0;
  Game_Variables& vars = G().GameVariables;
  vars.SetString(kTarget, nullptr, Part(rest, 0));
  vars.SetString(kSource, nullptr, Part(rest, 1));
  Game_Interpreter context;
  context.Reset(false);
  Run(context, operation | (fromVariable ? 1 : 0), Part(rest, 1), Part(rest, 2));

  // Cutting characters until the source is empty takes at most one command per byte.
  if (operation == 0x400 || operation == 0x40100) {
    vars.SetString(kSource, nullptr, Part(rest, 1));
    size_t turns = 0;
    while (!vars.GetString(kSource).empty()) {
      if (++turns > size) std::abort();
      Run(context, operation | 1, {}, {});
    }
  }
  return 0;
}
