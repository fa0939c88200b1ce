// Single values in save files: event commands read one variable of a save or change one
// without loading it. Both work on the file's snapshot; a change marks the file, and the
// next flush writes it whole.
#include "catalogue/catalogue.h"
#include "data/data_report.h"
#include "game_globals.h"
#include "interpreter/event_location.h"
#include "platform/file_safe.h"
#include "save/save_manager.h"

namespace {

// Self variables relative to the running event or common event mean nothing in a save.
bool IsRelativeSelf(int32_t id) {
  return id >= 1100000 && id <= 1199999;
}
bool IsRelativeCommonSelf(int32_t id) {
  return id >= 1600000 && id <= 1699999;
}

}  // namespace

void Game_SaveManager::StartAfresh(const std::string& key) {
  if (cached[key]) return;
  snapshots[key].ResetParts();
  Game_Globals& g = G();
  const std::string relative = key.substr(std::min(key.size(), g.ProgramFolder.size()));
  const size_t cut = relative.find_last_of("/\\");
  if (cut != std::string::npos) File_MakeFoldersInside(g.ProgramFolder, relative.substr(0, cut));
  // An empty placeholder now, the whole file at the next flush. An existing file is never
  // emptied: it may hold a game that only failed to load.
  if (!File_CreateIfAbsent(key)) {
    ReportErrorBox(false,
                   LookupMessageUtf8("エラー：セーブデータが保存できませんでした、ファイルのアク"
                                     "セス権限を確認してください"),
                   key, FormatEventLocation());
  }
}

int32_t Game_SaveManager::ReadSaveVariable(int32_t slot, int32_t id, std::string_view prefix) {
  if (slot < 0 || IsRelativeSelf(id) || IsRelativeCommonSelf(id)) return 0;
  if (!Load(slot, false, false, prefix)) return 0;
  const std::optional<std::string> key = KeyOf(slot, prefix);
  Game_SaveState& state = snapshots[*key];
  return state.variables.GetNumber(id, &state.variableDatabase);
}

std::string Game_SaveManager::ReadSaveString(int32_t slot, int32_t id, std::string_view prefix) {
  if (slot < 0) return LookupMessageUtf8("ERROR -1番目以下のデータを読みに行っています");
  if (IsRelativeCommonSelf(id)) return {};
  if (!Load(slot, false, false, prefix)) return {};
  const std::optional<std::string> key = KeyOf(slot, prefix);
  Game_SaveState& state = snapshots[*key];
  return state.variables.GetString(id, &state.variableDatabase);
}

void Game_SaveManager::WriteSaveVariable(int32_t slot, int32_t id, int32_t value,
                                         std::string_view prefix) {
  // A negative slot names no file a read would find: nothing is written.
  if (slot < 0 || IsRelativeSelf(id) || IsRelativeCommonSelf(id)) return;
  const std::optional<std::string> key = KeyOf(slot, prefix);
  if (!key) return;
  Load(slot, false, false, prefix);
  StartAfresh(*key);
  Game_SaveState& state = snapshots[*key];
  state.variables.SetNumber(id, value, &state.variableDatabase);
  pendingWrites[*key] = 1;
  missing[*key] = false;
  cached[*key] = true;
}

void Game_SaveManager::WriteSaveString(int32_t slot, int32_t id, std::string_view value,
                                       std::string_view prefix) {
  if (slot < 0 || IsRelativeCommonSelf(id)) return;
  const std::optional<std::string> key = KeyOf(slot, prefix);
  if (!key) return;
  Load(slot, false, false, prefix);
  StartAfresh(*key);
  Game_SaveState& state = snapshots[*key];
  state.variables.SetString(id, &state.variableDatabase, value);
  pendingWrites[*key] = 1;
  missing[*key] = false;
  cached[*key] = true;
}
