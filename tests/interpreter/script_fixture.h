// A stage for running event-command lists through the real dispatcher and update: the
// interpreter fixture (fresh globals, recording error box, fake map) plus 100 normal
// variables, a running game and a headless device with its virtual clock.
#pragma once

#include <string>
#include <vector>

#include "command_builders.h"
#include "interpreter/command_table.h"
#include "interpreter/interpreter.h"
#include "interpreter/interpreter_hooks.h"
#include "interpreter_fixture.h"
#include "platform/headless.h"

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
