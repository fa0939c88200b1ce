/*
 * Ties the sound manager to the program's life. It sets up the sound device, opens and loads the
 * MIDI player and shows a message box when that fails, and logs notices about MIDI songs each
 * frame. It also swaps in a fresh manager at a reset and stops or deletes sounds at the loop end
 * and at exit. SoundPort forwards the map's three sound requests to whatever G().SoundManager is
 * at the time of the call, so the port stays usable across ReplaceSoundManager's assignment.
 */
#include "sound/sound_lifecycle.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "data/data_report.h"
#include "data/file_utils.h"
#include "game_globals.h"
#include "interpreter/message_format.h"
#include "map/game_map.h"
#include "platform/midi.h"
#include "platform/snd.h"
#include "sound/game_sound_manager.h"
#include "sound/sound_platform.h"

namespace {

class SoundPort final : public Game_MapSoundPort {
 public:
  void Play(int32_t kind, int32_t row, int32_t frames, int32_t startMs, int32_t tag) override {
    G().SoundManager.Play(kind, row, frames, startMs, tag);
  }
  int32_t PlayFile(int32_t kind, int32_t frames, int32_t item3, int32_t volume, int32_t speed,
                   int32_t startMs, const std::string& name) override {
    return G().SoundManager.PlayFile(kind, frames, item3, volume, speed, startMs, name);
  }
  void SetMapVolume(int32_t kind, int32_t volume) override {
    G().SoundManager.SetMapVolume(kind, volume);
  }
};

}  // namespace

void StartUpSound(int gameDataVersion, int frameMultiplier) {
  Snd_SetVolumeCurve(gameDataVersion <= 210 ? 1 : 0);
  // A multiplier of 0 or less counts as 1, so the rate is at most 60; a multiplier of 2 gives 30
  // and 3 gives 20.
  Snd_SetFrameRate(60 / std::max(1, frameMultiplier));
}

void BeginLoadingMidiPlayer() {
  Midi_BeginLoadingLibrary();
}

bool OpenMidiPlayer() {
  std::string error;
  // Short-circuits: the sound font is looked for and opened only after the library has loaded.
  return Midi_LoadLibrary() && Midi_Open(Midi_FindSoundFont(), error);
}

bool LoadMidiPlayer() {
  if (SoundPlatform().MidiLoad()) return true;
  ReportMidiUnavailable();
  return false;
}

void ReportMidiUnavailable() {
  const Midi_Problem problem = Midi_LastProblem();
  std::fprintf(stderr, "sound: %s\n", problem.reason.c_str());
  // problem.library picks the message: the library failed to load, or the sound font was missing
  // or unreadable; either way problem.name is shown.
  const std::string text =
      problem.library ? FormatMessage(
                            "MIDI再生用のライブラリ「 %s "
                            "」を読み込めませんでした。\r\nMIDI再生なしで続けます。",
                            problem.name.c_str())
                      : FormatMessage(
                            "MIDI再生用のサウンドフォント「 %s "
                            "」が見つからないか、読み込めませんでした。\r\n環境変数 SOUND_FONT "
                            "で使うサウンドフォントを指定できます。\r\nMIDI再生なしで続けます。",
                            problem.name.c_str());
  ShowDataMessageBox(LookupMessageUtf8("初期化失敗"), text, true);
  // Set only after the box is shown; EndSound clears the MIDI list only while this is still 1.
  G().MidiAvailable = 0;
}

namespace {

// Says what `text` makes of each song of `names` once in the process's life, on stderr and in
// Game_ErrorLog.txt. Songs are named as they were added: a row may hold another file by the
// time its song is judged.
template <typename Text>
void TellOfSongs(const std::vector<std::string>& names, std::set<std::string>& told, Text text) {
  for (const std::string& name : names) {
    // An empty name is skipped, and insert's second is false for a name already told, so each name
    // is logged at most once per set.
    if (name.empty() || !told.insert(name).second) continue;
    LogNotice("sound", text(name.c_str()));
  }
}

}  // namespace

void ReportMidiSongNotices() {
  // Static, so a name is remembered for the process's life; the two sets are separate, so a song
  // may be told once as dense and once as refused.
  static std::set<std::string> dense, refused;
  Game_SoundPlatform& p = SoundPlatform();
  TellOfSongs(p.MidiTakeDenseSongs(), dense, [](const char* name) {
    return FormatMessage(
        "MIDIファイル「 %s "
        "」は1秒あたりのイベントがループ再生の上限（10,000）を超えるため、ループせず一度"
        "だけ再生します。",
        name);
  });
  TellOfSongs(p.MidiTakeRefusedSongs(), refused, [](const char* name) {
    return FormatMessage(
        "MIDIファイル「 %s 」は再生に必要なメモリが1曲の上限（192MB）を超えるため、再生しません。",
        name);
  });
}

void ReplaceSoundManager() {
  Game_SoundManager& manager = G().SoundManager;
  // Row -1 is a stop request for each kind; the three Update calls run before every platform sound
  // is deleted.
  for (int32_t kind = 0; kind < kSoundKinds; ++kind) manager.Play(kind, -1, 0, 0, -1);
  for (int i = 0; i < 3; ++i) manager.Update();
  SoundPlatform().DeleteAll();
  {
    // The fresh manager's end deletes every sound once more and empties the file cache.
    const Game_SoundManager fresh;
    manager = fresh;
  }
  // The fresh manager's tables are empty until sized from the current database's row counts.
  manager.SizeTables();
  manager.Update();
}

void StopSoundsAtLoopEnd() {
  Game_SoundPlatform& p = SoundPlatform();
  if (p.MidiReady()) p.MidiStop();
  Game_SoundManager& manager = G().SoundManager;
  manager.StopSe(0);
  // Effects are stopped before the sounds are released.
  manager.ReleaseSounds(true);
}

void EndSound() {
  Game_SoundPlatform& p = SoundPlatform();
  p.DeleteAll();
  if (G().MidiAvailable == 1 && p.MidiReady()) p.MidiClear();
}

void InstallSoundPort() {
  // A static port outlives every map; MapSoundPort() gives the slot that holds the pointer.
  static SoundPort port;
  MapSoundPort() = &port;
}
