// Calls of events: command 210 runs a common event, or a page of a map event, as a
// subroutine in a child context; command 300 calls a common event by its name and can first
// append the common events of a .common file to the game. A called common event receives
// its arguments in its own self slots (numbers in 0.., texts in 5..); a wanted return value
// is bound to the caller here and copied by the frame update when the child has ended.
//
// Both handlers yield, so the child runs in the same frame. The caller's command list may
// be a common event's list run in place; an import appends to that list's owner, so the
// command is looked up again afterwards and nothing keeps a reference across the import.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game_globals.h"
#include "interpreter/command_args.h"
#include "interpreter/command_plan.h"
#include "interpreter/common_event_import.h"
#include "interpreter/event_location.h"
#include "interpreter/interpreter.h"
#include "interpreter/interpreter_hooks.h"
#include "interpreter/message_format.h"
#include "interpreter/variable_ids.h"

namespace {

constexpr int32_t kCommonEventBase = 500000;
constexpr int32_t kRelativeCommonEvent = 600000;
constexpr int32_t kRelativeCommonEventOrigin = 600100;
// A context deeper than this calls nothing: every level nests one Update on the stack.
constexpr int32_t kMaxCallDepth = 500;

// The second argument of a common-event call.
struct CallPacking {
  int32_t word = 0;
  int32_t NumberCount() const { return word & 0xF; }
  int32_t StringCount() const { return (word >> 4) & 0xF; }
  // String argument j is the command's own text (string 1 + j), not a string variable.
  bool StringIsText(int32_t j) const { return ((word >> (12 + j)) & 1) != 0; }
  bool ExpandName() const { return ((word >> 8) & 1) != 0; }
  bool WantsReturn() const { return ((word >> 24) & 1) != 0; }
};

enum class CallKind : uint8_t { ByNumber, ByName };

// Self slot `slot` of common event n. Indexes of imported events can be large; the ID
// wraps instead of overflowing and then names nothing.
int32_t CommonSelfId(int32_t n, int32_t slot) {
  return static_cast<int32_t>(static_cast<uint32_t>(varid::kCommonSelf) +
                              static_cast<uint32_t>(n) * 100u + static_cast<uint32_t>(slot));
}

int32_t CommonEventCount() {
  return static_cast<int32_t>(G().CommonEvents.size());
}

int32_t CurrentMapId() {
  const InterpreterMapLink* map = InterpreterServices().mapLink;
  return map ? map->CurrentMapId() : G().GameMap.mapId;
}

[[gnu::noinline]] void ReportTooDeep(CallKind kind, int32_t n) {
  if (kind == CallKind::ByNumber) {
    ReportError(LookupMessageUtf8("【エラー】コモンイベント呼び出しが500階層を超えたため、"
                                  "以下のイベントは呼び出されませんでした。"),
                FormatMessage("コモンイベント %d [%s]", n,
                              G().CommonEvents[static_cast<size_t>(n)].name.c_str()),
                FormatEventLocation());
  } else {
    ReportError(LookupMessageUtf8(
                    "コモン挿入：500階層以上呼び出そうとしています！処理を見直してください。"),
                FormatEventLocation(), "");
  }
}

// A map-event call beyond the depth limit. Without the limit a page that calls itself would
// nest until the stack runs out; the common-event report's heading says what happened.
[[gnu::noinline]] void ReportMapEventTooDeep() {
  ReportError(LookupMessageUtf8("【エラー】コモンイベント呼び出しが500階層を超えたため、"
                                "以下のイベントは呼び出されませんでした。"),
              FormatEventLocation(), "");
}

[[gnu::noinline]] void ReportMissingCommonEvent(int32_t argument) {
  if (!G().TestPlayMode) return;
  ReportError(LookupMessageUtf8("【テストプレイ専用エラー】"),
              FormatMessage("存在しないコモンEv%dを呼び出そうとしました", argument), "");
}

[[gnu::noinline]] void ReportMissingMapEvent(int32_t event, int32_t page) {
  if (!G().TestPlayMode) return;
  ReportError(LookupMessageUtf8("【テストプレイ専用エラー】"),
              FormatMessage("存在しないマップEv%d,ページ%dを呼び出そうとしました", event,
                            // the page number comes from data: wrap, never overflow
                            static_cast<int32_t>(static_cast<uint32_t>(page) + 1u)),
              "");
}

[[gnu::noinline]] void ReportNoCallerEvent(int32_t id) {
  ReportError(
      FormatMessage(
          "マップEvのセルフ変数に格納しようとしましたが、呼出元マップEvがありませんでした => %d",
          id),
      FormatEventLocation(), "");
}

bool IsRelativeMapSelf(int32_t id) {
  return id >= varid::kRelativeMapSelf && id < varid::kRelativeMapSelfEnd;
}

// Runs common event n (an index inside CommonEvents) in a new child of `caller`, with the
// arguments and the return link that `command` carries.
void CallCommonEvent(Game_Interpreter& caller, const Game_EventCommand& command, int32_t n,
                     CallKind kind) {
  if (caller.callDepth > kMaxCallDepth) {
    ReportTooDeep(kind, n);
    return;
  }
  Game_Globals& g = G();
  const CallPacking packing{CommandArg(command, 2)};
  const int32_t numbers = packing.NumberCount();
  const int32_t strings = packing.StringCount();
  for (int32_t k = 0; k < numbers; ++k) {
    g.GameVariables.SetNumber(CommonSelfId(n, k),
                              caller.ReadNumber(CommandArg(command, static_cast<size_t>(3 + k))));
  }
  for (int32_t j = 0; j < strings; ++j) {
    std::string text =
        packing.StringIsText(j)
            ? ExpandCommandText(caller, CommandString(command, static_cast<size_t>(1 + j)))
            : caller.ReadString(CommandArg(command, static_cast<size_t>(3 + numbers + j)));
    g.GameVariables.SetString(CommonSelfId(n, 5 + j), nullptr, text);
  }

  Game_Interpreter& child = caller.AddChild();
  child.Clear();
  child.isMain = caller.isMain;
  child.mapId = CurrentMapId();
  child.commonEventId = n;
  // The callee's relative map-event forms refer to the caller's event.
  child.eventId = caller.eventId;
  child.RunCommonEventList(g.CommonEvents, n);

  const int32_t returnSlot = g.CommonEvents[static_cast<size_t>(n)].returnSlot;
  if (!packing.WantsReturn() || returnSlot == -1) return;
  const int32_t target = CommandArg(command, static_cast<size_t>(3 + numbers + strings));
  if (IsRelativeMapSelf(target) && caller.eventId == -1) {
    ReportNoCallerEvent(target);
    return;
  }
  // The caller writes the value through its own relative forms when the child ends; its
  // event and common event do not change while it waits, so the target resolves as now.
  caller.returnVariable = target;
  caller.returnSlot = CommonSelfId(n, returnSlot);
}

// Runs page `page` of map event `eventId` (its active page when negative) in a new child.
void CallMapEvent(Game_Interpreter& caller, int32_t argument, int32_t eventId, int32_t page) {
  Game_Map& map = G().GameMap;
  const int32_t index = eventId < 0 ? -1 : map.mapData.FindEvent(eventId);
  if (index < 0 || static_cast<size_t>(index) >= map.events.size() ||
      (page >= 0 && static_cast<size_t>(page) >=
                        map.events[static_cast<size_t>(index)].definition.pages.size())) {
    ReportMissingMapEvent(argument, page);
    return;
  }
  if (caller.callDepth > kMaxCallDepth) {
    ReportMapEventTooDeep();
    return;
  }
  const Game_Event& event = map.events[static_cast<size_t>(index)];
  const std::vector<Game_EventCommand>& source =
      page >= 0 ? event.definition.pages[static_cast<size_t>(page)].commands : event.commands;
  PrepareBeforeCopy(source);
  std::vector<Game_EventCommand> list = source;
  if (list.empty()) list.push_back(Game_EventCommand{});  // the end command alone

  Game_Interpreter& child = caller.AddChild();
  child.Clear();
  child.isMain = caller.isMain;
  child.RunOwnCopy(std::move(list));
  child.mapId = CurrentMapId();
  child.eventId = eventId;
  child.commonEventId = -1;
}

}  // namespace

