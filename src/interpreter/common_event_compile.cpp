#include "interpreter/common_event_compile.h"

#include <array>
#include <string>
#include <string_view>

#include "catalogue/catalogue.h"
#include "data/database.h"
#include "game_globals.h"
#include "interpreter/command_args.h"
#include "interpreter/label_scan.h"
#include "interpreter/variable_ids.h"
#include "interpreter/variables.h"
#include "platform/sys.h"
#include "platform/timer.h"
#include "platform/win.h"

namespace {

using Slot = Game_VariableSlot;
using List = std::vector<Game_EventCommand>;

constexpr int32_t kCompiledJump = 103000;  // the smallest compiled code
constexpr int32_t kCompiledBranch = 111000;
constexpr int32_t kCompiledBreak = 171000;
constexpr int32_t kCompiledContinue = 176000;
constexpr int32_t kCompiledSkipLoop = 179000;
constexpr int32_t kCompiledCalc = 210000;
constexpr int32_t kCompiledCalcLast = 210000 + 10 * 15 + 15;
constexpr int32_t kCompiledDatabase = 250100;
constexpr int32_t kCompiledDatabaseLast = 250115;
constexpr int32_t kCompiledCase = 420000;
constexpr int32_t kCompiledLoopEnd = 498000;
constexpr int32_t kCompiledCountLoopEnd = 498001;

// The variable-database cell target of the variable operation (three more arguments).
constexpr int32_t kDatabaseTarget = varid::kVariableDb;
constexpr int32_t kDatabaseIds = varid::kUserDb;
constexpr int32_t kEndlessPasses = 2000000000;
// Common events between two checks of the window's messages.
constexpr size_t kEventsPerMessageCheck = 40;

void SetCode(Game_EventCommand& command, int32_t code) {
  if (command.args.empty()) command.args.resize(1);
  command.args[0] = code;
}

bool StartsWith(const Game_EventCommand& command, std::string_view prefix) {
  return !command.strings.empty() && std::string_view(command.strings[0]).starts_with(prefix);
}

bool IsLiteral(int32_t id) {
  return id < varid::kLiteralEnd;
}

Slot Literal(size_t argument) {
  return {Slot::Kind::Literal, 0, static_cast<int32_t>(argument), 0, 0};
}

bool IsLoopEnd(int32_t code) {
  return code == 498 || code == kCompiledLoopEnd || code == kCompiledCountLoopEnd;
}

// The index of the next command with the same indent, for every command (the list's length
// when there is none).
std::vector<int32_t> NextOfSameIndent(const List& list) {
  std::vector<int32_t> next(list.size());
  std::array<int32_t, 256> seen;
  seen.fill(static_cast<int32_t>(list.size()));
  for (size_t i = list.size(); i-- > 0;) {
    next[i] = seen[list[i].indent];
    seen[list[i].indent] = static_cast<int32_t>(i);
  }
  return next;
}

class Compiler {
 public:
  Compiler(List& list, int32_t commonEvent, const Game_Variables& variables, bool testPlay)
      : list_(list),
        size_(static_cast<int32_t>(list.size())),
        event_(commonEvent),
        vars_(variables),
        testPlay_(testPlay) {}

  void Run() {
    CommentRuns();
    LoopStarts();
    LoopEnds();
    const std::vector<int32_t> next = NextOfSameIndent(list_);
    labelsHoldCodes_ = false;
    for (const Game_EventCommand& command : list_) {
      if (command.Code() == 212 && CommandString(command, 0).find('\\') != std::string::npos) {
        labelsHoldCodes_ = true;
      }
    }
    for (int32_t i = 0; i < size_; ++i) {
      Game_EventCommand& command = At(i);
      switch (command.Code()) {
        case 401:
        case 420:
          if (command.jumpLinks.empty() && next[static_cast<size_t>(i)] < size_) {
            command.jumpLinks = {1, next[static_cast<size_t>(i)]};
            if (command.Code() == 420) SetCode(command, kCompiledCase);
          }
          break;
        case 106:
          // Outside test play only the message boxes of debug texts do anything.
          if (!testPlay_ && !command.strings.empty() && !StartsWith(command, "MessageBox:")) {
            SetCode(command, 103);
          }
          break;
        case 111:
          Branch(i);
          break;
        case 121:
          Calc(command);
          break;
        case 250:
          Database(command);
          break;
        case 213:
          Jump(i);
          break;
        default:
          break;
      }
    }
  }

