// The expansion of control codes (ExpandTextCodes) on the texts events show most: a 200-byte
// text without codes, a 4 KB text with about 300 codes, and a text whose database cell holds
// codes of its own (the second pass).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "game_globals.h"
#include "interpreter/text_codes.h"
#include "writers/database_writer.h"

namespace {

// Numbers at IDs 2000000 to 2000099 hold i*37 (2000005 holds 185), and strings 3000000 to 3000009
// hold "name0" to "name9".
void SetUpVariables() {
  Game_Globals& g = G();
  g.GameVariables.Reset(1, std::vector<int32_t>{100});
  for (int i = 0; i < 100; ++i) g.GameVariables.SetNumber(2000000 + i, i * 37);
  for (int i = 0; i < 10; ++i)
    g.GameVariables.SetString(3000000 + i, nullptr, "name" + std::to_string(i));
}

// Globals and variables are set up once; each iteration expands the same text with default
// options, and the byte rate counts input bytes only.
void Expand(benchmark::State& state, const std::string& text) {
  ScopedGlobals globals;
  SetUpVariables();
  Game_TextExpansion options;
  for (auto _ : state) {
    std::string out = ExpandTextCodes(text, options);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_ExpandPlainText(benchmark::State& state) {
  std::string text;
  while (text.size() < 200) text += "The gardener waters the roses by the lake. ";
  // Five copies of the 43-byte sentence make 215 bytes; the cut leaves exactly 200.
  text.resize(200);
  Expand(state, text);
}
BENCHMARK(BM_ExpandPlainText)->Unit(benchmark::kMicrosecond);

void BM_ExpandManyCodes(benchmark::State& state) {
  std::string text;
  // The three pieces take turns, so each kind of code appears about equally often; the loop stops
  // once a piece brings the text to 4096 bytes or more, so it runs a little over.
  for (int i = 0; text.size() < 4096; ++i) {
    switch (i % 3) {
      case 0:
        text += "Coins \\v[" + std::to_string(i % 100) + "] ";
        break;
      case 1:
        text += "\\c[" + std::to_string(i % 8) + "]colour ";
        break;
      default:
        text += "to \\s[" + std::to_string(i % 10) + "]. ";
        break;
    }
  }
  Expand(state, text);
}
BENCHMARK(BM_ExpandManyCodes)->Unit(benchmark::kMicrosecond);

void BM_ExpandSecondPass(benchmark::State& state) {
  ScopedGlobals globals;
  SetUpVariables();
  Game_Database& db = G().UserDatabase;
  AddDatabaseType(db, "Lines", {2000}, 1);
  db.typeData[0].rows[0].stringCells[0] = "Row with \\v[1] and \\c[2]\\s[3]\\c[0] inside";
  Game_TextExpansion options;
  const std::string text = "Read: \\udb[0:0:0] then \\v[5].";
  // Unlike Expand, no byte rate is reported for this text.
  for (auto _ : state) {
    std::string out = ExpandTextCodes(text, options);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_ExpandSecondPass)->Unit(benchmark::kMicrosecond);

}  // namespace