bool Game_Interpreter::CmdCallEvent() {
  const Game_EventCommand* command = currentCommand();
  if (!command) return true;
  const int32_t value = ReadNumber(CommandArg(*command, 1));
  if (value >= kCommonEventBase) {
    int32_t n = value - kCommonEventBase;
    if (value >= kRelativeCommonEvent) {
      const int32_t count = CommonEventCount();
      if (count == 0) return true;  // nothing to clamp into
      const int64_t relative =
          int64_t{commonEventId} + (int64_t{value} - kRelativeCommonEventOrigin);
      n = static_cast<int32_t>(std::clamp<int64_t>(relative, 0, count - 1));
    }
    if (n >= CommonEventCount()) {
      ReportMissingCommonEvent(ReadNumber(CommandArg(*command, 1)) % kCommonEventBase);
      return true;
    }
    CallCommonEvent(*this, *command, n, CallKind::ByNumber);
    return true;
  }
  const int32_t page = ReadNumber(CommandArg(*command, 2));
  CallMapEvent(*this, value, value == -1 ? eventId : value, page);
  return true;
}

bool Game_Interpreter::CmdCallCommonEventByName() {
  const Game_EventCommand* command = currentCommand();
  if (!command) return true;
  const CallPacking packing{CommandArg(*command, 2)};
  std::string name = CommandString(*command, 0);
  if (packing.ExpandName()) name = ExpandCommandText(*this, name);

  int32_t n = -1;
  if (name.find(".common") != std::string::npos) {
    n = ImportCommonEventFile(*this, name);
    // The import may have moved the list this command lives in.
    command = currentCommand();
    if (!command) return true;
  } else {
    const auto& names = G().CommonEventNameMap;
    auto found = names.find(name);
    if (found != names.end()) n = found->second;
  }
  if (n < 0 || n >= CommonEventCount()) return true;
  CallCommonEvent(*this, *command, n, CallKind::ByName);
  return true;
}