 private:
  Game_EventCommand& At(int32_t i) { return list_[static_cast<size_t>(i)]; }

  // The slot of variable `id` for this list's common event. The variables do not change
  // while a list compiles, and a list tends to name one variable in many commands in a row,
  // so the last answer is kept.
  Slot SlotOf(int32_t id) {
    if (!lastSlotKnown_ || id != lastSlotId_) {
      lastSlot_ = vars_.SlotAddress(id, event_);
      lastSlotId_ = id;
      lastSlotKnown_ = true;
    }
    return lastSlot_;
  }
  // A literal (any ID below the literal end, negative ones too) is always a number.
  bool IsNumber(int32_t id) const { return IsLiteral(id) || vars_.IsNumberSlot(id); }

  // A debug text that does nothing outside test play, or a comment. A message box never is:
  // it shows in every mode.
  bool Skippable(const Game_EventCommand& command) const {
    const int32_t code = command.Code();
    if (code == 103) return true;
    if (testPlay_) return false;
    if (code == 107) return true;
    return code == 106 && !StartsWith(command, "MessageBox:");
  }

  // Two or more skippable commands in a row: the first jumps to the last.
  void CommentRuns() {
    for (int32_t i = 0; i < size_; ++i) {
      if (!Skippable(At(i))) continue;
      int32_t last = i;
      while (last + 1 < size_ && Skippable(At(last + 1))) ++last;
      if (last > i) {
        SetCode(At(i), kCompiledJump);
        At(i).jumpLinks = {last};
      }
      i = last;
    }
  }

  // Continues learn their loop's start.
  void LoopStarts() {
    std::vector<int32_t> starts;
    for (int32_t i = 0; i < size_; ++i) {
      Game_EventCommand& command = At(i);
      const int32_t code = command.Code();
      if (code == 170 || code == 179) {
        starts.push_back(i);
      } else if (IsLoopEnd(code)) {
        if (!starts.empty()) starts.pop_back();
      } else if (code == 176 && !starts.empty()) {
        SetCode(command, kCompiledContinue);
        command.jumpLinks = {starts.back(), 0};
      }
    }
  }

  // Continues, breaks and skipped counted loops learn their loop's end, and loop ends their
  // start.
  void LoopEnds() {
    std::vector<int32_t> ends;
    for (int32_t i = size_ - 1; i >= 0; --i) {
      Game_EventCommand& command = At(i);
      const int32_t code = command.Code();
      const bool open = !ends.empty();
      if (IsLoopEnd(code)) {
        ends.push_back(i);
      } else if (code == kCompiledContinue) {
        if (open) {
          command.jumpLinks[1] = ends.back();
        } else {
          SetCode(command, 176);
          command.jumpLinks.clear();
        }
      } else if (code == 171 && open) {
        SetCode(command, kCompiledBreak);
        command.jumpLinks = {ends.back()};
      } else if (code == 170 || code == 179) {
        // A literal count of 0 skips the loop with its end and touches no loop stack.
        if (code == 179 && CommandArg(command, 1) == 0 && open) {
          SetCode(command, kCompiledSkipLoop);
          command.jumpLinks = {ends.back()};
        }
        if (open) {
          Game_EventCommand& end = At(ends.back());
          ends.pop_back();
          SetCode(end, code == 170 ? kCompiledLoopEnd : kCompiledCountLoopEnd);
          end.jumpLinks = {i};
        }
      }
    }
  }

