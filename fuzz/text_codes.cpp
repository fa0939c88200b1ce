// Control-code expansion on any bytes, then the token conversions on its result and on the
// raw bytes: unclosed and nested codes, raw and cut tokens, any length byte. Nothing may read
// past a text, loop forever or crash, and no expansion may grow a text beyond its bound:
// string variable 2 holds 4 KB, so a few of its codes multiply a text (the seed "many_s2" is
// 2,000 of them, 8 MB if expanded whole). The bound here is 64 KB, not the game's 16 MB: an
// input that reaches it then costs a millisecond, not a tenth of a second, and most inputs the
// search makes from such a seed reach it. The first byte picks the expansion's options.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/data_report.h"
#include "game_globals.h"
#include "interpreter/interpreter_services.h"
#include "interpreter/text_codes.h"
#include "interpreter/text_escapes.h"

constexpr size_t kMaxBytes = size_t{64} << 10;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    SetDataReportSink([](const Game_DataReport&) {});
    InterpreterServices().showErrorBox = [](bool, const std::string&, const std::string&,
                                            const std::string&) {};
    G().GameVariables.Reset(20, std::vector<int32_t>{100});
    G().GameVariables.SetNumber(2000001, 5);
    G().GameVariables.SetString(3000001, nullptr, "\\v[1]");
    G().GameVariables.SetString(3000002, nullptr, std::string(4 * 1024, 'x') + "\\s[2]");
    return true;
  }();
  (void)ready;
  if (size == 0) return 0;
  Game_TextExpansion options;
  options.valuesOnly = (data[0] & 1) != 0;
  options.wrap = (data[0] & 2) != 0;
  options.faceLine = (data[0] & 4) != 0;
  options.prefix = "\\c[1]";
  options.suffix = "\\^";
  options.maxBytes = kMaxBytes;
  const std::string raw(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string expanded = ExpandTextCodes(raw, options);
  const size_t given = raw.size() + options.prefix.size() + options.suffix.size();
  if (expanded.size() > std::max(given, kMaxBytes)) __builtin_trap();
  for (const std::string* text : {&raw, &expanded}) {
    RestoreTextEscapes(*text);
    RestoreBackslashes(*text);
    UpgradeTextTokens(*text);
  }
  return 0;
}
