// The songs of the MIDI module's list (midi_module.h): read on the worker when a play (or a
// length) wants them, and kept read for the plays after, within kMidiKeptSongBytes for those
// that no play holds. A game lists every MIDI file its BGM rows name at once, and may name a
// thousand of some megabytes each, of which it plays a few: each kept whole from its listing
// took the process to hundreds of megabytes while a small song played.
#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/midi_module.h"

namespace midi_module {

namespace {

// What a song read holds in memory.
int64_t HeldBytes(const Song& song) {
  return static_cast<int64_t>(sizeof(Song) + song.name.capacity() + song.bytes.capacity() +
                              song.info.tempo.capacity() * sizeof(Midi_TempoChange) +
                              song.info.presets.capacity() * sizeof(Midi_Preset));
}

// Under workMutex: the songs read from files that are kept besides the one the last play asked
// for, those wanted longest ago first.
std::vector<std::shared_ptr<ListedSong>> KeptFileSongs(const Module& m) {
  std::vector<std::shared_ptr<ListedSong>> songs;
  for (const std::weak_ptr<ListedSong>& weak : m.keptSongs) {
    std::shared_ptr<ListedSong> listed = weak.lock();
    if (listed && listed->kept && !listed->path.empty() && listed != m.current) {
      songs.push_back(std::move(listed));
    }
  }
  std::sort(songs.begin(), songs.end(),
            [](const auto& a, const auto& b) { return a->lastWanted < b->lastWanted; });
  return songs;
}

int64_t BytesOf(const std::vector<std::shared_ptr<ListedSong>>& songs) {
  int64_t bytes = 0;
  for (const auto& listed : songs) bytes += HeldBytes(*listed->kept);
  return bytes;
}

// Under workMutex: lets go of the songs wanted longest ago until those kept fit
// kMidiKeptSongBytes, and forgets the listed songs that keep none. A refused song keeps no
// bytes, and stays so that it is not read again only to be refused again. The songs let go are
// handed back, to be freed outside the lock.
std::vector<std::shared_ptr<const Song>> LetGoBeyondTheBound(Module& m) {
  std::vector<std::shared_ptr<const Song>> letGo;
  const std::vector<std::shared_ptr<ListedSong>> songs = KeptFileSongs(m);
  int64_t bytes = BytesOf(songs);
  for (const auto& listed : songs) {
    if (bytes <= kMidiKeptSongBytes) break;
    if (listed->kept->refused) continue;
    bytes -= HeldBytes(*listed->kept);
    letGo.push_back(std::move(listed->kept));
  }
  std::erase_if(m.keptSongs, [](const std::weak_ptr<ListedSong>& weak) {
    const std::shared_ptr<ListedSong> listed = weak.lock();
    return !listed || !listed->kept;
  });
  return letGo;
}

}  // namespace

std::shared_ptr<const Song> KeepSong(const std::shared_ptr<ListedSong>& listed) {
  Module& m = Midi();
  {
    std::lock_guard lock(m.workMutex);
    listed->lastWanted = ++m.wants;
    if (listed->kept) return listed->kept;
  }
  std::shared_ptr<const Song> song = ReadSong(*listed);
  std::vector<std::shared_ptr<const Song>> letGo;
  {
    std::lock_guard lock(m.workMutex);
    listed->kept = song;
    m.keptSongs.push_back(listed);
    letGo = LetGoBeyondTheBound(m);
  }
  m.workDone.notify_all();
  return song;
}

std::shared_ptr<const Song> WaitForSong(const std::shared_ptr<ListedSong>& listed) {
  Module& m = Midi();
  auto read = std::make_shared<std::shared_ptr<const Song>>();
  {
    std::lock_guard lock(m.workMutex);
    if (listed->kept) return listed->kept;
    if (listed != m.current) {
      MidiWorker_Post([listed, read, &m] {
        std::shared_ptr<const Song> song = KeepSong(listed);
        {
          std::lock_guard lock(m.workMutex);
          *read = std::move(song);
        }
        m.workDone.notify_all();
      });
    }
  }
  std::unique_lock lock(m.workMutex);
  m.workDone.wait(lock, [&] { return listed->kept || *read; });
  return listed->kept ? listed->kept : *read;
}

std::shared_ptr<const Song> KeptSong(const ListedSong& listed) {
  Module& m = Midi();
  std::lock_guard lock(m.workMutex);
  return listed.kept;
}

void PlayListedSong(Module& m, std::shared_ptr<ListedSong> listed) {
  std::vector<std::shared_ptr<const Song>> letGo;
  {
    std::lock_guard lock(m.workMutex);
    m.current = std::move(listed);
    letGo = LetGoBeyondTheBound(m);
  }
  if (!letGo.empty()) MidiWorker_Post([letGo = std::move(letGo)] {});  // freed there
}

void ForgetKeptSongs(Module& m) {
  std::lock_guard lock(m.workMutex);
  m.current = nullptr;
  m.keptSongs.clear();
}

void InspectKeptSongs(Module& m, Midi_State& state) {
  std::lock_guard lock(m.workMutex);
  state.keptBytes = BytesOf(KeptFileSongs(m));
}

}  // namespace midi_module
