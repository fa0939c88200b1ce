// A stage for running event-command lists through the real dispatcher and update: the
// interpreter fixture (fresh globals, recording error box, fake map) plus 100 normal
// variables, a running game and a headless device with its virtual clock.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "interpreter/command_table.h"
#include "interpreter/interpreter.h"
#include "interpreter/interpreter_hooks.h"
#include "interpreter_fixture.h"
#include "platform/headless.h"

// Normal variable n and string variable n as variable IDs.
constexpr int32_t V(int32_t n) {
  return 2000000 + n;
}
constexpr int32_t S(int32_t n) {
  return 3000000 + n;
}

inline Game_EventCommand Cmd(int32_t code, std::initializer_list<int32_t> args = {},
                             uint8_t indent = 0, std::vector<std::string> strings = {}) {
  Game_EventCommand command;
  command.args = {code};
  command.args.insert(command.args.end(), args);
  command.indent = indent;
  command.strings = std::move(strings);
  return command;
}

// The variable operation: target, operands, flags (kind << 8, operator << 12, ...).
inline Game_EventCommand Calc(int32_t target, int32_t a, int32_t b, int32_t flags,
                              uint8_t indent = 0) {
  return Cmd(121, {target, a, b, flags}, indent);
}
inline constexpr int32_t kLit1 = 0x4, kLit2 = 0x8, kLits = 0xC;
constexpr int32_t Kind(int32_t kind) {
  return kind << 8;
}
constexpr int32_t Op(int32_t op) {
  return op << 12;
}

// The list as the data files end it: with the end command.
inline std::vector<Game_EventCommand> Script(std::vector<Game_EventCommand> commands) {
  commands.push_back(Cmd(-1));
  return commands;
}

class ScriptFixture : public InterpreterFixture {
 protected:
  ScriptFixture() {
    Headless_Start(Headless_Config{});
    ResetInterpreterHooks();
    G().GameVariables.Reset(20, std::vector<int32_t>{100});
    G().GameScreen.runState = 1;
    ctx.Reset(false);
  }
  ~ScriptFixture() override { ResetInterpreterHooks(); }

  // Starts the commands (the end command appended) as the context's own copy.
  void Start(std::vector<Game_EventCommand> commands) {
    ctx.RunOwnCopy(Script(std::move(commands)));
  }
  // One frame: the shared budget starts again, then the context's update.
  void Frame() {
    G().GameScreen.commandsThisFrame = 0;
    ctx.Update();
  }
  // Frames until the run has ended (or `limit` frames); the number of frames run.
  int RunToEnd(int limit = 1000) {
    int frames = 0;
    while (ctx.commands() && frames < limit) {
      Frame();
      ++frames;
    }
    return frames;
  }
  int32_t Var(int32_t n) { return G().GameVariables.GetNumber(V(n)); }
  void SetVar(int32_t n, int32_t value) { G().GameVariables.SetNumber(V(n), value); }
  std::string Str(int32_t n) { return G().GameVariables.GetString(S(n)); }
  void SetStr(int32_t n, const std::string& text) {
    G().GameVariables.SetString(S(n), nullptr, text);
  }

  Game_Interpreter ctx;
};
