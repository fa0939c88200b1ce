/*
 * Keeps the interpreter services in a function-local static built from the defaults on first use;
 * the shorthands below call through it. ResetInterpreterServices rebuilds the defaults, so
 * mapLink, systemLink and restartProgram return to empty and every replaced hook returns to its
 * default.
 */
#include "interpreter/interpreter_services.h"

#include "data/data_report.h"
#include "data/database.h"
#include "game_globals.h"
#include "interpreter/event_location.h"
#include "interpreter/game_random.h"
#include "testplay/call_trace.h"

namespace {

Game_InterpreterServices MakeDefaultServices() {
  Game_InterpreterServices s;
  s.showErrorBox = [](bool flush, const std::string& a, const std::string& b,
                      const std::string& c) { ReportErrorBox(flush, a, b, c); };
  s.nextRandom = [] { return NextRandom(0); };
  s.formatCallTrace = FormatCallTrace;
  s.gameDataVersion = [] { return static_cast<int32_t>(G().BasicData.GameDataVersion()); };
  return s;
}

}  // namespace

Game_InterpreterServices& InterpreterServices() {
  static Game_InterpreterServices services = MakeDefaultServices();
  return services;
}

void ResetInterpreterServices() {
  InterpreterServices() = MakeDefaultServices();
}

void ConnectInterpreterToDatabases() {
  SetDatabaseLocationSource(FormatEventLocation);
}

void ReportError(const std::string& line1, const std::string& line2, const std::string& line3) {
  const auto& hook = InterpreterServices().showErrorBox;
  // An emptied hook drops the report; the flush flag is always set here.
  if (hook) hook(true, line1, line2, line3);
}

uint32_t DrawRandom() {
  const auto& hook = InterpreterServices().nextRandom;
  return hook ? hook() : 1u;
}

int32_t GameDataVersion() {
  const auto& hook = InterpreterServices().gameDataVersion;
  // With the hook emptied, version 319 is assumed, so PinnedMap lets common events follow the
  // current map.
  return hook ? hook() : 319;
}
