// PlayFile: a sound named by file name goes into the next of the kind's ten spare rows; the
// playing BGM or BGS named again changes in place.
#include <algorithm>
#include <cctype>

#include "sound/game_sound_manager.h"
#include "sound/sound_common.h"
#include "sound/sound_platform.h"

using namespace sound_detail;

namespace {

// The C library's atoi, without its overflow: leading white space, an optional sign, then
// digits up to the first other byte; no digits give 0. Clamped to the int range.
int32_t ReadNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t{1} << 32);
  }
  return Clamp32(negative ? -value : value);
}

}  // namespace

Game_SoundNameText Game_SoundManager::ParseNameText(std::string name, int32_t volume, int32_t speed,
                                                    int32_t item3) {
  Game_SoundNameText out;
  out.volume = volume;
  out.speed = speed;
  out.item3 = item3;
  std::erase(name, '\r');
  if (name.empty()) return out;
  const size_t first = name.find('\n');
  if (first == 0 || first == 1) return out;
  out.valid = true;
  if (first == std::string::npos) {
    out.file = name;
    return out;
  }
  out.file = name.substr(0, first);
  const std::string_view rest = std::string_view(name).substr(first + 1);
  const size_t second = rest.find('\n');
  out.volumeRead = true;
  if (second == std::string_view::npos) {
    out.volume = ReadNumber(rest);
    return out;
  }
  out.volume = ReadNumber(rest.substr(0, second));
  const std::string_view tail = rest.substr(second + 1);
  const size_t third = tail.find('\n');
  if (third == std::string_view::npos) {
    out.speed = ReadNumber(tail);
  } else {
    out.speed = ReadNumber(tail.substr(0, third));
    out.item3 = ReadNumber(tail.substr(third + 1));
  }
  return out;
}

int32_t Game_SoundManager::PlayFile(int32_t kind, int32_t frames, int32_t item3, int32_t volume,
                                    int32_t speed, int32_t startMs, std::string name) {
  if (!ValidKind(kind)) return kNothingToPlay;
  Game_Globals& g = G();
  Game_Screen& screen = g.GameScreen;
  Game_System& system = g.GameSystem;
  Game_Database& db = g.SystemDatabase;
  Game_SoundPlatform& p = SoundPlatform();

  if (name == "INITIALIZE") {
    Play(0, -1, 0, 0, -1);
    Play(1, -1, 0, 0, -1);
    // The stop requests above only start fades that Reset cancels: a MIDI BGM would play on
    // unrecorded, so the MIDI player stops here.
    if (p.MidiReady()) p.MidiStop();
    Reset();
    return kNothingToPlay;
  }
  screen.fileSoundVolume = volume;
  const size_t k = static_cast<size_t>(kind);
  // A kind without its database type has no spare rows: nothing to register (a row of -1
  // would reach Play as a stop request).
  if (screen.soundRowCount[k] < 0) return kNothingToPlay;
  int32_t& ring = screen.fileSoundRing[k];
  ring = ((ring % 10) + 10) % 10;
  const int32_t row = screen.soundRowCount[k] + ring;
  if (db.GetDataCount(TypeOf(kind)) <= row) db.SetDataCount(TypeOf(kind), row + 1);

  const Game_SoundNameText text = ParseNameText(std::move(name), volume, speed, item3);
  if (!text.valid) return -1;
  if (text.volumeRead) screen.fileSoundVolume = text.volume;
  volume = text.volume;
  speed = text.speed;
  item3 = text.item3;
  const std::string key = g.DataFolder + text.file;

  if (startMs != 0) {
    for (auto& cache : fileSoundCache) {
      auto it = cache.find(key);
      if (it == cache.end()) continue;
      p.DeleteHandle(it->second);
      cache.erase(it);
    }
  }
  LoadFileSound(kind, row, text.file);
  // A name whose load failed keeps an entry of 0, so it is not read and reported again.
  const int32_t handle = fileSoundCache[k / 2][key];

  bool inPlace = false;
  if (kind == 0) {
    inPlace =
        bgmIsMidi ? text.file == system.currentBgmFile : handle != 0 && handle == currentBgmHandle;
  } else if (kind == 1) {
    inPlace = handle == currentBgsHandle;
  } else {
    // The row's previous sound may still play: StopSe must still reach it.
    const int32_t previous = RowHandle(2, row);
    if (p.IsPlaying(previous) == 1 && std::find(replacedSeHandles.begin(), replacedSeHandles.end(),
                                                previous) == replacedSeHandles.end()) {
      replacedSeHandles.push_back(previous);
    }
  }

  if (inPlace) {
    const int32_t length = std::max(1, frames + 1);
    if (kind == 0) {
      bgmFadeInFrom = bgmFadeOutFrom = bgmTarget;
      bgmFadeCounter = bgmFadeLength = length;
      bgmTarget = Scale(volume, system.bgmMasterVolume);
      bgmSpeed = speed;
      if (bgmIsMidi) {
        p.MidiSetTempo(static_cast<float>(speed * 0.01));
        if (startMs != 0) {
          p.MidiStop();
          p.MidiPlay(midiId, startMs, 0);
        }
      } else {
        if (startMs != 0) {
          p.Stop(currentBgmHandle);
          p.SetPositionMs(startMs, currentBgmHandle);
          p.Play(currentBgmHandle, 3, 0);
        }
        p.SetFrequency(Frequency(MapGet(baseFrequency, currentBgmHandle), speed), currentBgmHandle);
      }
      system.bgmVolume = volume;
      system.bgmSpeed = speed;
    } else {
      bgsFadeInFrom = bgsFadeOutFrom = bgsTarget;
      bgsFadeCounter = bgsFadeLength = length;
      bgsTarget = Scale(volume, system.bgsMasterVolume);
      bgsSpeed = speed;
      p.SetFrequency(Frequency(MapGet(baseFrequency, currentBgsHandle), speed), currentBgsHandle);
      system.bgsVolume = volume;
      system.bgsSpeed = speed;
    }
    return kNothingToPlay;
  }

  rowHandles[k][row] = handle;
  const int32_t type = TypeOf(kind);
  db.SetString(type, row, 0, text.file);
  db.SetNumber(type, row, 1, volume);
  db.SetNumber(type, row, 2, speed);
  if (kind != 2) db.SetNumber(type, row, 3, item3);
  // Only the newest file-name row of a kind keeps its name.
  db.SetString(type, screen.soundRowCount[k] + (ring + 9) % 10, 0, "");
  ring = (ring + 1) % 10;
  return row;
}
