// Event commands through the dispatcher: each iteration runs one frame's budget of
// 5,000,000 commands in a loop that never yields. The goal is the whole budget within one
// frame of 16.7 ms; the figure to watch is the time per command.
//
// The yardstick: the same command records run by a plain switch over their codes (normal
// variables only, no budget per context, no variable IDs), the least a dispatcher can cost.
// Benchmarks that have one print "vs_switch", their time over the yardstick's, measured in
// the same run; the skip benchmark prints "vs_empty", its time over the same loop with an
// empty branch.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <initializer_list>

#include "game_globals.h"
#include "interpreter/command_table.h"
#include "interpreter/interpreter.h"
#include "interpreter/interpreter_hooks.h"
#include "interpreter/interpreter_services.h"
#include "writers/event_writer.h"

namespace {

using List = std::vector<Game_EventCommand>;

Game_EventCommand Cmd(int32_t code, std::initializer_list<int32_t> args = {}, uint8_t indent = 0) {
  return EventCommandOf(code, args, indent);
}

constexpr int32_t kLiterals = 0xC;  // both operands literal
constexpr int32_t kAddLiteral = kLiterals | (1 << 8);
constexpr int32_t kLiteralRight = 0x10;

// Seconds per call of `run`, the best of a few calls (the machine may be busy).
double SecondsPerCall(const std::function<void()>& run, int calls = 5) {
  double best = 1e9;
  for (int i = 0; i < calls; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

// The plain switch interpreter over the codes the lists below use: 103, 121 with literal
// operands into normal variables, 111 with one condition, the branch markers and the
// endless loop, skips found by scanning as a first interpreter would.
void SwitchInterpreter(const List& list, std::vector<int32_t>& vars, int64_t budget) {
  std::vector<int32_t> branch(256, 0);
  size_t pc = 0;
  const size_t last = list.size() - 1;
  for (int64_t n = 0; n < budget; ++n, ++pc) {
    const Game_EventCommand& c = list[pc];
    const int32_t* a = c.args.data();
    switch (a[0]) {
      case 121: {
        const int32_t kind = (a[4] >> 8) & 0xF;
        const int32_t op = (a[4] >> 12) & 0xF;
        int32_t v = 0;
        switch (op) {
          case 0:
            v = a[2] + a[3];
            break;
          case 1:
            v = a[2] - a[3];
            break;
          case 2:
            v = a[2] * a[3];
            break;
          case 4:
            v = a[3] ? a[2] % a[3] : 0;
            break;
          default:
            break;
        }
        int32_t& target = vars[static_cast<size_t>(a[1] - 2000000)];
        switch (kind) {
          case 0:
            target = v;
            break;
          case 1:
            target += v;
            break;
          case 2:
            target -= v;
            break;
          default:
            break;
        }
        break;
      }
      case 111: {
        const int32_t left = vars[static_cast<size_t>(a[2] - 2000000)];
        bool holds = false;
        switch (a[4] & 0xF) {
          case 0:
            holds = left > a[3];
            break;
          case 2:
            holds = left == a[3];
            break;
          case 4:
            holds = left < a[3];
            break;
          default:
            break;
        }
        branch[c.indent] = holds ? 1 : 0;
        break;
      }
      case 401:
      case 420:
        if (branch[c.indent] == a[1]) {
          branch[c.indent] = -100;
        } else {
          while (pc < last && list[pc + 1].indent != c.indent) ++pc;
        }
        break;
      case 499:
        branch[c.indent] = -100;
        break;
      case 498:
        while (pc > 0 && list[pc - 1].indent != c.indent) --pc;
        --pc;
        break;
      case -1:
        pc = static_cast<size_t>(-1);
        break;
      default:
        break;
    }
  }
}

// A context running `list` (the end command appended) as a map event's page.
struct Stage {
  ScopedGlobals globals;
  Game_Interpreter context;
  explicit Stage(List list) {
    ResetInterpreterServices();
    ResetInterpreterHooks();
    G().GameVariables.Reset(1, std::vector<int32_t>{100});
    G().GameScreen.runState = 1;
    list.push_back(Cmd(-1));
    context.Reset(false);
    context.mapId = 1;
    context.eventId = 0;
    context.RunOwnCopy(std::move(list));
  }
  // One frame's budget.
  void Frame() {
    G().GameScreen.commandsThisFrame = 0;
    context.ExecuteCommands();
    ++context.pc;  // as the frame update goes on after a stop
  }
};

// Runs the list's frames: the shared budget starts at 0 and the dispatcher runs until it is
// spent (the list loops forever). `yardstick` adds the ratio to the switch interpreter.
void RunFrames(benchmark::State& state, const List& list, bool yardstick = false) {
  double switchSeconds = 0;
  if (yardstick) {
    List records = list;
    records.push_back(Cmd(-1));
    std::vector<int32_t> vars(100, 0);
    switchSeconds = SecondsPerCall([&] { SwitchInterpreter(records, vars, kCommandBudget); });
    benchmark::DoNotOptimize(vars.data());
  }
  Stage stage(list);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) stage.Frame();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
      static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  benchmark::DoNotOptimize(G().GameVariables.variableSets[0].data());
  state.SetItemsProcessed(state.iterations() * kCommandBudget);
  if (yardstick) {
    state.counters["switch_ms"] = switchSeconds * 1e3;
    state.counters["vs_switch"] = seconds / switchSeconds;
  }
}

// A tight loop of variable operations and a branch on their result.
List VariablesAndBranch() {
  return {Cmd(170),
          Cmd(121, {2000000, 1, 0, kAddLiteral}, 1),
          Cmd(121, {2000001, 2000000, 3, 0x8 | (4 << 12)}, 1),  // v1 = v0 mod 3
          Cmd(111, {1, 2000001, 0, 2 | kLiteralRight}, 1),
          Cmd(401, {1}, 1),
          Cmd(121, {2000002, 1, 0, kAddLiteral}, 2),
          Cmd(420, {0}, 1),
          Cmd(121, {2000003, 1, 0, kAddLiteral}, 2),
          Cmd(499, {}, 1),
          Cmd(498)};
}

void BM_VariableOperationsAndBranch(benchmark::State& state) {
  RunFrames(state, VariablesAndBranch(), true);
}
BENCHMARK(BM_VariableOperationsAndBranch)->Unit(benchmark::kMillisecond);

// Literal assignments (v = a + b) to eight normal variables in an endless loop.
void BM_LiteralAssignments(benchmark::State& state) {
  List list = {Cmd(170)};
  for (int32_t i = 0; i < 8; ++i) list.push_back(Cmd(121, {2000000 + i, i, 1, kLiterals}, 1));
  list.push_back(Cmd(498));
  RunFrames(state, list, true);
}
BENCHMARK(BM_LiteralAssignments)->Unit(benchmark::kMillisecond);

// The yardstick alone, for its figure in the table.
void BM_SwitchYardstick(benchmark::State& state) {
  List list = VariablesAndBranch();
  list.push_back(Cmd(-1));
  std::vector<int32_t> vars(100, 0);
  for (auto _ : state) SwitchInterpreter(list, vars, kCommandBudget);
  benchmark::DoNotOptimize(vars.data());
  state.SetItemsProcessed(state.iterations() * kCommandBudget);
}
BENCHMARK(BM_SwitchYardstick)->Unit(benchmark::kMillisecond);

// Comments only: the dispatcher's own cost per command.
void BM_Comments(benchmark::State& state) {
  RunFrames(state, {Cmd(170), Cmd(103, {}, 1), Cmd(103, {}, 1), Cmd(103, {}, 1), Cmd(498)});
}
BENCHMARK(BM_Comments)->Unit(benchmark::kMillisecond);

// A map event's loop whose body is 1,000 commands: its end goes back over the whole body
// each pass, as lists of map events are never compiled.
void BM_MapEventLoopOf1000Commands(benchmark::State& state) {
  List list = {Cmd(170)};
  for (int i = 0; i < 1000; ++i) list.push_back(Cmd(103, {}, 1));
  list.push_back(Cmd(498));
  RunFrames(state, list);
}
BENCHMARK(BM_MapEventLoopOf1000Commands)->Unit(benchmark::kMillisecond);

// A map event's loop whose branch is false and skips `body` variable operations each pass.
List SkippingLoop(int body) {
  List list = {Cmd(170), Cmd(121, {2000000, 1, 0, kAddLiteral}, 1),
               Cmd(111, {1, 2000001, 1, 2 | kLiteralRight}, 1), Cmd(401, {1}, 1)};
  for (int i = 0; i < body; ++i) list.push_back(Cmd(121, {2000002, 1, 0, kAddLiteral}, 2));
  list.push_back(Cmd(499, {}, 1));
  list.push_back(Cmd(498));
  return list;
}

void BM_MapEventBranchSkips(benchmark::State& state) {
  const int body = static_cast<int>(state.range(0));
  double emptySeconds = 0;
  if (body > 0) {
    Stage empty(SkippingLoop(0));
    emptySeconds = SecondsPerCall([&] { empty.Frame(); });
  }
  Stage stage(SkippingLoop(body));
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) stage.Frame();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
      static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  state.SetItemsProcessed(state.iterations() * kCommandBudget);
  if (body > 0) state.counters["vs_empty"] = seconds / emptySeconds;
}
BENCHMARK(BM_MapEventBranchSkips)->Arg(0)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