  // A branch on numbers of up to four conditions whose operands all have slots, with its
  // markers in order (one 401 per condition, numbered 1.., an optional else 420 numbered 0)
  // and closed by a 499 of its indent: it jumps straight into the case that holds, and every
  // marker jumps to the branch end. Anything else stays plain, so that a missing marker can
  // never send the run to a wrong command.
  void Branch(int32_t at) {
    Game_EventCommand& command = At(at);
    const int32_t count = CommandArg(command, 1) & 0x0F;
    if (count >= 5) return;
    // Built aside and copied in at the end, so that a recompilation reuses the command's
    // vectors instead of allocating new ones.
    std::array<int32_t, 12> links{};
    std::array<Slot, 8> slots{};
    for (int32_t k = 0; k < count; ++k) {
      const size_t base = 2 + 3 * static_cast<size_t>(k);
      const int32_t left = CommandArg(command, base);
      const int32_t right = CommandArg(command, base + 1);
      const int32_t flags = CommandArg(command, base + 2);
      if (left >= varid::kVariableDb) return;
      const Slot leftSlot = SlotOf(left);
      if (leftSlot.kind == Slot::Kind::None) return;
      Slot rightSlot = Literal(base + 1);
      if (!(flags & 0x10) && !IsLiteral(right)) {
        rightSlot = SlotOf(right);
        if (rightSlot.kind == Slot::Kind::None) return;
      }
      slots[2 * static_cast<size_t>(k)] = leftSlot;
      slots[2 * static_cast<size_t>(k) + 1] = rightSlot;
      links[2 + static_cast<size_t>(k)] = flags & 0x0F;
    }
    // Operators past 6 have no single-condition opcode.
    if (count == 1 && links[2] > 6) return;

    std::array<int32_t, 4> markers{};
    int32_t found = 0;
    int32_t otherwise = -1;
    int32_t end = -1;
    const uint8_t indent = command.indent;
    for (int32_t j = at + 1; j < size_ && end < 0; ++j) {
      const Game_EventCommand& marker = At(j);
      if (marker.indent < indent) return;
      if (marker.indent > indent) continue;
      switch (marker.Code()) {
        case 401:
          if (otherwise >= 0 || found >= count || CommandArg(marker, 1) != found + 1) return;
          markers[static_cast<size_t>(found++)] = j;
          break;
        case 420:
          if (otherwise >= 0 || CommandArg(marker, 1) != 0) return;
          otherwise = j;
          break;
        case 499:
          end = j;
          break;
        default:
          return;
      }
    }
    if (end < 0 || found != count) return;
    links[0] = 1;
    links[1] = count;
    for (int32_t m = 0; m < count; ++m) {
      links[6 + static_cast<size_t>(m)] = markers[static_cast<size_t>(m)];
      At(markers[static_cast<size_t>(m)]).jumpLinks = {2, end};
    }
    if (otherwise >= 0) At(otherwise).jumpLinks = {2, end};
    links[10] = otherwise >= 0 ? otherwise : end;
    command.jumpLinks.assign(links.begin(), links.end());
    command.resolvedSlots.assign(slots.begin(), slots.begin() + 2 * count);
    if (count == 1) SetCode(command, kCompiledBranch + command.jumpLinks[2]);
  }

  // The variable operation on one target whose operands are plain numbers with slots.
  void Calc(Game_EventCommand& command) {
    const int32_t target = CommandArg(command, 1);
    const int32_t a = CommandArg(command, 2);
    const int32_t b = CommandArg(command, 3);
    const int32_t flags = CommandArg(command, 4);
    if (target == kDatabaseTarget || (flags & 0x100FF) != 0) return;
    if (a >= kDatabaseIds || b >= kDatabaseIds || !IsNumber(a) || !IsNumber(b)) {
      return;
    }
    const Slot targetSlot = SlotOf(target);
    const Slot first = IsLiteral(a) ? Literal(2) : SlotOf(a);
    const Slot second = IsLiteral(b) ? Literal(3) : SlotOf(b);
    if (targetSlot.kind == Slot::Kind::None || first.kind == Slot::Kind::None ||
        second.kind == Slot::Kind::None) {
      return;
    }
    const int32_t kind = (flags >> 8) & 0xF;
    const int32_t op = (flags >> 12) & 0xF;
    const bool secondIsZero = IsLiteral(b) && b == 0;
    command.jumpLinks = {op <= 1 && secondIsZero ? 2 : 1, kind, op, 0, 0, 0, 0, 0};
    command.resolvedSlots = {targetSlot, first, second};
    if (kind < 4 && op < 3) {
      SetCode(command, kCompiledCalc + 10 * kind + op);
    } else if (kind == 4 && IsLiteral(a) && IsLiteral(b)) {
      // ÷= by a constant the opcode may assume is not 0 (sums wrap as they will at run time).
      const uint32_t sum = static_cast<uint32_t>(a) + static_cast<uint32_t>(b);
      if ((op == 0 && sum != 0) || (op == 1 && a != b)) SetCode(command, kCompiledCalc + 40 + op);
    }
  }

