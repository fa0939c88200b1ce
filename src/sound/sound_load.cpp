// Loading: the sound of a system-database row on demand, the scan of the rows after every
// reset (Ogg names, MIDI music listed with the MIDI module), sounds by file name, loop tags. A
// MIDI file is only opened here: the MIDI module reads it off the game thread when it plays it
// (a song may be tens of megabytes).
#include <cstdio>
#include <cstring>
#include <set>

#include "data/data_report.h"
#include "interpreter/event_location.h"
#include "interpreter/message_format.h"
#include "platform/file.h"
#include "platform/log.h"
#include "platform/snd.h"
#include "sound/game_sound_manager.h"
#include "sound/sound_common.h"
#include "sound/sound_platform.h"

using namespace sound_detail;

namespace {

// Reads a whole sound file; false when it cannot be opened. A file larger than any sound
// (kSndMaxFileBytes) is there, with nothing to decode.
bool ReadSoundFile(const std::string& path, std::vector<uint8_t>& bytes) {
  return File_ReadWhole(path, kSndMaxFileBytes, bytes) != File_ReadResult::Unreadable;
}

// Lists the MIDI file at `path` with the MIDI player when it is ready; false when it cannot be
// opened. It is opened here only to see that it is there: the player opens it again when the
// song is to be read (a game may list a thousand songs and play a few).
bool AddMidiFile(const std::string& path, int32_t row, const std::string& name, bool ready) {
  const int32_t file = File_OpenRead(path);
  if (file <= 0) return false;
  File_Close(file);
  if (ready) SoundPlatform().MidiAdd(path, row + 1, name);
  return true;
}

// A file no decoder takes plays nothing and shows nothing; effects are loaded again at
// every play, so the log gets one line per file, not one per play.
void LogUndecodable(const std::string& path) {
  static std::set<std::string> logged;
  if (logged.insert(path).second) {
    Log_Error("sound: " + path + " is no sound file this player can decode\n");
  }
}

void SetLoadSettings(int32_t kind) {
  Game_SoundPlatform& p = SoundPlatform();
  p.SetLoadOption(kind == 2 ? 1 : 0);
  p.SetLoadMode(kind == 2 ? 0 : 2);  // effects decoded at load, BGM and BGS streamed
}

const char* kLoadError = "音声ファイル読み込みエラー";

}  // namespace

bool Game_SoundManager::LoadEntrySound(int32_t kind, int32_t row) {
  if (!ValidKind(kind)) return true;
  if (row < 0) return true;  // -1 means no sound; lower rows are taken as -1
  if (!KindAllowed(kind)) return true;
  if (kind == 0 && TableGet(midiState, row) == 1) return false;
  Game_Globals& g = G();
  if (row >= g.GameScreen.soundRowCount[static_cast<size_t>(kind)]) return true;
  SetLoadSettings(kind);
  if (RowHandle(kind, row) != 0) return true;

  const std::string name = FileName(kind, row);
  const std::string path = g.DataPath + name;
  std::vector<uint8_t> bytes;
  if (!ReadSoundFile(path, bytes)) {
    const std::string message =
        name.empty()
            ? FormatMessage(
                  "ｼｽﾃﾑDBﾀｲﾌﾟ%d-%d "
                  "のファイル名を読み込もうとしましたが空欄です。ファイル名を設定してください。",
                  kind + 1, row)
            : FormatMessage("ｼｽﾃﾑDBﾀｲﾌﾟ%d-%d:%s が見つかりません", kind + 1, row, path.c_str());
    ReportErrorBox(true, LookupMessageUtf8(kLoadError), message, FormatEventLocation());
    return false;
  }
  if (kind != 0 && Contains(name, ".mid", ".MID")) {
    ReportErrorBox(
        true,
        LookupMessageUtf8(kind == 1 ? "音声ファイル読み込みエラー  BGSにMIDIが設定されています"
                                    : "音声ファイル読み込みエラー　SEにMIDIが設定されています"),
        name, FormatEventLocation());
    return false;
  }
  const int32_t h = SoundPlatform().LoadFromMem(bytes);
  if (h <= 0) {
    LogUndecodable(path);
    return false;
  }
  rowHandles[static_cast<size_t>(kind)][row] = h;
  baseFrequency[h] = SoundPlatform().GetFrequency(h);
  if (kind != 2) ReadLoopTags(h, bytes);
  return true;
}

