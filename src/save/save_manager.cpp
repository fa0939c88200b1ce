// The save manager's cache and the writing of saves.
#include "save/save_manager.h"

#include <array>
#include <cstdio>

#include "catalogue/catalogue.h"
#include "data/data_report.h"
#include "data/file_utils.h"
#include "game_globals.h"
#include "interpreter/event_location.h"
#include "platform/file_safe.h"
#include "platform/file_write.h"
#include "platform/sysinfo.h"
#include "platform/timer.h"
#include "save/save_cursor.h"
#include "save/save_file.h"

namespace {

// A free-space figure below the file's size by more than this refuses the write.
constexpr int64_t kFreeSpaceSlack = 200;

const char* kAccessMessage =
    "エラー：セーブデータが保存できませんでした、ファイルのアクセス権限を確認してください";
const char* kTooLargeMessage = "セーブ処理エラー：セーブデータが大きすぎるため保存できませんでした";

// The folder part of a relative name ("" when it has none).
std::string FolderOf(std::string_view relative) {
  const size_t cut = relative.find_last_of("/\\");
  return cut == std::string_view::npos ? std::string() : std::string(relative.substr(0, cut));
}

// Runs the writers of one pass: the header's room, the flag byte, the title header, the
// parts and the end byte.
void WriteImagePass(Game_SaveCursor& c, Game_SaveState& state, std::string_view title) {
  static constexpr std::array<uint8_t, kSaveHeaderSize> kHeaderRoom{};
  c.WriteBytes(kHeaderRoom);
  c.WriteByte(kSaveFlagByte);
  WriteSaveHeader(c, title);
  state.WriteParts(c);
  state.system.saveFlag = 1;
  c.WriteByte(kSaveFlagByte);
}

}  // namespace

std::string SaveRelativeName(int32_t slot, std::string_view prefix) {
  std::string name;
  if (slot != 0) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%.2i", slot);
    name = std::string(prefix) + digits + ".sav";
  } else {
    if (prefix.find(':') != std::string_view::npos || prefix.find("..") != std::string_view::npos) {
      return {};
    }
    name = std::string(prefix);
  }
  if (name.empty() || name.size() > kSaveNameMaxBytes) return {};
  return name;
}

std::optional<std::string> Game_SaveManager::KeyOf(int32_t slot, std::string_view prefix) {
  std::string relative = SaveRelativeName(slot, prefix);
  // Names reach here from the game's data and from text the player typed: nothing may lead
  // out of the game folder.
  if (relative.empty() || !IsSafeDataPath(relative)) return std::nullopt;
  return G().ProgramFolder + relative;
}

Game_SaveManager& Game_SaveManager::operator=(Game_SaveManager&& other) noexcept {
  snapshots.clear();
  cached.clear();
  missing.clear();
  pendingWrites.clear();
  snapshots.swap(other.snapshots);
  cached.swap(other.cached);
  missing.swap(other.missing);
  pendingWrites.swap(other.pendingWrites);
  loadingFile = std::move(other.loadingFile);
  return *this;
}

void Game_SaveManager::Clear() {
  snapshots.clear();
  cached.clear();
  missing.clear();
}

bool Game_SaveManager::Save(int32_t slot, std::string_view name) {
  Game_Globals& g = G();
  if (g.ReplayPlayback) return true;
  const std::optional<std::string> key = KeyOf(slot, name);
  if (!key) {
    if (g.TestPlayMode) {
      ReportErrorBox(true,
                     LookupMessageUtf8("[セーブ処理] ﾃｽﾄ専用ｴﾗｰ:絶対ｱﾄﾞﾚｽ指定か上位ﾌｫﾙﾀﾞ指定(..)"
                                       "が行われています。"),
                     LookupMessageUtf8("ゲームフォルダ外部にはファイル出力できません。"),
                     FormatEventLocation());
    }
    return false;
  }
  Game_SaveState& state = snapshots[*key];
  state.CopyFromLive();
  // The file keeps the slot of the save before this one.
  g.GameSystem.lastSaveSlot = slot;
  return WriteSaveFile(true, *key);
}

bool Game_SaveManager::WriteSaveFile(bool showErrors, const std::string& key) {
  Game_Globals& g = G();
  Game_SaveState& state = snapshots[key];
  const std::string& title = g.BasicData.settingStrings.empty()
                                 ? std::string()
                                 : g.BasicData.settingStrings[Game_BasicData::kStringTitle];
  // A failed write leaves the old file whole and is told: in a box, or in the error log when
  // pending saves are flushed. The snapshot then holds what could not be written, so it no
  // longer answers for the file: the next read of a value takes the file as it is, and a game
  // that reads back what it saved learns that the save failed.
  const auto fail = [&](bool flushSaves, const char* message, const std::string& second) {
    if (showErrors) {
      ReportErrorBox(flushSaves, LookupMessageUtf8(message), second, FormatEventLocation());
    } else {
      AppendErrorLog(LookupMessageUtf8(message) + std::string(" ") + key);
    }
    cached[key] = false;
    return false;
  };
  Game_SaveCursor cursor;
  cursor.BeginMeasure();
  WriteImagePass(cursor, state, title);
  // The loader would take a larger file for a damaged one and put it aside.
  if (cursor.position > static_cast<uint64_t>(kSaveMaxFileBytes)) {
    return fail(false, kTooLargeMessage, key);
  }
  cursor.BeginWrite();
  WriteImagePass(cursor, state, title);
  std::vector<uint8_t> image = std::move(cursor.buffer);
  image.resize(cursor.position);
  SealSaveImage(image, Time_GetUnixSeconds());

  const std::string relative = key.substr(std::min(key.size(), g.ProgramFolder.size()));
  const std::string folder = FolderOf(relative);
  if (!folder.empty()) File_MakeFoldersInside(g.ProgramFolder, folder);

  const int64_t freeBytes = Sys_GetDiskFreeBytes(g.ProgramFolder);
  const auto noSpace = [&] {
    return fail(true, "セーブ処理エラー：ハードディスク容量が足りませんでした",
                LookupMessageUtf8("不要なデータを削除して、ファイル容量を増やしてください"));
  };
  if (freeBytes >= 0 && freeBytes < static_cast<int64_t>(image.size()) - kFreeSpaceSlack) {
    return noSpace();
  }
  File_WriteError error;
  if (!File_WriteAtomic(key, image, &error)) {
    // The disk may fill, or the file pass the process's size limit, only while it is written:
    // the box names that cause, not the access permissions.
    switch (error.reason) {
      case File_WriteReason::NoSpace:
        return noSpace();
      case File_WriteReason::FileTooLarge:
        return fail(false, "ファイルサイズの上限を超えました。", key);
      default:
        return fail(false, kAccessMessage, key);
    }
  }
  cached[key] = true;
  missing[key] = false;
  pendingWrites[key] = 0;
  return true;
}

bool Game_SaveManager::FlushPendingSaves() {
  if (pendingWrites.empty()) return true;
  // A write can show a box that flushes again: the marks are taken first.
  std::map<std::string, int32_t> marked;
  marked.swap(pendingWrites);
  for (const auto& [key, mark] : marked) {
    if (mark == 1) WriteSaveFile(false, key);
  }
  pendingWrites.clear();
  return true;
}
