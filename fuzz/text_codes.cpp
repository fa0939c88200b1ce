// Control-code expansion on any bytes, then the token conversions on its result and on the
// raw bytes: unclosed and nested codes, raw and cut tokens, any length byte. Nothing may read
// past a text, loop forever or crash, and no expansion may grow a text beyond its bound:
// string variable 2 holds 100 KB, so a few of its codes multiply a text (the seed "many_s2"
// is 2,000 of them, 200 MB if expanded whole). The first byte picks the expansion's options.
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

constexpr size_t kMaxConvertedBytes = 1 << 20;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    SetDataReportSink([](const Game_DataReport&) {});
    InterpreterServices().showErrorBox = [](bool, const std::string&, const std::string&,
                                            const std::string&) {};
    G().GameVariables.Reset(20, std::vector<int32_t>{100});
    G().GameVariables.SetNumber(2000001, 5);
    G().GameVariables.SetString(3000001, nullptr, "\\v[1]");
    G().GameVariables.SetString(3000002, nullptr, std::string(100 * 1024, 'x') + "\\s[2]");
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
  const std::string raw(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string expanded = ExpandTextCodes(raw, options);
  const size_t given = raw.size() + options.prefix.size() + options.suffix.size();
  if (expanded.size() > std::max(given, kMaxExpandedTextBytes)) __builtin_trap();
  for (const std::string* text : {&raw, &expanded}) {
    // The conversions are single passes; a text near the bound would only slow the search.
    if (text->size() > kMaxConvertedBytes) continue;
    RestoreTextEscapes(*text);
    RestoreBackslashes(*text);
    UpgradeTextTokens(*text);
  }
  return 0;
}
