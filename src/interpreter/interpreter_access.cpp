// Variable access of a context: the relative IDs (this map event's self variables and
// information, this common event's self slots) become absolute IDs of the context's own
// event and common event, map-event self variables are pinned to a map, and writes to a
// watched ID are logged while the debug window is open.
#include "data/data_report.h"
#include "data/text_convert.h"
#include "game_globals.h"
#include "interpreter/event_location.h"
#include "interpreter/interpreter.h"
#include "interpreter/message_format.h"
#include "interpreter/value_watch.h"
#include "interpreter/variable_ids.h"

using namespace varid;

namespace {

// Event IDs come from data; the rewrite wraps rather than overflows.
int32_t Compose(int32_t base, int32_t owner, int32_t scale, int32_t n) {
  return static_cast<int32_t>(static_cast<uint32_t>(base) +
                              static_cast<uint32_t>(owner) * static_cast<uint32_t>(scale) +
                              static_cast<uint32_t>(n));
}

bool IsRelativeMapSelfId(int32_t id) {
  return id >= kRelativeMapSelf && id < kRelativeMapSelfEnd;
}
bool IsRelativeCommonSelf(int32_t id) {
  return id >= kRelativeCommonSelf && id < kRelativeCommonSelfEnd;
}
bool IsRelativeInfo(int32_t id) {
  return id >= kRelativeInfo && id < kRelativeInfoEnd;
}

// A number ID of this map event while the context runs none: an ID that addresses
// nothing, so a read gives 0 instead of a value of some other range.
constexpr int32_t kNothing = 1999999;

}  // namespace

int32_t Game_Interpreter::RewriteNumberId(int32_t id) const {
  if (IsRelativeMapSelfId(id)) {
    return eventId < 0 ? kNothing : Compose(kMapSelf, eventId, 10, id % 10);
  }
  if (IsRelativeInfo(id) && eventId < 0) return kNothing;
  return RewriteTextId(id);
}

int32_t Game_Interpreter::RewriteTextId(int32_t id) const {
  if (IsRelativeCommonSelf(id)) return Compose(kCommonSelf, commonEventId, 100, id % 100);
  if (IsRelativeInfo(id)) return Compose(kEventInfo, eventId, 10, id % 10);
  return id;
}

int32_t Game_Interpreter::PinnedMap() const {
  // Older data, and every map event, keep the map on which the run started; a common event
  // of newer data follows the current map.
  if (commonEventId == -1 || GameDataVersion() < 317) return mapId;
  return -1;
}

int32_t Game_Interpreter::ReadNumber(int32_t id) {
  if (id < kLiteralEnd) return id;
  // The variables of the sets are the usual case; no rewrite or map applies to them.
  if (id >= kVariableSets && id < kVariableSetsEnd) {
    const int32_t* slot = G().GameVariables.SetSlot(id);
    return slot ? *slot : 0;
  }
  return G().GameVariables.GetNumber(RewriteNumberId(id), nullptr, PinnedMap());
}

std::string Game_Interpreter::ReadString(int32_t id) {
  return G().GameVariables.GetString(RewriteTextId(id), nullptr);
}

void Game_Interpreter::WriteNumber(int32_t id, int32_t value) {
  if (int32_t* slot = G().GameVariables.SetSlot(id); slot && !WatchingWrites()) {
    *slot = value;
    return;
  }
  if (IsRelativeMapSelfId(id) && eventId == -1) {
    ReportError(
        FormatMessage(
            "マップEvのセルフ変数に格納しようとしましたが、呼出元マップEvがありませんでした => %d",
            id),
        FormatEventLocation(), "");
    return;
  }
  int32_t absolute = RewriteNumberId(id);
  if (WatchingWrites()) [[unlikely]] {
    WatchWrite(absolute, std::to_string(value), false);
  }
  G().GameVariables.SetNumber(absolute, value, nullptr, PinnedMap());
}

void Game_Interpreter::WriteString(int32_t id, const std::string& text) {
  int32_t absolute = RewriteTextId(id);
  if (WatchingWrites()) [[unlikely]] {
    WatchWrite(absolute, text, true);
  }
  G().GameVariables.SetString(absolute, nullptr, text);
}

void Game_Interpreter::WatchWrite(int32_t id, const std::string& valueText, bool isText) const {
  Game_Globals& g = G();
  if (!g.ValueWatchSet.count(id)) return;
  std::string line;
  if (isText) {
    // The text goes in after formatting, so percent signs in it stay as they are.
    std::string format = LookupMessageUtf8("# ValWatch=>  %d = %s");
    size_t cut = format.find("%d = %s");
    line = format.substr(0, cut) + std::to_string(id) + " = " + valueText;
  } else {
    line = FormatMessage("# ValWatch=>  %d = %s", id, valueText.c_str());
  }
  line += "\r\n    ";
  line += FormatErrorLocation(g.CurrentEventId, g.CurrentCommonEventId, g.CurrentLine);
  g.DebugLogText += Utf8ToCodePage(line, GameCodePageName());
  g.DebugLogText += "\r\n";
  g.DebugLogChanged = 1;
}
