// Compiled common events against the same lists run plain: one frame's budget of 5,000,000
// commands in a loop of variable operations and a branch. The goal is the compiled form at
// least twice the plain form's speed ("vs_plain" below 0.5, best frames of both measured in
// the same run) and the whole budget within a frame of 16.7 ms. Also the compilation itself over
// 2,000 common events of 200 commands, which every reset and load pays.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <initializer_list>

#include "game_globals.h"
#include "interpreter/command_table.h"
#include "interpreter/interpreter.h"
#include "interpreter/interpreter_hooks.h"
#include "interpreter/interpreter_services.h"
#include "writers/event_writer.h"

namespace compiled_commands_bench {

namespace {

using List = std::vector<Game_EventCommand>;

Game_EventCommand Cmd(int32_t code, std::initializer_list<int32_t> args = {}, uint8_t indent = 0) {
  return EventCommandOf(code, args, indent);
}

constexpr int32_t V(int32_t n) {
  return 2000000 + n;
}
constexpr int32_t kAdd = 1 << 8;
constexpr int32_t kLiteralRight = 0x10;

// The loop of the plain benchmark, with operands the compilation takes (IDs below 1,000,000
// are their own value, so no literal flags): v0 += 1; v1 = v0 mod 3; if v1 == 0 then v2 += 1
// else v3 += 1.
List VariablesAndBranch() {
  return {Cmd(170),
          Cmd(121, {V(0), 1, 0, kAdd}, 1),
          Cmd(121, {V(1), V(0), 3, 4 << 12}, 1),
          Cmd(111, {1, V(1), 0, 2 | kLiteralRight}, 1),
          Cmd(401, {1}, 1),
          Cmd(121, {V(2), 1, 0, kAdd}, 2),
          Cmd(420, {0}, 1),
          Cmd(121, {V(3), 1, 0, kAdd}, 2),
          Cmd(499, {}, 1),
          Cmd(498),
          Cmd(-1)};
}

// Three-operand arithmetic only: every command becomes an opcode.
List Arithmetic() {
  List list = {Cmd(170)};
  for (int32_t i = 0; i < 8; ++i) {
    list.push_back(Cmd(121, {V(10 + i), V(i), V(i + 1), (i % 4) << 8 | (i % 3) << 12}, 1));
  }
  list.push_back(Cmd(498));
  list.push_back(Cmd(-1));
  return list;
}

// Two common events holding `list`: 0 plain, 1 compiled, each run by its own context, on
// the same variables.
struct Stage {
  ScopedGlobals globals;
  Game_Interpreter plain;
  Game_Interpreter compiled;
  explicit Stage(const List& list) {
    ResetInterpreterServices();
    ResetInterpreterHooks();
    G().CommonEvents.assign(2, Game_CommonEvent{});
    G().CommonEvents[1].commands = list;
    G().GameVariables.Reset(2, std::vector<int32_t>{100});
    G().GameVariables.CompileCommonEvents();
    G().CommonEvents[0].commands = list;
    G().GameScreen.runState = 1;
    Start(plain, 0);
    Start(compiled, 1);
  }
  static void Start(Game_Interpreter& context, int32_t event) {
    context.Reset(false);
    context.commonEventId = event;
    context.RunCommonEventList(G().CommonEvents, event);
  }
  // One frame's budget for `context`; its processor time in seconds.
  static double Frame(Game_Interpreter& context) {
    const double start = ThreadSeconds();
    G().GameScreen.commandsThisFrame = 0;
    context.ExecuteCommands();
    ++context.pc;  // as the frame update goes on after a stop
    return ThreadSeconds() - start;
  }
  // The thread's processor time: on a shared machine a frame that is preempted would
  // otherwise count the other process's time.
  static double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
  }
};

// The compiled frames, each followed by a plain frame of the same list. The machine may be
// busy: the ratio takes the best frame of each form, in processor time.
void RunCompiledAgainstPlain(benchmark::State& state, const List& list) {
  Stage stage(list);
  double best = 1e9;
  double plainBest = 1e9;
  for (auto _ : state) {
    best = std::min(best, Stage::Frame(stage.compiled));
    state.PauseTiming();
    plainBest = std::min(plainBest, Stage::Frame(stage.plain));
    state.ResumeTiming();
  }
  benchmark::DoNotOptimize(G().GameVariables.variableSets[0].data());
  state.SetItemsProcessed(state.iterations() * kCommandBudget);
  state.counters["best_ms"] = best * 1e3;
  state.counters["plain_ms"] = plainBest * 1e3;
  state.counters["vs_plain"] = best / plainBest;
}

void BM_CompiledVariableOperationsAndBranch(benchmark::State& state) {
  RunCompiledAgainstPlain(state, VariablesAndBranch());
}
BENCHMARK(BM_CompiledVariableOperationsAndBranch)->Unit(benchmark::kMillisecond);

void BM_CompiledArithmetic(benchmark::State& state) {
  RunCompiledAgainstPlain(state, Arithmetic());
}
BENCHMARK(BM_CompiledArithmetic)->Unit(benchmark::kMillisecond);

// 2,000 common events of 200 commands: loops, branches, arithmetic, comments and a label.
void BM_CompileCommonEvents(benchmark::State& state) {
  ScopedGlobals globals;
  ResetInterpreterServices();
  List body;
  body.push_back(Cmd(103));
  body.push_back(Cmd(103));
  while (body.size() < 190) {
    body.push_back(Cmd(179, {V(5)}));
    body.push_back(Cmd(121, {V(1), V(2), V(3), 1 << 8}, 1));
    body.push_back(Cmd(111, {1, V(1), 10, kLiteralRight}, 1));
    body.push_back(Cmd(401, {1}, 1));
    body.push_back(Cmd(171, {}, 2));
    body.push_back(Cmd(499, {}, 1));
    body.push_back(Cmd(498));
  }
  body.push_back(Cmd(212));
  body.push_back(Cmd(213));
  body.push_back(Cmd(-1));
  G().CommonEvents.assign(2000, Game_CommonEvent{});
  for (Game_CommonEvent& event : G().CommonEvents) event.commands = body;
  G().GameVariables.Reset(2000, std::vector<int32_t>{100});
  for (auto _ : state) G().GameVariables.CompileCommonEvents();
  state.SetItemsProcessed(state.iterations() * 2000 * static_cast<int64_t>(body.size()));
}
BENCHMARK(BM_CompileCommonEvents)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace compiled_commands_bench
