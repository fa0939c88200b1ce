#include "platform/midi_memory.h"

#include <iterator>

#include "platform/midi_message.h"
#include "platform/midi_pass.h"
#include "platform/midi_track_merge.h"

namespace {

// The measured figures of the header, with some room for the allocator's ways.
constexpr int64_t kEventBytes = 56;
constexpr int64_t kTrackBytes = 4096;
constexpr int64_t kDataMessageBytes = 40;
constexpr int64_t kPlayerBytes = 512 * 1024;
// What the pace keeps of a carried message: the message, and for a system exclusive one a
// vector of its bytes (the bytes themselves are counted apart) with the allocator's own.
constexpr auto kCarriedBytes = static_cast<int64_t>(sizeof(Midi_Message));
constexpr int64_t kCarriedSysexBytes = 64;

}  // namespace

int64_t Midi_PassBytes(const Midi_SongInfo& song, int64_t fileBytes) {
  // The end of each track is an event of the player's too, and the first block ends with the
  // player's tick.
  return fileBytes + kEventBytes * (song.events + song.tracks) + kTrackBytes * song.tracks +
         kDataMessageBytes * song.dataMessages + song.dataBytes + song.metaBytes + kPlayerBytes +
         static_cast<int64_t>(sizeof(Midi_PassItem)) * (song.startEvents + 1);
}

int64_t Midi_SongBytes(const Midi_SongInfo& song, int64_t fileBytes, int passes) {
  const int64_t kept = static_cast<int64_t>(sizeof(Midi_TempoChange)) * (song.tempoChanges + 1) +
                       kCarriedBytes * song.events + kCarriedSysexBytes * song.dataMessages +
                       song.dataBytes;
  return fileBytes + passes * Midi_PassBytes(song, fileBytes) + song.longestMeta + kept;
}

int Midi_PassesHeld(const Midi_SongInfo& song, int64_t fileBytes) {
  if (Midi_SongBytes(song, fileBytes, 2) <= kMidiSongMemoryBytes) return 2;
  if (Midi_SongBytes(song, fileBytes, 1) <= kMidiSongMemoryBytes) return 1;
  return 0;
}

Midi_TakenSong Midi_TakeSong(std::vector<uint8_t>& bytes, const Midi_GiveWay& giveWay) {
  Midi_TakenSong taken;
  Midi_SongInfo counted = Midi_CountSong(bytes, giveWay);
  if (!counted.valid) return taken;
  int64_t fileBytes = std::ssize(bytes);
  const bool merge = counted.tracks > static_cast<int64_t>(kMidiPlayerTracks);
  if (merge) {
    // The rewrite leaves kMidiPlayerTracks tracks, and gives each channel message of the merged
    // one a status byte of its own: a byte at most for each event.
    counted.tracks = kMidiPlayerTracks;
    fileBytes += counted.events;
  }
  if (Midi_PassesHeld(counted, fileBytes) == 0) {
    taken.refused = true;
    return taken;
  }
  if (merge) Midi_MergeTracksForPlayer(bytes, giveWay);
  taken.info = Midi_ReadSong(bytes, giveWay);
  if (!taken.info.valid) return taken;
  taken.passes = Midi_PassesHeld(taken.info, std::ssize(bytes));
  if (taken.passes == 0) {
    taken.refused = true;
    taken.info = {};
  }
  return taken;
}
