// Reading save files. The whole file is checked first, into the key's snapshot and without
// any effect on the running game: the flag byte, the title header, every part (a part that
// ran past the end of the file counts, whether or not its reader said so), the tail, the
// end byte and the check byte. Only a file that passes all of them reaches the running game
// (apply) or starts its key recording (replay). A refused or damaged file is renamed aside,
// never over an earlier one, and reported; a file cut off in its title header or just
// before its end byte is neither (it may still be being written).
#include <algorithm>

#include "catalogue/catalogue.h"
#include "data/data_file.h"
#include "data/data_report.h"
#include "data/database.h"
#include "game_globals.h"
#include "interpreter/event_location.h"
#include "platform/file.h"
#include "platform/gfx_surface.h"
#include "presentation/font_cache.h"
#include "presentation/graphic_cache.h"
#include "save/database_save.h"
#include "save/save_cursor.h"
#include "save/save_file.h"
#include "save/save_manager.h"

enum class Game_SaveManager::Verdict {
  kAccepted,
  kCut,          // the title header or the end byte lies beyond the end: refused silently
  kDamaged,      // the flag or end byte is wrong (A)
  kCutOrBroken,  // a part ends early or holds a refused count, or too much tail (B)
  kTampered,     // the check byte differs (C)
  kNewer,        // this game's save of a newer format (E)
  kForeign,      // another game's save (F)
};

namespace {

const char* kBrokenMessage = "セーブデータが破損しています、.brokenファイルに置き換えました";
const char* kBrokenStaysMessage =
    "セーブデータが破損しています、.brokenファイルに置き換えられませんでした";
const char* kSaveErrorCaption = "【セーブエラー】";
const char* kDeleteLine = "ファイル 「%s」 を削除して下さい";

const std::string& GameTitle() {
  static const std::string none;
  const Game_BasicData& data = G().BasicData;
  return data.settingStrings.empty() ? none : data.settingStrings[Game_BasicData::kStringTitle];
}

// The frame-skip setting a save carries becomes the running one.
void ApplyFrameSkip(Game_System& system) {
  static constexpr float kFrameSteps[3] = {1.0f, 0.5f, 0.25f};
  system.frameSkipIndex = std::clamp(system.frameSkipIndex, 0, 2);
  G().FrameSkipIndex = system.frameSkipIndex;
  system.frameStep = kFrameSteps[system.frameSkipIndex];
}

}  // namespace

Game_SaveManager::Verdict Game_SaveManager::CheckImage(Game_SaveCursor& c, const std::string& key,
                                                       std::string& title) {
  Game_SaveState& state = snapshots[key];
  uint8_t flag = 0;
  if (!c.ReadByte(flag) || flag != kSaveFlagByte) return Verdict::kDamaged;
  int16_t version = 0;
  if (!ReadSaveHeader(c, title, version)) return Verdict::kCut;
  if (title != GameTitle()) return Verdict::kForeign;
  if (version > kSaveFormatVersion) return Verdict::kNewer;
  // The parts are read from here on: the context that ran last no longer names the run
  // that asked for the file (error reports from now on name no event line).
  G().GameScreen.runningInterpreter = nullptr;
  // A reader may go on past an item beyond the end (the picture list reads every picture it
  // was promised): the overrun itself refuses the file.
  if (!state.ReadParts(c) || c.overrun) return Verdict::kCutOrBroken;
  // Up to 200 bytes may follow the parts, the end byte included.
  if (c.Remaining() > kSaveMaxTail) return Verdict::kCutOrBroken;
  uint8_t end = 0;
  if (!c.ReadByte(end)) return Verdict::kCut;
  if (end != kSaveFlagByte) return Verdict::kDamaged;
  if (!SaveCheckByteMatches(c.buffer, c.position)) return Verdict::kTampered;
  return Verdict::kAccepted;
}