void Game_SoundManager::ScanSoundEntries() {
  Game_Globals& g = G();
  Game_Database& db = g.SystemDatabase;
  if (midiState.empty()) SizeTables();
  for (int32_t type : {1, 2}) {
    const int32_t rows = db.GetDataCount(type);
    for (int32_t row = 0; row < rows; ++row) {
      if (EndsWith(db.GetString(type, row, 0), ".ogg", ".OGG")) {
        TableSet(oggRow[static_cast<size_t>(type - 1)], row, 1);
      }
    }
  }
  Game_SoundPlatform& p = SoundPlatform();
  for (int32_t row = 0; row < g.GameScreen.soundRowCount[0]; ++row) {
    const std::string name = db.GetString(1, row, 0);
    const std::string path = g.DataFolder + name;
    if (!EndsWith(path, ".mid", ".MID")) continue;
    if (!AddMidiFile(path, row, name, g.MidiAvailable != 0 && p.MidiReady())) {
      ReportErrorBox(true, LookupMessageUtf8("MIDI読み込みエラー"),
                     FormatMessage("[初期化]MIDIファイル Type%d-%d:%s が見つかりません\n", 1, row,
                                   name.c_str()),
                     "");
      TableSet(midiState, row, -1);
      continue;
    }
    TableSet(midiState, row, 1);
  }
  entriesScanned = true;
}

void Game_SoundManager::LoadFileSound(int32_t kind, int32_t row, const std::string& name) {
  if (!ValidKind(kind)) return;
  Game_Globals& g = G();
  const std::string path = g.DataFolder + name;
  auto& cache = fileSoundCache[static_cast<size_t>(kind / 2)];
  const bool midi = kind != 2 && EndsWith(path, ".mid", ".MID");
  if (midi) {
    if (kind == 0) TableSet(midiState, row, 1);
  } else if (kind != 2) {
    if (kind == 0) TableSet(midiState, row, 0);
    TableSet(oggRow[static_cast<size_t>(kind)], row, EndsWith(path, ".ogg", ".OGG") ? 1 : 0);
    if (cache.contains(path)) return;
  } else if (cache.contains(path)) {
    return;
  }
  if (Contains(path, ".png", ".PNG") || Contains(path, ".jpg", ".JPG")) {
    ReportErrorBox(true,
                   LookupMessageUtf8("音声ファイル読み込みエラー　強制終了の可能性があります"),
                   FormatMessage("ｻｳﾝﾄﾞ:ﾌｧｲﾙ「%s」は画像ファイルの可能性があります", path.c_str()),
                   FormatEventLocation());
  }
  const auto missing = [&] {
    ReportErrorBox(true, LookupMessageUtf8(kLoadError),
                   FormatMessage("ｻｳﾝﾄﾞ:ﾌｧｲﾙ「%s」が見つかりません\n", path.c_str()), "");
  };
  Game_SoundPlatform& p = SoundPlatform();
  if (kind == 0 && TableGet(midiState, row) == 1) {
    if (!AddMidiFile(path, row, name, p.MidiReady())) return missing();
    SetLoadSettings(kind);
    return;
  }
  std::vector<uint8_t> bytes;
  if (!ReadSoundFile(path, bytes)) return missing();
  SetLoadSettings(kind);
  // A MIDI song registered for this row before is forgotten.
  if (kind == 0 && p.MidiReady()) p.MidiDelete(row + 1);
  const int32_t h = p.LoadFromMem(bytes);
  if (h <= 0) {
    LogUndecodable(path);
    return;
  }
  cache[path] = h;
  baseFrequency[h] = p.GetFrequency(h);
  if (kind == 0) ReadLoopTags(h, bytes);
}

void Game_SoundManager::ReadLoopTags(int32_t handle, std::span<const uint8_t> bytes) {
  // The digits right after a key, accumulated modulo 2^32; a tag cut by the end of the file
  // ends its number there.
  auto number = [&](size_t at) {
    uint32_t value = 0;
    for (; at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9'; ++at) {
      value = value * 10u + static_cast<uint32_t>(bytes[at] - '0');
    }
    return value;
  };
  auto matches = [&](size_t at, const char* key, size_t length) {
    return bytes.size() - at >= length && std::memcmp(bytes.data() + at, key, length) == 0;
  };
  uint32_t start = 0, length = 0;
  const size_t window = std::min<size_t>(bytes.size(), 1000);
  for (size_t i = 0; i < window; ++i) {
    if (bytes[i] != 'L') continue;
    if (matches(i, "LOOPSTART=", 10)) start = number(i + 10);
    if (matches(i, "LOOPLENGTH=", 11)) length = number(i + 11);
  }
  if (start != 0) loopStartSamples[handle] = static_cast<int32_t>(start);
  if (length != 0) loopEndSamples[handle] = static_cast<int32_t>(start + length);
}
