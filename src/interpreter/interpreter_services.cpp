#include "interpreter/interpreter_services.h"

#include "shell/globals.h"

namespace {

Game_InterpreterServices MakeDefaults() {
  Game_InterpreterServices s;
  s.showErrorBox = [](bool, const std::string& a, const std::string& b, const std::string& c) {
    G().GameScreen.lastErrorText = a + "\n" + b + "\n" + c;
  };
  // Minimal standard generator with the rule of the game's generator (values above
  // 2,000,000,000 are skipped), until the shell's seeded one is installed.
  s.nextRandom = [] {
    static uint32_t seed = 1;
    do {
      seed = static_cast<uint32_t>((static_cast<uint64_t>(seed) * 16807u) % 2147483647u);
    } while (seed > 2000000000u);
    return seed;
  };
  s.formatCallTrace = [](const Game_Interpreter*, bool) { return std::string(); };
  s.gameDataVersion = [] { return int32_t{319}; };
  return s;
}

}  // namespace

Game_InterpreterServices& InterpreterServices() {
  static Game_InterpreterServices services = MakeDefaults();
  return services;
}

void ResetInterpreterServices() {
  InterpreterServices() = MakeDefaults();
}

void ReportError(const std::string& line1, const std::string& line2, const std::string& line3) {
  const auto& hook = InterpreterServices().showErrorBox;
  if (hook) hook(true, line1, line2, line3);
}

uint32_t DrawRandom() {
  const auto& hook = InterpreterServices().nextRandom;
  return hook ? hook() : 1u;
}

int32_t GameDataVersion() {
  const auto& hook = InterpreterServices().gameDataVersion;
  return hook ? hook() : 319;
}