  // Names in the command become numbers where the chosen database knows them. A name read
  // (-3 in the data or item) keeps its flag: the command then answers with the number.
  void ResolveNames(Game_EventCommand& command) {
    int32_t flags = command.args[4];
    const int32_t selector = (flags >> 8) & 0xF;
    if ((flags & 0x70000) == 0 || command.strings.size() < 4 || selector > 2) return;
    const Game_Globals& g = G();
    const size_t s = static_cast<size_t>(selector);
    const auto find = [](const Game_DbNameMap& map, const std::string& name, int32_t& out) {
      const auto hit = map.find(name);
      if (hit == map.end() || hit->second < 0) return false;
      out = hit->second;
      return true;
    };
    int32_t& type = command.args[1];
    int32_t& data = command.args[2];
    int32_t& item = command.args[3];
    if ((flags & 0x10000) && find(g.DbTypeNameMaps[s], command.strings[1], type) && data != -3 &&
        item != -3) {
      flags &= ~0x10000;
    }
    if (type >= 0 && IsLiteral(type)) {
      const size_t t = static_cast<size_t>(type);
      if ((flags & 0x20000) && selector != 0 && t < g.DbDataNameMaps[s].size() &&
          find(g.DbDataNameMaps[s][t], command.strings[2], data) && item != -3) {
        flags &= ~0x20000;
      }
      if ((flags & 0x40000) && t < g.DbItemNameMaps[s].size() &&
          find(g.DbItemNameMaps[s][t], command.strings[3], item) && data != -3) {
        flags &= ~0x40000;
      }
    }
    command.args[4] = flags;
  }

  // A read or write of one number cell addressed by literal type and item.
  void Database(Game_EventCommand& command) {
    if (command.args.size() < 6) return;
    ResolveNames(command);
    const int32_t type = command.args[1];
    const int32_t data = command.args[2];
    const int32_t item = command.args[3];
    const int32_t flags = command.args[4];
    const int32_t value = command.args[5];
    const int32_t selector = (flags >> 8) & 0xF;
    const int32_t direction = (flags >> 12) & 0xF;
    // By-name parts left unresolved must report as the plain command does.
    if ((flags & 0x7000F) != 0) return;
    if (value >= kDatabaseIds || !IsNumber(value)) return;
    if (type < 0 || type > kDbMaxIdType || item < 0 || item > kDbMaxIdItem || data < 0) return;
    // Writes always go to the variable database; reads to the chosen one.
    Game_Database* db = direction == 1 ? DatabaseBySelector(selector) : &G().VariableDatabase;
    if (!db || type >= db->TypeCount()) return;
    const int32_t kind = db->GetItemKind(type, item);
    if (!IsDbNumberKind(kind)) return;
    const Slot dataSlot = IsLiteral(data) ? Literal(2) : SlotOf(data);
    // A read stores into its variable: never into the command's own argument.
    const Slot valueSlot = IsLiteral(value) && direction != 1 ? Literal(5) : SlotOf(value);
    if (dataSlot.kind == Slot::Kind::None || valueSlot.kind == Slot::Kind::None) return;
    const bool noCheck = (selector == 1 || selector == 2) && direction == 1 && IsLiteral(data) &&
                         data < db->GetDataCount(type);
    command.jumpLinks = {1, kind - 1000, (flags >> 4) & 0xF, direction, noCheck ? 1 : 0};
    command.resolvedSlots = {
        {Slot::Kind::DatabaseRef, 0, direction == 1 ? selector : 0, 0, 0}, dataSlot, valueSlot};
    SetCode(command, kCompiledDatabase + direction);
  }

