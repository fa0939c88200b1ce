#include "interpreter/common_event_import.h"

#include <string>

#include "catalogue/catalogue.h"
#include "game_globals.h"
#include "interpreter/event_location.h"
#include "interpreter/interpreter.h"
#include "interpreter/interpreter_services.h"
#include "interpreter/variable_ids.h"

namespace {

// Every new common event gets its self variables: 100 number slots and the five texts.
void GrowCommonSelfVariables(Game_Variables& variables, size_t count) {
  variables.layoutGeneration.Renew();
  if (variables.commonSelfNumbers.size() < count) {
    variables.commonSelfNumbers.resize(count, std::vector<int32_t>(varid::kCommonSelfSlots, 0));
  }
  if (variables.commonSelfStrings.size() < count) {
    variables.commonSelfStrings.resize(count, std::vector<std::string>(5));
  }
}

}  // namespace

int32_t ImportCommonEventFile(Game_Interpreter& caller, std::string_view name) {
  Game_Globals& g = G();
  if (!caller.isMain) {
    // A parallel process would replace the list under the main context's feet.
    ReportError(
        LookupMessageUtf8("【エラー】並列イベント中では.commonファイルの読み込みはできません。"),
        FormatEventLocation(), "");
    return -1;
  }
  if (g.TestPlayMode == 1) {
    ReportError(LookupMessageUtf8("【テストプレイ専用メッセージ】.commonファイル読み込み機能は2."
                                  "00でサポート対象外になりました。"),
                LookupMessageUtf8("正常動作は保証できませんのでご了承ください"),
                FormatEventLocation());
  }
  const std::string key(name);
  auto found = g.ImportedCommonEventMap.find(key);
  if (found != g.ImportedCommonEventMap.end()) {
    // An entry past the end belongs to a list read before; the file is read again.
    if (found->second >= 0 && static_cast<size_t>(found->second) < g.CommonEvents.size()) {
      return found->second;
    }
    g.ImportedCommonEventMap.erase(found);
  }

  const size_t first = g.CommonEvents.size();
  const int32_t read =
      LoadCommonEventFile(g.DataPath + key, static_cast<int32_t>(first), g.CommonEvents);
  if (read <= 0) return -1;
  GrowCommonSelfVariables(g.GameVariables, g.CommonEvents.size());
  g.ImportedCommonEventMap[key] = static_cast<int32_t>(first);
  for (size_t i = first; i < g.CommonEvents.size(); ++i) {
    const std::string& eventName = g.CommonEvents[i].name;
    if (!eventName.empty()) g.CommonEventNameMap[eventName] = static_cast<int32_t>(i);
  }
  // Compiling again leaves the lists compiled before as they were (a list that runs keeps
  // its links) and compiles the new ones.
  g.GameVariables.CompileCommonEvents();
  return static_cast<int32_t>(first);
}
