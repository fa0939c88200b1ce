// Event commands through the dispatcher: each iteration runs one frame's budget of
// 5,000,000 commands in a loop that never yields. The goal is the whole budget within one
// frame of 16.7 ms; the figure to watch is the time per command.
#include <benchmark/benchmark.h>

#include <initializer_list>

#include "interpreter/command_table.h"
#include "interpreter/interpreter.h"
#include "interpreter/interpreter_hooks.h"
#include "interpreter/interpreter_services.h"
#include "shell/globals.h"

namespace {

Game_EventCommand Cmd(int32_t code, std::initializer_list<int32_t> args = {}, uint8_t indent = 0) {
  Game_EventCommand command;
  command.args = {code};
  command.args.insert(command.args.end(), args);
  command.indent = indent;
  return command;
}

// Runs the list's frames: the shared budget starts at 0 and the dispatcher runs until it is
// spent (the list loops forever).
void RunFrames(benchmark::State& state, std::vector<Game_EventCommand> list) {
  ScopedGlobals globals;
  ResetInterpreterServices();
  ResetInterpreterHooks();
  G().GameVariables.Reset(1, std::vector<int32_t>{100});
  G().GameScreen.runState = 1;
  list.push_back(Cmd(-1));
  Game_Interpreter context;
  context.Reset(false);
  context.mapId = 1;
  context.eventId = 0;
  context.RunOwnCopy(std::move(list));
  for (auto _ : state) {
    G().GameScreen.commandsThisFrame = 0;
    context.ExecuteCommands();
    ++context.pc;  // as the frame update goes on after a stop
  }
  benchmark::DoNotOptimize(G().GameVariables.variableSets[0].data());
  state.SetItemsProcessed(state.iterations() * kCommandBudget);
}

// A tight loop of variable operations and a branch on their result.
void BM_VariableOperationsAndBranch(benchmark::State& state) {
  constexpr int32_t kAddLiteral = 0xC | (1 << 8);  // both operands literal, kind +=
  constexpr int32_t kLiteralRight = 0x10;
  RunFrames(state, {Cmd(170), Cmd(121, {2000000, 1, 0, kAddLiteral}, 1),
                    Cmd(121, {2000001, 2000000, 3, 0x8 | (4 << 12)}, 1),  // v1 = v0 mod 3
                    Cmd(111, {1, 2000001, 0, 2 | kLiteralRight}, 1), Cmd(401, {1}, 1),
                    Cmd(121, {2000002, 1, 0, kAddLiteral}, 2), Cmd(420, {0}, 1),
                    Cmd(121, {2000003, 1, 0, kAddLiteral}, 2), Cmd(499, {}, 1), Cmd(498)});
}
BENCHMARK(BM_VariableOperationsAndBranch)->Unit(benchmark::kMillisecond);

// Comments only: the dispatcher's own cost per command.
void BM_Comments(benchmark::State& state) {
  RunFrames(state, {Cmd(170), Cmd(103, {}, 1), Cmd(103, {}, 1), Cmd(103, {}, 1), Cmd(498)});
}
BENCHMARK(BM_Comments)->Unit(benchmark::kMillisecond);

// A map event's loop whose body is 1,000 commands: its end scans back over the whole body
// each pass, as lists of map events are never compiled.
void BM_MapEventLoopOf1000Commands(benchmark::State& state) {
  std::vector<Game_EventCommand> list = {Cmd(170)};
  for (int i = 0; i < 1000; ++i) list.push_back(Cmd(103, {}, 1));
  list.push_back(Cmd(498));
  RunFrames(state, std::move(list));
}
BENCHMARK(BM_MapEventLoopOf1000Commands)->Unit(benchmark::kMillisecond);

}  // namespace