  // A jump to a label whose name holds no text code: its target and the loop-stack changes
  // on the way, found now.
  void Jump(int32_t at) {
    Game_EventCommand& command = At(at);
    const std::string& name = CommandString(command, 0);
    if (name.find('\\') != std::string::npos || labelsHoldCodes_) return;
    const label_scan::Result found = label_scan::Scan(
        list_, at,
        [&name](const Game_EventCommand& label) { return CommandString(label, 0) == name; });
    if (found.target < 0) return;
    std::vector<int32_t> links = {1, found.target, static_cast<int32_t>(found.operations.size())};
    for (int32_t entry : found.operations) {
      if (entry == label_scan::kPop) {
        links.insert(links.end(), {-1, -1});
      } else {
        links.insert(links.end(), {entry / 10, entry % 10 == 1 ? kEndlessPasses : 0});
      }
    }
    command.jumpLinks = std::move(links);
  }

  List& list_;
  const int32_t size_;
  const int32_t event_;
  const Game_Variables& vars_;
  const bool testPlay_;
  bool labelsHoldCodes_ = false;
  bool lastSlotKnown_ = false;
  int32_t lastSlotId_ = 0;
  Slot lastSlot_;
};

}  // namespace

void ResetCompiledList(List& list) {
  for (Game_EventCommand& command : list) {
    const int32_t code = command.Code();
    // A command that is plain already (as every command of a list just read usually is) is
    // left as it is: the pass then writes nothing into it.
    if (code < kCompiledJump && command.plan.index == -1 && command.jumpLinks.empty() &&
        command.resolvedSlots.empty() && command.operands.Invalidated()) {
      continue;
    }
    int32_t plain = code;
    if (code == kCompiledJump) {
      plain = 103;
    } else if (code >= kCompiledBranch && code <= kCompiledBranch + 6) {
      plain = 111;
    } else if (code == kCompiledBreak) {
      plain = 171;
    } else if (code == kCompiledContinue) {
      plain = 176;
    } else if (code == kCompiledSkipLoop) {
      plain = 179;
    } else if (code >= kCompiledCalc && code <= kCompiledCalcLast) {
      plain = 121;
    } else if (code >= kCompiledDatabase && code <= kCompiledDatabaseLast) {
      plain = 250;
    } else if (code == kCompiledCase) {
      plain = 420;
    } else if (code == kCompiledLoopEnd || code == kCompiledCountLoopEnd) {
      plain = 498;
    }
    if (plain != code) SetCode(command, plain);
    command.jumpLinks.clear();
    command.resolvedSlots.clear();
    command.operands.Invalidate();
    // Codes change: the dispatcher prepares the list again when it first runs it, so lists
    // that never run cost no preparation.
    command.plan.index = -1;
  }
}

bool HasValueWatch(const List& list) {
  for (const Game_EventCommand& command : list) {
    if (command.Code() == 106 && StartsWith(command, "ValWatch:")) return true;
  }
  return false;
}

void CompileCommandList(List& list, int32_t commonEvent, const Game_Variables& variables,
                        bool testPlay) {
  Compiler(list, commonEvent, variables, testPlay).Run();
}

void Game_Variables::CompileCommonEvents() {
  Game_Globals& g = G();
  const bool testPlay = g.TestPlayMode == 1;
  // Decided before any list changes; a list compiled before keeps its debug texts in test
  // play, so the scan reads it as it reads a plain one.
  bool watch = false;
  for (size_t i = 0; testPlay && !watch && i < g.CommonEvents.size(); ++i) {
    watch = HasValueWatch(g.CommonEvents[i].commands);
  }
  if (watch) {
    // A value watch needs the plain lists (it watches writes the opcodes make directly).
    for (Game_CommonEvent& event : g.CommonEvents) ResetCompiledList(event.commands);
    Win_SetTitle(LookupMessageUtf8(
        "* ValWatch機能が使われているためコモンイベント高速化「オフ」で起動します。"));
    Sys_ProcessMessages();
    Time_Wait(400);
    return;
  }
  for (size_t i = 0; i < g.CommonEvents.size(); ++i) {
    // The window stays responsive during a long compilation.
    if (i % kEventsPerMessageCheck == 0) Sys_ProcessMessages();
    // Set back and compiled in one visit, while the list is still in the cache.
    std::vector<Game_EventCommand>& list = g.CommonEvents[i].commands;
    ResetCompiledList(list);
    CompileCommandList(list, static_cast<int32_t>(i), *this, testPlay);
  }
}