bool Game_SaveManager::Load(int32_t slot, bool apply, bool replay, std::string_view name) {
  const std::optional<std::string> found = KeyOf(slot, name);
  if (!found) return false;
  const std::string key = *found;
  if (!apply && !replay) {
    if (cached[key]) return true;
    if (missing[key]) return false;
  }
  loadingFile = key;
  std::vector<uint8_t> bytes;
  const File_ReadResult read = File_ReadWhole(key, kSaveMaxFileBytes, bytes);
  if (read == File_ReadResult::Unreadable) {
    missing[key] = true;
    return false;
  }
  missing[key] = false;
  // The cached mark stays as it was: a refused file leaves the snapshot set back (or fresh),
  // and a peek of a cached key answers from it without the disk.
  snapshots[key].ResetParts();
  if (read == File_ReadResult::TooLarge) {
    // More than any save holds: damaged (B), found from its size alone.
    snapshots[key] = Game_SaveState();
    const bool renamed = !RenameFileAside(key, ".broken").empty();
    ReportErrorBox(true, LookupMessageUtf8(renamed ? kBrokenMessage : kBrokenStaysMessage), key);
    return false;
  }
  // A shorter file holds no game: the empty placeholder of a single-value write.
  if (bytes.size() < kSaveMinFileSize) return false;

  OpenSaveImage(bytes);
  const bool utf8 = bytes[kSaveUtf8Offset] == kSaveUtf8Mark;
  Game_SaveCursor cursor;
  cursor.BeginRead(std::move(bytes), kSaveFormatVersion, utf8);
  cursor.position = kSaveHeaderSize;
  std::string title;
  const Verdict verdict = CheckImage(cursor, key, title);
  Game_SaveState& state = snapshots[key];
  state.LinkSystem();
  switch (verdict) {
    case Verdict::kAccepted:
      break;
    case Verdict::kCut:
      return false;
    case Verdict::kDamaged:
    case Verdict::kCutOrBroken: {
      state = Game_SaveState();
      const bool renamed = !RenameFileAside(key, ".broken").empty();
      ReportErrorBox(true, LookupMessageUtf8(renamed ? kBrokenMessage : kBrokenStaysMessage),
                     verdict == Verdict::kCutOrBroken ? key : std::string(), std::string());
      return false;
    }
    case Verdict::kTampered:
      // Put aside and reported; the program ends unless a test keeps it running.
      RunBrokenFileProcedure(key);
      return false;
    case Verdict::kNewer:
    case Verdict::kForeign: {
      const std::string renamed = RenameFileAside(key, ".anotherGame");
      const std::string shown = renamed.empty() ? key : renamed;
      // A file that stays under its name is not said to be renamed.
      const char* newer =
          renamed.empty()
              ? "新しい実行ファイルで生成されたセーブデータをロードしようとしました。\n読み込めず、"
                "セーブファイル名も変更できませんでした。"
              : "新しい実行ファイルで生成されたセーブデータをロードしようとしました。\n読み込めな"
                "いためセーブファイル名を変更します。";
      const char* foreign = renamed.empty()
                                ? "異なるゲーム「%s」のセーブデータをロードしようとしました。セーブ"
                                  "ファイル名を変更できませんでした"
                                : "異なるゲーム「%s」のセーブデータをロードしようとしました。セーブ"
                                  "ファイル名を変更します";
      const std::string reason = verdict == Verdict::kNewer
                                     ? std::string(LookupMessageUtf8(newer))
                                     : FormatMessageText(LookupMessageUtf8(foreign), {title});
      ReportErrorBox(true, LookupMessageUtf8(kSaveErrorCaption), reason,
                     FormatMessageText(LookupMessageUtf8(kDeleteLine), {shown}));
      return false;
    }
  }
  state.system.saveFlag = 1;
  cached[key] = true;

  Game_Globals& g = G();
  if (replay) {
    g.GameScreen.runState = 0;
    g.ReplayPlayback = true;
    g.ReplayFinished = false;
    g.GameReplay = state.replay;
    return true;
  }
  if (!apply) return true;
  if (state.variableDatabase.TypeCount() == 0) {
    // A file made by single-value writes alone holds no game to go on with: the game ends
    // (through its own exit path, so its settings are written as at any quit).
    g.GameScreen.resetPending = false;
    g.GameScreen.runState = 1;
    ReportErrorBox(true,
                   LookupMessageUtf8("マップならびに可変DB情報が保存されていないセーブデータを"
                                     "ロードしました、ゲームを終了します"),
                   FormatEventLocation(), std::string());
    g.GameScreen.runState = -1;
    return false;
  }
  cursor.position = kSaveHeaderSize;
  cursor.overrun = false;
  uint8_t flag = 0;
  int16_t version = 0;
  cursor.ReadByte(flag);
  ReadSaveHeader(cursor, title, version);
  ApplyImage(cursor, slot);
  Clear();
  return true;
}

