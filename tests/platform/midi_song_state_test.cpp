// What a MIDI song sets on the synthesizer's channels, read back from FluidSynth and heard in
// the headless capture: from a start position deep in a song (its notes on time, every channel
// as a play from the start leaves it, whatever track each message lies in), through system
// exclusive messages among messages that wait for the pace (in their order, a reset weighed as
// what it costs), through a pause, where a looping song comes round while messages wait, and
// in a song of more tracks than FluidSynth's player takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/midi.h"
#include "platform/midi_message.h"
#include "platform/midi_pace.h"
#include "platform/midi_smf.h"
#include "platform/midi_track_merge.h"
#include "support/audio_support.h"
#include "support/midi_songs.h"
#include "writers/midi_file_writer.h"

namespace midi_song_state_test {

class MidiSongStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(Midi_Open(Midi_FindSoundFont(), error)) << error;
    Midi_Stop();
    Headless_Start({});
    Headless_MixAudio(48000);  // the last song's sound dies away
    Headless_Config config;
    config.captureAudio = true;
    Headless_Start(config);
    Midi_SetMasterVolume(0);
    Midi_SetMasterTempo(1.0f);
  }
  void TearDown() override {
    Midi_Stop();
    Midi_ClearList();
  }
};

// 480 ticks a quarter, a quarter a second: a flute on channel 0, and on channels 1 to 8 an
// expression change every 10 ticks (384 a second), channel c's at tick t of value
// (t / 10 + c) % 128; an A4 on channel 0 for half a second at every whole second; 90 s.
std::vector<uint8_t> ExpressionSong() {
  return MidiTestSong(480, R"([(0, b'\xff\x51\x03\x0f\x42\x40'), (0, b'\xc0\x49')] +
      [(t, bytes([0xB0 | c, 11, (t // 10 + c) % 128])) for t in range(0, 43200, 10)
       for c in range(1, 9)] +
      [e for s in range(90) for e in ((480 * s, b'\x90\x45\x64'), (480 * s + 240, b'\x80\x45\x00'))])");
}

// Started at 60 s, 23,000 controller changes before it: the A4 there sounds from the first
// block, as loud as the one at 61 s, and each channel holds the expression set at 60 s. (They
// waited for the pace behind the changes, and the first note heard was 62.33 s's.)
TEST_F(MidiSongStateTest, ANoteDeepInASongSoundsAtOnceWithItsChannelsSet) {
  const std::vector<uint8_t> song = ExpressionSong();
  ASSERT_FALSE(song.empty());
  Midi_AddListFromMemory(song, 1);
  Midi_Play(1, 60000, 0);
  Headless_MixAudio(64);  // the position's tick, 28,800
  const Midi_State state = Midi_Inspect();
  ASSERT_EQ(state.channels.size(), 16u);
  EXPECT_EQ(state.tick, 28800);
  EXPECT_EQ(state.channels[0].program, 73);
  for (int c = 1; c < 9; ++c) {
    EXPECT_EQ(state.channels[static_cast<size_t>(c)].controllers[11], (2880 + c) % 128) << c;
  }
  EXPECT_NE(std::find(state.notes.begin(), state.notes.end(), Midi_Note{0, 69}), state.notes.end());
  Headless_MixAudio(48000 + 2400 - 64);
  const std::vector<float> out = Headless_AudioCapture();
  const double at60 = Audio_Goertzel(out, 0, 2400, 440);
  const double at61 = Audio_Goertzel(out, 48000, 2400, 440);
  EXPECT_GT(at61, 0.01);
  EXPECT_NEAR(Audio_Db(at60 / at61), 0.0, 3.0);
}

// A format-1 song whose tracks set every kind of thing on channels 0 to 5 before 1 s (a GS
// reset first, with settings before it that it undoes; bank selects and programs, a thousand
// volume changes, bend, RPN bend range and fine tune, an NRPN, a system exclusive message,
// settings of the second track) and an A4 at 1 s. Started at 1 s, every channel holds what
// the song played from its start holds there; then a song that sets other values in their
// place, played to its end, is caught up the same way.
TEST_F(MidiSongStateTest, AChannelStartedAtAPositionHoldsWhatAPlayFromTheStartLeaves) {
  const std::string first = R"([
      (0, b'\xff\x51\x03\x07\xa1\x20'), (0, b'\xb2\x07\x21'), (0, b'\xb2\x0b\x2c'),
      (0, b'\xf0\x0a\x41\x7f\x42\x12\x40\x00\x7f\x00\x41\xf7'),
      (10, b'\xb0\x00\x00'), (10, b'\xc0\x49'), (20, b'\xb0\x07\x5a'),
      (40, b'\xe0\x68\x47'), (50, b'\xb0\x65\x00'), (50, b'\xb0\x64\x00'), (50, b'\xb0\x06\x0c'),
      (50, b'\xb0\x26\x00'), (60, b'\xb0\x64\x01'), (60, b'\xb0\x06\x50'), (61, b'\xb0\x06\x46'),
      (62, b'\xb0\x26\x0a'), (70, b'\xb0\x65\x7f'), (70, b'\xb0\x64\x7f'),
      (10, b'\xb1\x00\x01'), (10, b'\xc1\x05'), (20, b'\xb1\x00\x00'),
      (80, b'\xb3\x63\x78'), (80, b'\xb3\x62\x08'), (80, b'\xb3\x06\x46'),
      (100, b'\xf0\x05\x43\x10\x27\x30\xf7')] +
      [(100 + i * 800 // 1000, bytes([0xB4, 7, i % 128])) for i in range(1000)] +
      [(960, b'\x90\x45\x64'), (1440, b'\x80\x45\x00')])";
  const std::string second = R"([(500, b'\xb0\x0a\x14'), (500, b'\xc5\x28'),
      (500, b'\xb5\x5b\x46'), (960, b'\xb5\x5d\x21')])";
  // The other song: other programs, volumes and tunings, and no reset.
  const std::string other = R"([(0, b'\xff\x51\x03\x07\xa1\x20')] +
      [e for c in range(6) for e in ((0, bytes([0xC0 | c, 20 + c])), (0, bytes([0xB0 | c, 7, 5])),
       (0, bytes([0xB0 | c, 101, 0])), (0, bytes([0xB0 | c, 100, 0])), (0, bytes([0xB0 | c, 6, 5])),
       (0, bytes([0xE0 | c, 0, 20])))] + [(96, b'\x90\x3c\x40')])";
  const std::vector<uint8_t> song = MidiTestSongOfTracks(480, "[" + first + ", " + second + "]");
  const std::vector<uint8_t> scramble = MidiTestSongOfTracks(480, "[" + other + "]");
  ASSERT_FALSE(song.empty() || scramble.empty());
  Midi_AddListFromMemory(song, 2);
  Midi_AddListFromMemory(scramble, 3);
  // The song from 1 s first, so that what it shows cannot be what the whole song left.
  Midi_Play(2, 1000, 0);
  Headless_MixAudio(1024);
  const Midi_State fromPosition = Midi_Inspect();
  Midi_Play(3, 0, 0);
  Headless_MixAudio(9600);
  Midi_Play(2, 0, 0);
  Headless_MixAudio(48000 + 4800);
  const Midi_State fromStart = Midi_Inspect();
  ASSERT_EQ(fromStart.channels.size(), 16u);
  EXPECT_GE(fromStart.tick, 960);
  EXPECT_LT(fromStart.tick, 1440);
  for (size_t c = 0; c < 16; ++c) {
    EXPECT_TRUE(fromPosition.channels[c] == fromStart.channels[c]) << "channel " << c;
  }
  // What the song sets, so that the comparison is no comparison of defaults.
  const Midi_Channel& zero = fromStart.channels[0];
  EXPECT_EQ(zero.program, 73);
  EXPECT_EQ(zero.controllers[7], 90);
  EXPECT_EQ(zero.controllers[10], 20);
  EXPECT_EQ(zero.bendRange, 12);
  EXPECT_EQ(zero.pitchBend, 0x47 * 128 + 0x68);
  EXPECT_NE(zero.generators, fromStart.channels[6].generators);  // the fine tune
  EXPECT_EQ(fromStart.channels[2].controllers[7], 100);          // set back by the reset
  EXPECT_NE(fromStart.channels[3].generators, fromStart.channels[6].generators);  // the NRPN
  EXPECT_EQ(fromStart.channels[4].controllers[7], 999 % 128);
  EXPECT_EQ(fromStart.channels[5].program, 40);
  EXPECT_EQ(fromStart.channels[5].controllers[93], 33);
}

// A start position leaves every channel as a play from the song's start leaves it there,
// whatever track each message lies in: format-1 songs (480 ticks a quarter, 500,000 us a
// quarter: 960 ticks a second) played from 1 s, then from their start to the same place. A
// General MIDI reset in the second track at tick 0 before a violin at volume 80 that the
// first track sets at tick 10 (it was a piano at full volume: the reset, taken after the
// first track, dropped them); a GS reset at tick 10 in the third track before a bank select
// in the second at tick 20 and a program in the first at tick 30; and two tracks that set
// one controller and the program at one tick, the later track's holding, as the player
// hands the earlier track's over first.
TEST_F(MidiSongStateTest, AStartPositionTakesTheTracksInTimeOrder) {
  const std::string tempo = R"((0, b'\xff\x51\x03\x07\xa1\x20'))";
  const std::string gmReset = R"(b'\xf0\x05\x7e\x7f\x09\x01\xf7')";
  const std::string gsReset = R"(b'\xf0\x0a\x41\x7f\x42\x12\x40\x00\x7f\x00\x41\xf7')";
  const std::string note = R"((960, b'\x90\x45\x64'), (1440, b'\x80\x45\x00'))";
  struct Case {
    const char* name;
    std::string tracks;
    int bank, program, volume;  // channel 0's, from the start
  };
  const Case cases[] = {
      {"a GM reset in a later track",
       "[[" + tempo + R"(, (10, b'\xc0\x28'), (10, b'\xb0\x07\x50'), )" + note + "], [(0, " +
           gmReset + ")]]",
       0, 40, 80},
      {"a GS reset and a bank select in other tracks",
       "[[" + tempo + R"(, (30, b'\xc0\x04'), (40, b'\xb0\x07\x3c'), )" + note +
           R"(], [(20, b'\xb0\x00\x08')], [(10, )" + gsReset + ")]]",
       8, 4, 60},
      {"settings of one tick in two tracks",
       "[[" + tempo + ", (0, " + gsReset + R"(), (10, b'\xb0\x07\x14'), (10, b'\xc0\x30'), )" +
           note + R"(], [(10, b'\xb0\x07\x46'), (10, b'\xc0\x29')]])",
       0, 41, 70},
  };
  int id = 20;
  for (const Case& c : cases) {
    const std::vector<uint8_t> song = MidiTestSongOfTracks(480, c.tracks);
    ASSERT_FALSE(song.empty()) << c.name;
    Midi_AddListFromMemory(song, ++id);
    Midi_Play(id, 1000, 0);
    Headless_MixAudio(1024);
    const Midi_State fromPosition = Midi_Inspect();
    Midi_Play(id, 0, 0);
    Headless_MixAudio(48000 + 1024);
    const Midi_State fromStart = Midi_Inspect();
    ASSERT_EQ(fromStart.channels.size(), 16u) << c.name;
    for (size_t channel = 0; channel < 16; ++channel) {
      EXPECT_TRUE(fromPosition.channels[channel] == fromStart.channels[channel])
          << c.name << ", channel " << channel;
    }
    EXPECT_EQ(fromStart.channels[0].bank, c.bank) << c.name;
    EXPECT_EQ(fromStart.channels[0].program, c.program) << c.name;
    EXPECT_EQ(fromStart.channels[0].controllers[7], c.volume) << c.name;
    EXPECT_NE(std::find(fromPosition.notes.begin(), fromPosition.notes.end(), Midi_Note{0, 69}),
              fromPosition.notes.end())
        << c.name;
  }
}

// 1,000 ticks a second (500 a quarter at 500,000 us), 5 s: two GS data sets a tick (2,000 a
// second) for the reverb, the chorus and part 3's level; at each whole second parts 3 and 4
// (channels 2 and 3) made rhythm parts or not, which takes program 0, with programs chosen
// there a quarter second later and part 3 made a rhythm part again half a second after the
// second (to every device: FluidSynth takes no other device number but its own, 0); a piano
// note on channel 0 every 100 ms.
std::vector<uint8_t> DataSetSong() {
  constexpr uint8_t kEveryDevice = 0x7F;
  std::vector<Writer_MidiEvent> events = {{0, MidiTempoBytes(500000)}};
  const uint32_t levels[] = {0x400133, 0x40013A, 0x401319};
  for (uint32_t t = 0; t < 5000; ++t) {
    for (uint32_t k = 0; k < 2; ++k) {
      events.push_back(
          {t, MidiGsDataSetBytes(levels[(2 * t + k) % 3], {static_cast<uint8_t>((t + k) % 128)})});
    }
  }
  for (uint32_t second = 0; second < 5; ++second) {
    const uint32_t t = second * 1000;
    const auto rhythm = static_cast<uint8_t>((second + 1) % 2);
    events.push_back({t, MidiGsDataSetBytes(0x401315, {rhythm}, kEveryDevice)});
    events.push_back({t, MidiGsDataSetBytes(0x401415, {rhythm}, kEveryDevice)});
    events.push_back({t + 250, {0xC2, static_cast<uint8_t>(8 * second)}});
    events.push_back({t + 250, {0xC3, static_cast<uint8_t>(8 * second)}});
    events.push_back({t + 500, MidiGsDataSetBytes(0x401315, {1}, kEveryDevice)});
  }
  for (uint32_t t = 0; t < 5000; t += 100) {
    const auto key = static_cast<uint8_t>(60 + t / 100 % 12);
    events.push_back({t, {0x90, key, 100}});
    events.push_back({t + 50, {0x80, key, 0}});
  }
  return WriteMidiFile(500, {std::move(events)});
}

// Started at 4.9 s, after 9,800 data sets, the note there sounds in the first block with
// nothing waiting, and every channel holds what a play from the start leaves: channel 2 the
// standard drum kit (the rhythm part set after its program), channel 3 the jazz kit (its
// program chosen after the rhythm part; FluidSynth gives a drum channel's bank as 0). (Every data
// set went through the pace, and the note waited a second behind them.)
TEST_F(MidiSongStateTest, ASongOfManyDataSetsSoundsAtOnceFromAPosition) {
  const std::vector<uint8_t> song = DataSetSong();
  Midi_AddListFromMemory(song, 9);
  Midi_Play(9, 4900, 0);
  Headless_MixAudio(1024);
  const Midi_State fromPosition = Midi_Inspect();
  EXPECT_EQ(fromPosition.carried, 0);
  EXPECT_NE(std::find(fromPosition.notes.begin(), fromPosition.notes.end(), Midi_Note{0, 61}),
            fromPosition.notes.end());
  Midi_Play(9, 0, 0);
  Headless_MixAudio(4900 * 48 + 1024);
  const Midi_State fromStart = Midi_Inspect();
  ASSERT_EQ(fromStart.channels.size(), 16u);
  for (size_t c = 0; c < 16; ++c) {
    EXPECT_TRUE(fromPosition.channels[c] == fromStart.channels[c]) << "channel " << c;
  }
  EXPECT_EQ(fromStart.channels[2].program, 0);
  EXPECT_EQ(fromStart.channels[3].program, 32);
}

// 130 tracks of a song in `fileTracks` tracks of a file, track i of the song in track i %
// fileTracks (480 ticks a quarter, 500,000 us a quarter: 960 ticks a second, 3.5 s): track i
// chooses program i % 128 and volume 40 + i % 80 on channel i % 13 (the percussion channel
// aside) and plays key 40 + i % 48 there for 96 ticks from tick 24 i, its end by running
// status, with a text event; track 128 holds a General MIDI reset at tick 0 (after the first
// track's settings there), and the last four tracks set channel 0's pan at one tick.
std::vector<uint8_t> ManyTracksSong(size_t fileTracks) {
  std::vector<std::vector<Writer_MidiEvent>> tracks(fileTracks);
  tracks[0].push_back({0, MidiTempoBytes(500000)});
  for (uint32_t i = 0; i < 130; ++i) {
    std::vector<Writer_MidiEvent>& track = tracks[i % fileTracks];
    const auto channel = static_cast<uint8_t>(i % 13 < 9 ? i % 13 : i % 13 + 1);
    const auto key = static_cast<uint8_t>(40 + i % 48);
    if (i == 128) track.push_back({0, MidiSysexBytes({0x7E, 0x7F, 0x09, 0x01})});
    track.push_back(
        {24 * i, {static_cast<uint8_t>(0xC0 | channel), static_cast<uint8_t>(i % 128)}});
    track.push_back({24 * i, {0xFF, 0x01, 0x01, 't'}});
    track.push_back(
        {24 * i, {static_cast<uint8_t>(0xB0 | channel), 7, static_cast<uint8_t>(40 + i % 80)}});
    track.push_back({24 * i, {static_cast<uint8_t>(0x90 | channel), key, 100}});
    track.push_back({24 * i + 96, {key, 0}});
    if (i >= 126) track.push_back({3100, {0xB0, 10, static_cast<uint8_t>(i - 100)}});
  }
  return WriteMidiFile(480, std::move(tracks), 3360);
}

// FluidSynth's player takes at most 127 tracks (a file of 128 or more played nothing): a song
// of 130 tracks sounds and sets its channels as the same song in 13 tracks does, from its
// start and from a position, its length the same. Each is played by a synthesizer just
// started (its chorus goes on from song to song, so the samples of two plays of one song
// differ).
TEST_F(MidiSongStateTest, ASongOfMoreTracksThanThePlayerTakesPlaysAsInFewerTracks) {
  struct Heard {
    int64_t lengthMs = 0;
    std::vector<float> sound;
    std::vector<Midi_State> states;
  };
  const auto play = [&](const std::vector<uint8_t>& song, int64_t startMs) {
    Heard heard;
    Midi_Close();
    std::string error;
    EXPECT_TRUE(Midi_Open(Midi_FindSoundFont(), error)) << error;
    Midi_AddListFromMemory(song, 1);
    heard.lengthMs = Midi_GetLengthMs(1);
    Headless_Config config;
    config.captureAudio = true;
    Headless_Start(config);
    Midi_Play(1, startMs, 0);
    for (int step = 0; step < 13; ++step) {
      Headless_MixAudio(12000);
      heard.states.push_back(Midi_Inspect());
      std::sort(heard.states.back().notes.begin(), heard.states.back().notes.end(),
                [](const Midi_Note& a, const Midi_Note& b) {
                  return std::pair(a.channel, a.key) < std::pair(b.channel, b.key);
                });
    }
    heard.sound = Headless_AudioCapture();
    return heard;
  };
  const std::vector<uint8_t> manyTracks = ManyTracksSong(130);
  const std::vector<uint8_t> fewTracks = ManyTracksSong(13);
  for (const int64_t startMs : {0, 1800}) {
    const Heard many = play(manyTracks, startMs);
    const Heard few = play(fewTracks, startMs);
    EXPECT_EQ(many.lengthMs, 3500);
    EXPECT_EQ(few.lengthMs, 3500);
    for (size_t step = 0; step < few.states.size(); ++step) {
      EXPECT_EQ(many.states[step].notes, few.states[step].notes) << startMs << " ms, " << step;
      EXPECT_TRUE(many.states[step].channels == few.states[step].channels)
          << startMs << " ms, " << step;
    }
    if (startMs == 0) EXPECT_EQ(few.states.back().channels[0].controllers[10], 29);
    const size_t frames = few.sound.size() / 2;
    EXPECT_GT(Audio_Rms(few.sound, 0, frames), 0.01) << startMs;
    EXPECT_TRUE(many.sound == few.sound) << startMs;
  }
}

// The rewrite keeps what our reader finds in the song (its events, their cost, its length and
// tempo, the instruments it uses), and leaves as it is a file of no more tracks than the player
// takes and one the player refuses either way: a track cut short, a damaged one among those to
// merge (a data byte with no status before it), a chunk that is no track.
TEST(MidiTrackMergeTest, TheRewriteKeepsTheSongAndLeavesFilesThePlayerRefuses) {
  const std::vector<uint8_t> song = ManyTracksSong(130);
  std::vector<uint8_t> merged = song;
  ASSERT_TRUE(Midi_MergeTracksForPlayer(merged));
  EXPECT_EQ(Midi_ReadLayout(merged).tracks.size(), kMidiPlayerTracks);
  const Midi_SongInfo before = Midi_ReadSong(song);
  const Midi_SongInfo after = Midi_ReadSong(merged);
  EXPECT_EQ(after.events, before.events);
  EXPECT_EQ(after.cost, before.cost);
  EXPECT_EQ(after.lengthTicks, before.lengthTicks);
  EXPECT_EQ(after.tempo.size(), before.tempo.size());
  const auto presets = [](const Midi_SongInfo& info) {
    std::set<std::pair<int, int>> out;
    for (const Midi_Preset& p : info.presets) out.insert({p.bank, p.program});
    return out;
  };
  EXPECT_EQ(presets(after), presets(before));

  std::vector<std::vector<Writer_MidiEvent>> damagedTracks(130);
  for (uint8_t t = 0; t < 130; ++t) damagedTracks[t] = {{t, {0xB0, 7, t}}};
  damagedTracks[129] = {{0, {0x07, 0x10}}};
  std::vector<uint8_t> alien = song;
  int chunk = 0;
  for (size_t at = 0; at + 4 <= alien.size(); ++at) {
    if (std::equal(alien.begin() + static_cast<ptrdiff_t>(at),
                   alien.begin() + static_cast<ptrdiff_t>(at) + 4, "MTrk") &&
        ++chunk == 50) {
      alien[at + 3] = 'X';
    }
  }
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> unchanged = {
      {"127 tracks", ManyTracksSong(127)},
      {"cut short", std::vector<uint8_t>(song.begin(), song.end() - 1)},
      {"damaged", WriteMidiFile(96, damagedTracks)},
      {"a chunk that is no track", alien},
  };
  for (const auto& [name, bytes] : unchanged) {
    std::vector<uint8_t> rewritten = bytes;
    EXPECT_FALSE(Midi_MergeTracksForPlayer(rewritten)) << name;
    EXPECT_EQ(rewritten, bytes) << name;
  }
}

// At tick 0 a flute on channel 0, then 600 expression changes on channels 1 to 15 (more than
// the pace hands on at once), then a General MIDI reset; at 1 s an A4 on channel 0. The
// reset waits behind the changes and reaches the synthesizer in its order: every channel is a
// piano again, and the A4 is a piano's. (A reset that found messages waiting was dropped.)
TEST_F(MidiSongStateTest, ASysexWaitingBehindOtherMessagesReachesTheSynthesizerInItsOrder) {
  const std::vector<uint8_t> song = MidiTestSong(96, R"([(0, b'\xc0\x49')] +
      [(0, bytes([0xB0 | (1 + i % 15), 11, i % 128])) for i in range(600)] +
      [(0, b'\xf0\x05\x7e\x7f\x09\x01\xf7'), (192, b'\x90\x45\x64'), (288, b'\x80\x45\x00')])");
  ASSERT_FALSE(song.empty());
  Midi_AddListFromMemory(song, 4);
  Midi_Play(4, 0, 0);
  Headless_MixAudio(64);
  EXPECT_GT(Midi_Inspect().carried, 0);
  Headless_MixAudio(48000);
  const Midi_State state = Midi_Inspect();
  EXPECT_EQ(state.carried, 0);
  EXPECT_EQ(state.channels[0].program, 0);
  EXPECT_EQ(state.channels[1].controllers[11], 127);                   // set back by the reset
  EXPECT_EQ(state.notes, (std::vector<Midi_Note>{{0, 69}, {0, 69}}));  // the piano's two
}

// A General MIDI reset costs the synthesizer what some eleven notes do, and is weighed so: a
// song of 45 resets and a note at each of its 2,000 ticks (8,832 events a second, a hundred
// thousand messages' worth) plays once, and since a reset right after the same reset does
// nothing, one reset a tick reaches the synthesizer, with nothing waiting. A hundred resets of two
// kinds at one instant are more than the pace hands on at once: the rest wait, as one reset.
TEST_F(MidiSongStateTest, AResetIsWeighedAsWhatItCostsAndARepeatedResetGoesOnce) {
  const std::vector<uint8_t> resets = MidiTestSong(96, R"(
      [(t, b'\xf0\x05\x7e\x7f\x09\x01\xf7') for t in range(2000) for r in range(45)] +
      [(t, bytes([0x90, 60 + t % 12, 100])) for t in range(2000)])");
  const std::vector<uint8_t> twoKinds = MidiTestSong(96, R"(
      [(0, b'\xf0\x05\x7e\x7f\x09\x01\xf7' if i % 2 else
           b'\xf0\x0a\x41\x7f\x42\x12\x40\x00\x7f\x00\x41\xf7') for i in range(100)] +
      [(96, b'\x90\x3c\x40')])");
  ASSERT_FALSE(resets.empty() || twoKinds.empty());
  const Midi_SongInfo info = Midi_ReadSong(resets);
  EXPECT_EQ(info.events, 92000);
  EXPECT_EQ(info.cost, 2000 * (45 * kMidiResetWeight + 1));
  Midi_AddListFromMemory(resets, 5);
  Midi_Play(5, 0, 0);
  for (int block = 0; block < 40; ++block) {
    Headless_MixAudio(1200);
    ASSERT_EQ(Midi_Inspect().carried, 0) << block;
  }
  const Midi_State state = Midi_Inspect();
  EXPECT_FALSE(state.looping);
  EXPECT_GE(state.handedOn, 2 * state.tick);
  EXPECT_LE(state.handedOn, 2 * (state.tick + 1));
  Midi_AddListFromMemory(twoKinds, 6);
  Midi_Play(6, 0, 0);
  Headless_MixAudio(64);
  EXPECT_EQ(Midi_Inspect().carried, 1);
  EXPECT_EQ(Midi_Inspect().handedOn, static_cast<int64_t>(kMidiBurstMessages) / kMidiResetWeight);
}

// A song paused while part of its first instant waits for the pace (programs and volumes on
// every channel after 600 expression changes, and a held note) and restarted: every channel
// holds what the song set, and the note that waited is not started after its time. (The pause
// was a stop, which dropped what waited.)
TEST_F(MidiSongStateTest, APausedSongKeepsWhatWaitedForThePace) {
  const std::vector<uint8_t> song = MidiTestSong(96, R"(
      [(0, bytes([0xB0 | (i % 16), 11, i % 128])) for i in range(600)] +
      [e for c in range(16) if c != 9 for e in ((0, bytes([0xC0 | c, 10 + c])),
       (0, bytes([0xB0 | c, 7, 50 + c])))] +
      [(0, b'\x90\x3c\x40'), (960, b'\x80\x3c\x00')])");
  ASSERT_FALSE(song.empty());
  Midi_AddListFromMemory(song, 7);
  Midi_Play(7, 0, 0);
  Headless_MixAudio(64);
  ASSERT_GT(Midi_Inspect().carried, 0);
  Midi_Pause();
  Headless_MixAudio(4800);
  Midi_Restart();
  Headless_MixAudio(24000);
  const Midi_State state = Midi_Inspect();
  EXPECT_EQ(state.carried, 0);
  for (int c = 0; c < 16; ++c) {
    if (c == 9) continue;
    EXPECT_EQ(state.channels[static_cast<size_t>(c)].program, 10 + c) << c;
    EXPECT_EQ(state.channels[static_cast<size_t>(c)].controllers[7], 50 + c) << c;
  }
  EXPECT_TRUE(state.notes.empty());
}

// A looping song of a second whose last instant holds 600 expression changes and then volume
// 5 on channel 1, more than the pace hands on at once: the song comes round while the end of
// that burst waits, and the reset between passes (what FluidSynth's player did to its own
// synthesizer) reaches the synthesizer after it, so the second pass starts from channels as
// the reset leaves them. (The reset went straight to the synthesizer, ahead of what waited,
// and the second pass played at volume 5.)
TEST_F(MidiSongStateTest, TheResetBetweenPassesComesAfterWhatWaitsForThePace) {
  const std::vector<uint8_t> song =
      MidiTestSong(96, R"([(0, b'\x90\x3c\x40'), (96, b'\x80\x3c\x00')] +
      [(192, bytes([0xB0 | (2 + i % 14), 11, i % 128])) for i in range(600)] +
      [(192, b'\xb1\x07\x05')])");
  ASSERT_FALSE(song.empty());
  Midi_AddListFromMemory(song, 8);
  Midi_Play(8, 0, 0);
  Headless_MixAudio(48000 + 9600);  // into the second pass
  const Midi_State state = Midi_Inspect();
  ASSERT_TRUE(state.looping);
  EXPECT_EQ(state.restarts, 1);
  EXPECT_EQ(state.carried, 0);
  EXPECT_EQ(state.channels[1].controllers[7], 100);
  EXPECT_EQ(state.channels[2].controllers[11], 127);
}

}  // namespace midi_song_state_test
