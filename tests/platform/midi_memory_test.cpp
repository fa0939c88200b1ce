// What a MIDI song is judged to hold in memory (platform/midi_memory.h), for songs whose cost
// lies where the events alone do not show it, against what FluidSynth's player and the module
// hold of them (measured by bench/midi_memory_bench.cpp); and the long steps of taking a song,
// which give way when asked.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/midi_memory.h"
#include "platform/midi_smf.h"
#include "platform/midi_track_merge.h"
#include "writers/midi_file_writer.h"

namespace midi_memory_test {

namespace {

// One track: a name of `megabytes`, and an A4 for a second.
std::vector<uint8_t> LongTrackNameSong(int megabytes) {
  std::vector<uint8_t> meta = {0xFF, 0x03};
  const auto length = static_cast<uint32_t>(megabytes) << 20;
  Midi_PutVarLen(meta, length);
  meta.resize(meta.size() + length, 'a');
  std::vector<std::vector<Writer_MidiEvent>> tracks(1);
  tracks[0].push_back({0, std::move(meta)});
  tracks[0].push_back({0, {0x90, 69, 100}});
  tracks[0].push_back({960, {0x80, 69, 0}});
  return WriteMidiFile(480, std::move(tracks));
}

// `count` tempo changes a tick apart: the first as an event of our writer's, the others in its
// bytes after it, each after its delta of one tick.
std::vector<uint8_t> TempoChangesSong(int count) {
  std::vector<uint8_t> run = MidiTempoBytes(500000);
  const std::vector<uint8_t> next = {0x01, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x21};
  run.reserve(run.size() + next.size() * static_cast<size_t>(count));
  for (int i = 1; i < count; ++i) run.insert(run.end(), next.begin(), next.end());
  std::vector<std::vector<Writer_MidiEvent>> tracks(1);
  tracks[0].push_back({1, std::move(run)});
  return WriteMidiFile(480, std::move(tracks));
}

}  // namespace

// A song is judged by all it holds, not by its events alone. An ordinary song holds two passes
// (its next read ahead); each of the others would hold more than the bound with two, though
// its events alone fit, and holds one (its next read once the one before has ended) or none
// (refused).
TEST(MidiMemoryTest, ASongIsJudgedByEveryByteAndStructureItHolds) {
  struct Case {
    const char* name;
    std::vector<uint8_t> song;
    int passes;
  };
  const Case cases[] = {
      // An ordinary song, if a big one: 320,000 notes.
      {"notes", WriteMidiNotesSong(64, 5000, 7), 2},
      // The player keeps a track's name besides its copy of the file, and reads it into a
      // buffer of its own first: 60 MB take some 240 MB with one pass.
      {"a 60 MB track name", LongTrackNameSong(60), 0},
      // Our tempo map holds each change besides the player's event: some 206 MB with two.
      {"1.4 million tempo changes", TempoChangesSong(1400000), 1},
      // A pass read ahead keeps what its first block handed over (every event at tick 0), and
      // the pace carries what it cannot hand on at once.
      {"1.5 million events at tick 0", WriteMidiNotesSong(64, 23438, 0), 1},
  };
  for (const Case& c : cases) {
    const Midi_SongInfo info = Midi_ReadSong(c.song);
    ASSERT_TRUE(info.valid) << c.name;
    EXPECT_EQ(Midi_PassesHeld(info, std::ssize(c.song)), c.passes) << c.name;
  }
}

// The count, the scan and the rewrite of a song of 1,000 tracks (a million events) each ask
// whether to give way every 65,536 events and tracks, and end at once when told to: no song,
// the bytes as they were. A song taken so is neither read nor refused.
TEST(MidiMemoryTest, TakingASongGivesWayWhenAsked) {
  const std::vector<uint8_t> song = WriteMidiNotesSong(1000, 1000, 7);
  int asked = 0;
  const Midi_GiveWay giveWay = [&] {
    ++asked;
    return true;
  };
  EXPECT_FALSE(Midi_CountSong(song, giveWay).valid);
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(Midi_ReadSong(song, giveWay).valid);
  EXPECT_EQ(asked, 2);
  std::vector<uint8_t> bytes = song;
  EXPECT_FALSE(Midi_MergeTracksForPlayer(bytes, giveWay));
  EXPECT_EQ(asked, 3);
  EXPECT_TRUE(bytes == song);
  const Midi_TakenSong taken = Midi_TakeSong(bytes, giveWay);
  EXPECT_FALSE(taken.info.valid);
  EXPECT_FALSE(taken.refused);

  // Asked and let go on, each step does as without the asking.
  asked = 0;
  const Midi_GiveWay goOn = [&] {
    ++asked;
    return false;
  };
  EXPECT_EQ(Midi_ReadSong(song, goOn).events, 1000000);
  EXPECT_GT(asked, 0);
  EXPECT_TRUE(Midi_MergeTracksForPlayer(bytes, goOn));
  std::vector<uint8_t> merged = song;
  ASSERT_TRUE(Midi_MergeTracksForPlayer(merged));
  EXPECT_TRUE(bytes == merged);
}

}  // namespace midi_memory_test