void Game_SaveManager::ApplyImage(Game_SaveCursor& c, int32_t slot) {
  Game_Globals& g = G();
  // The music and the background sound stop; the frame starts the saved ones again.
  if (Game_MapSoundPort* port = MapSoundPort()) {
    port->Play(0, -1, 0, 0, -1);
    port->Play(1, -1, 0, 0, -1);
  }
  ClearGraphicCache();
  Gfx_DeleteAllGraphs(0);
  g.GameScreen.CreateWorkScreens();
  // The frame finishes the load (sprites, windows, sounds, map refresh) before the next
  // update, and no box shows in between.
  g.GameScreen.resetPending = true;
  g.GameMap.parallelCommonEvents.clear();
  g.GameMap.events.clear();
  g.GameMap.Reset();
  SetUpFonts();
  g.FontCache.Clear();
  LoadTextIcons();

  g.GameSystem.ReleaseCaptureImages();
  g.GameSystem = Game_System(Game_SystemEnvironment::FromGlobals());
  g.GameVariables = Game_Variables();
  g.GamePlayer = Game_Player(g.BasicData);
  g.PictureList.Clear(true);  // the shared picture images go too
  g.VariableDatabase = Game_Database();
  // Every interpreter was replaced: a download's waiting context is gone with them.
  g.NetDownload.ForgetWaiter();
  // The queued sound effects are dropped, neither stopped nor deleted.
  g.SoundManager.seQueue.clear();
  LoadDatabases(false);
  BuildDatabaseNameMaps();
  // The store takes the sizes the game gives it now: a save made before the game grew fills
  // the front of each set, and the rest stays 0.
  g.GameVariables.ResetFromGame();

  // The file was checked whole: these reads cannot fail on its bytes.
  g.GameMap.ReadSaveData(c, true);
  g.GameSystem.ReadSaveData(c);
  ApplyFrameSkip(g.GameSystem);
  g.GameVariables.ReadSaveData(c, true);
  g.GameVariables.systemState = nullptr;
  g.GamePlayer.ReadPartySaveData(c);
  g.PictureList.ReadSaveData(c, true);
  ReadVariableDbSaveData(c, g.VariableDatabase);
  // The party's overlay chip is drawn over the player from the saved setting on.
  if (g.GamePlayer.pageFlags.empty()) g.GamePlayer.pageFlags.push_back(0);
  g.GamePlayer.pageFlags[0] = static_cast<uint8_t>(g.GameSystem.partyChipValue & 0xFF);
  g.GameMap.refreshRequested = 1;
  g.GameScreen.SetTransitionGraphic(g.GameSystem.transitionIndex, g.GameSystem.transitionFrames,
                                    g.GameSystem.transitionFlag != 0);
  for (size_t i = 0; i < g.GameSystem.fontNames.size(); ++i) {
    SetFontName(static_cast<int32_t>(i), g.GameSystem.fontNames[i]);
  }
  if (!g.TestPlayMode) g.GameScreen.statusLineMode = -10;
  g.GameReplay.ReadSaveData(c);
  g.GameSystem.lastSaveSlot = slot;
}
