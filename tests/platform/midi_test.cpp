// MIDI files written by Python's struct module, rendered through FluidSynth by our mixer on
// the headless device: pitch (Goertzel), the key shift and the percussion channel, tempo,
// position and length, pause and restart, the loudness curve, songs of no length and cut
// songs, which songs loop, what is read and loaded off the mix and the game thread (a song's
// first block, each pass of a looping one, the instruments), what the player did to its own
// synthesizer between passes and at the end, and a sound font that cannot be loaded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/headless.h"
#include "platform/midi.h"
#include "platform/midi_memory.h"
#include "platform/midi_module.h"
#include "platform/midi_pace.h"
#include "platform/midi_smf.h"
#include "platform/snd.h"
#include "platform/snd_mixer.h"
#include "support/audio_support.h"
#include "support/midi_songs.h"
#include "support/python_bytes.h"
#include "writers/midi_file_writer.h"

namespace {

// A format-0 file, 480 ticks per quarter, 500,000 us per quarter (120 bpm: 1 s = 960
// ticks), with notes given as (channel, key, start tick, end tick) and a program per channel.
std::vector<uint8_t> Song(const std::string& notes, const std::string& programs = "[]") {
  return MidiTestSong(480,
                      "[(0, b'\\xff\\x51\\x03\\x07\\xa1\\x20')] + [(0, bytes([0xC0 | ch, prog])) "
                      "for ch, prog in " +
                          programs + "] + [e for ch, key, on, off in " + notes +
                          " for e in ((on, bytes([0x90 | ch, key, 100])), (off, bytes([0x80 | ch, "
                          "key, 0])))]");
}

// `notes` notes at tick 0 and one more at tick 1, at 1 us a quarter note and 32,767 ticks a
// quarter: the song lasts about no time.
std::vector<uint8_t> NoTimeSong(int notes) {
  const auto lines = PythonByteLines("notes = " + std::to_string(notes) + R"(
note = b'\x00\x90\x3c\x40\x00\x80\x3c\x40'
b = b'\x00\xff\x51\x03\x00\x00\x01' + note * notes + b'\x01\x90\x3c\x40\x00\xff\x2f\x00'
song = b'MThd' + struct.pack('>IHHH', 6, 0, 1, 0x7fff) + b'MTrk' + struct.pack('>I', len(b)) + b
sys.stdout.write(song.hex() + '\n')
)");
  return lines.empty() ? std::vector<uint8_t>{} : lines[0];
}

// The same notes, then at tick 292 a tempo of 500,000 us a quarter and a note of 10,000
// ticks: by its tempo map the song lasts 153 ms.
std::vector<uint8_t> FastThenSlowSong(int notes) {
  const auto lines = PythonByteLines("notes = " + std::to_string(notes) + R"(
note = b'\x00\x90\x3c\x40\x00\x80\x3c\x40'
b = b'\x00\xff\x51\x03\x00\x00\x01' + note * notes + b'\x82\x24\xff\x51\x03\x07\xa1\x20'
b += b'\x00\x90\x3c\x40\xce\x10\x80\x3c\x40\x00\xff\x2f\x00'
song = b'MThd' + struct.pack('>IHHH', 6, 0, 1, 0x7fff) + b'MTrk' + struct.pack('>I', len(b)) + b
sys.stdout.write(song.hex() + '\n')
)");
  return lines.empty() ? std::vector<uint8_t>{} : lines[0];
}

// Nine notes of 2^28 - 1 ticks each: the song's length in ticks is beyond a 32-bit count.
std::vector<uint8_t> OverlongSong() {
  const auto lines = PythonByteLines(R"(
b = b'\x00\x90\x3c\x40\xff\xff\xff\x7f\x80\x3c\x40' * 9 + b'\x00\xff\x2f\x00'
song = b'MThd' + struct.pack('>IHHH', 6, 0, 1, 96) + b'MTrk' + struct.pack('>I', len(b)) + b
sys.stdout.write(song.hex() + '\n')
)");
  return lines.empty() ? std::vector<uint8_t>{} : lines[0];
}

class MidiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(Midi_Open(Midi_FindSoundFont(), error)) << error;
    Restart();
  }
  void TearDown() override {
    Midi_Stop();
    Midi_ClearList();
  }
  // A fresh capture after the last song's sound has died away.
  void Restart() {
    Midi_Stop();
    Headless_Start({});
    Headless_MixAudio(48000);
    Headless_Config config;
    config.captureAudio = true;
    Headless_Start(config);
    Midi_SetMasterVolume(0);
    Midi_SetMasterTempo(1.0f);
  }
  std::vector<float> Render(int id, int key, int frames) {
    Restart();
    Midi_Play(id, 0, key);
    Headless_MixAudio(frames);
    return Headless_AudioCapture();
  }
};

// FluidSynth's block: its player moves once a block.
constexpr int kSynthBlockFrames = 64;

const std::vector<double> kSemitonesAroundA4 = {392.0, 415.3, 440.0, 466.2, 493.9};
const std::vector<double> kSemitonesAroundA5 = {784.0, 830.6, 880.0, 932.3, 987.8};

TEST_F(MidiTest, OneA4NoteSoundsAt440HertzAndAnOctaveUpWithKeyTwelve) {
  // Flute: a strong fundamental.
  Midi_AddListFromMemory(Song("[(0, 69, 0, 1920)]", "[(0, 73)]"), 1);
  const std::vector<float> a4 = Render(1, 0, 48000);
  EXPECT_EQ(Audio_Loudest(a4, 9600, 24000, kSemitonesAroundA4), 440.0);
  EXPECT_GT(Audio_Rms(a4, 9600, 24000), 0.01);
  const std::vector<float> a5 = Render(1, 12, 48000);
  EXPECT_EQ(Audio_Loudest(a5, 9600, 24000, kSemitonesAroundA5), 880.0);
  EXPECT_GT(Audio_Goertzel(a5, 9600, 24000, 880), 4 * Audio_Goertzel(a5, 9600, 24000, 440));
}

TEST_F(MidiTest, TheKeyShiftMovesNotesButNotThePercussionChannel) {
  Midi_AddListFromMemory(Song("[(9, 38, 0, 960), (0, 69, 0, 960)]"), 2);
  for (int key : {0, 12, -24}) {
    Midi_Play(2, 0, key);
    Headless_MixAudio(4800);
    std::vector<Midi_Note> notes = Midi_Inspect().notes;
    EXPECT_NE(std::find(notes.begin(), notes.end(), Midi_Note{9, 38}), notes.end()) << key;
    EXPECT_NE(std::find(notes.begin(), notes.end(), Midi_Note{0, 69 + key}), notes.end()) << key;
    EXPECT_EQ(std::find(notes.begin(), notes.end(), Midi_Note{9, 38 + key}) == notes.end(),
              key != 0);
  }
}

TEST_F(MidiTest, TempoTwoHalvesTheTimeToTheSecondNote) {
  // C4 at 0 s and E5 (no harmonic of C4) at 1 s of file time.
  Midi_AddListFromMemory(Song("[(0, 60, 0, 240), (0, 76, 960, 1200)]", "[(0, 73)]"), 3);
  auto onsetOfE5 = [&](float tempo) {
    Restart();
    Midi_SetMasterTempo(tempo);
    Midi_Play(3, 0, 0);
    Headless_MixAudio(72000);
    const std::vector<float> out = Headless_AudioCapture();
    // The first window at a quarter of E5's loudest, whatever the synthesizer's gain: what
    // C4 leaves at that pitch stays far below it.
    std::vector<double> level;
    for (size_t f = 0; f + 960 < out.size() / 2; f += 240) {
      level.push_back(Audio_Goertzel(out, f, 960, 659.26));
    }
    const double loudest = *std::max_element(level.begin(), level.end());
    for (size_t i = 0; i < level.size(); ++i) {
      if (level[i] > loudest / 4) return static_cast<double>(i * 240) / 48000.0;
    }
    return -1.0;
  };
  EXPECT_NEAR(onsetOfE5(1.0f), 1.0, 0.03);
  EXPECT_NEAR(onsetOfE5(2.0f), 0.5, 0.03);
}

TEST_F(MidiTest, PositionAndLengthAreFileTimeInMilliseconds) {
  Midi_AddListFromMemory(Song("[(0, 60, 0, 1920)]"), 4);
  EXPECT_EQ(Midi_GetLengthMs(4), 2000);
  EXPECT_EQ(Midi_GetLengthMs(99), 0);
  Midi_Play(4, 0, 0);
  Headless_MixAudio(24000);
  EXPECT_NEAR(Midi_GetPositionMs(), 500, 20);
  Midi_SetMasterTempo(2.0f);
  Headless_MixAudio(24000);
  EXPECT_NEAR(Midi_GetPositionMs(), 1500, 30);
  // A start position in file time.
  Midi_SetMasterTempo(1.0f);
  Midi_Play(4, 1200, 0);
  Headless_MixAudio(480);
  EXPECT_NEAR(Midi_GetPositionMs(), 1210, 20);
}

TEST_F(MidiTest, PauseHoldsTheSongAndRestartGoesOnFromTheSameTick) {
  Midi_AddListFromMemory(Song("[(0, 60, 0, 3840)]"), 5);
  Midi_Play(5, 0, 0);
  Headless_MixAudio(24000);
  const int64_t held = Midi_Inspect().tick;
  EXPECT_NEAR(held, 480, 10);
  Midi_Pause();
  EXPECT_FALSE(Midi_Inspect().playing);
  Headless_MixAudio(24000);
  EXPECT_EQ(Midi_Inspect().tick, held);
  Midi_Restart();
  Headless_MixAudio(12000);
  EXPECT_NEAR(Midi_Inspect().tick, held + 240, 10);
}

TEST_F(MidiTest, VolumeMinus127IsSilent) {
  Midi_AddListFromMemory(Song("[(0, 69, 0, 1920)]"), 6);
  Restart();
  Midi_SetMasterVolume(-127);
  Midi_Play(6, 0, 0);
  Headless_MixAudio(24000);
  // Only the fading reverb of songs before it remains.
  EXPECT_LT(Audio_Rms(Headless_AudioCapture(), 0, 24000), 1e-4);
}

// A sampled sound at half volume plays 12 dB below full (the square of the volume): MIDI
// follows the same curve under both of the platform's curves. The master volumes are those
// the sound manager gives 100 % and 50 % (halved for game data of version 210 or less).
TEST_F(MidiTest, HalfVolumeIsTwelveDecibelsBelowFullAsForASampledSound) {
  Midi_AddListFromMemory(Song("[(0, 69, 0, 1920)]", "[(0, 73)]"), 7);
  auto level = [&](int volume) {
    Restart();
    Midi_SetMasterVolume(volume);
    Midi_Play(7, 0, 0);
    Headless_MixAudio(24000);
    return Audio_Rms(Headless_AudioCapture(), 4800, 19200);
  };
  struct Curve {
    int curve, full, half;
  };
  for (const Curve c : {Curve{0, -12, -76}, Curve{1, -6, -38}}) {
    Snd_SetVolumeCurve(c.curve);
    EXPECT_NEAR(Audio_Db(level(c.half) / level(c.full)), -12.0, 1.0) << "curve " << c.curve;
  }
  Snd_SetVolumeCurve(0);
}

// Songs of no length, and songs FluidSynth refuses (every cut of a good one), play as silence
// and give the mix back: none may keep a rendering call restarting it. A good song still plays
// after them.
TEST_F(MidiTest, SongsOfNoLengthAndCutSongsPlaySilenceAndEveryMixEnds) {
  const std::vector<std::vector<uint8_t>> empty = PythonByteLines(R"(
for body in [b'\x00\xff\x2f\x00', b'\x00\xc0\x49\x00\xff\x2f\x00']:
    song = b'MThd' + struct.pack('>IHHH', 6, 0, 1, 96) + b'MTrk' + struct.pack('>I', len(body)) + body
    sys.stdout.write(song.hex() + '\n')
sys.stdout.write((b'MThd' + struct.pack('>IHHH', 6, 1, 0, 96)).hex() + '\n')
)");
  ASSERT_EQ(empty.size(), 3u);
  alarm(120);  // a mix that never ends fails the test instead of holding it
  int id = 100;
  for (const std::vector<uint8_t>& song : empty) {
    Midi_AddListFromMemory(song, ++id);
    Restart();
    Midi_Play(id, 0, 0);
    Headless_MixAudio(4800);
    EXPECT_LT(Audio_Rms(Headless_AudioCapture(), 0, 4800), 1e-4) << id;
    EXPECT_EQ(Midi_GetPositionMs(), 0) << id;
  }
  const std::vector<uint8_t> good = Song("[(0, 69, 0, 960)]", "[(0, 73)]");
  for (size_t cut = 0; cut < good.size(); ++cut) {
    Midi_AddListFromMemory(std::span<const uint8_t>(good.data(), cut), ++id);
    Midi_Play(id, 0, 0);
    Headless_MixAudio(1600);
  }
  Midi_AddListFromMemory(good, ++id);
  const std::vector<float> out = Render(id, 0, 24000);
  alarm(0);
  EXPECT_GT(Audio_Rms(out, 4800, 19200), 0.01);
}

// A song that comes round again hands all its events to the synthesizer once more: one that
// lasted about no time did so in every block, as did one that FluidSynth plays through far
// sooner than its tempo map says (a tempo change waits for the next block). A song loops only
// when its tempo map makes it last 16 blocks at the tempo in force and it hands over at most
// 10,000 events a second, and a whole pass that comes round sooner than that, or with more
// events than its time allows, ends the looping (the part of a pass played from a start
// position may be short); within 200 blocks a song that does not loop hands over its events
// once. A tempo of 0 makes the rest of the song take no time, as FluidSynth plays it. Our
// reader counts a pass's events as the player hands them over.
TEST_F(MidiTest, ASongLoopsOnlyWhenItLastsAFewBlocksAtItsTempoAndIsNotTooDense) {
  struct Case {
    const char* name;
    std::vector<uint8_t> song;
    float tempo;
    bool loops;
    int64_t minRestarts, maxRestarts;
    int64_t events;    // handed over in one pass, and counted by our reader; -1 not checked
    int64_t lengthMs;  // by our tempo map; -1 not checked
    int64_t startMs = 0;
  };
  // A tempo of 0 after 120 ms (11,520 ticks at 1 ms a quarter note), with notes to 200 ms of
  // the tempo before it.
  const std::vector<uint8_t> zeroAfter120Ms =
      MidiTestSong(96, R"([(0, b'\xff\x51\x03\x00\x03\xe8'), (11520, b'\xff\x51\x03\x00\x00\x00')] +
             [(960 * i, b'\x90\x3c\x40') for i in range(20)] + [(19200, b'\x80\x3c\x40')])");
  // 5,000 events at tick 0 at 1 ms a quarter note, then 500,000 us a quarter from tick 1 and
  // a note at tick 115: by the tempo map 599 ms (8,400 events a second); FluidSynth has passed
  // tick 96 when it takes the slower tempo, and comes round after 104 ms (48,000 a second).
  const std::vector<uint8_t> soonerThanItsMap =
      MidiTestSong(96, R"([(0, b'\xff\x51\x03\x00\x03\xe8')] + [(0, b'\x90\x3c\x40'),
             (0, b'\x80\x3c\x40')] * 2500 + [(1, b'\xff\x51\x03\x07\xa1\x20'),
             (116, b'\x90\x3c\x40')])");
  const Case cases[] = {
      {"1000 notes in no time", NoTimeSong(1000), 1.0f, false, 0, 0, 2002, -1},
      {"9 ms", Song("[(0, 69, 0, 9)]"), 1.0f, false, 0, 0, 3, 9},
      {"50 ms", Song("[(0, 69, 0, 48)]"), 1.0f, true, 4, 5, 3, 50},
      {"50 ms at tempo 4", Song("[(0, 69, 0, 48)]"), 4.0f, false, 0, 0, 3, 50},
      {"50 ms from 45 ms", Song("[(0, 69, 0, 48)]"), 1.0f, true, 5, 6, 3, 50, 45},
      {"100 notes in no time, then 153 ms", FastThenSlowSong(100), 1.0f, false, 1, 1, 204, 153},
      {"1000 notes in no time, then 153 ms", FastThenSlowSong(1000), 1.0f, false, 0, 0, 2004, 153},
      {"ticks beyond 32 bits", OverlongSong(), 1.0f, false, 0, 0, -1, -1},
      {"400 events in 50 ms", MidiBurstSong(199, 4800), 1.0f, true, 4, 5, 400, 50},
      {"600 events in 50 ms", MidiBurstSong(299, 4800), 1.0f, false, 0, 0, 600, 50},
      {"100,002 events in 25 ms", MidiBurstSong(50000, 2400), 1.0f, false, 0, 0, 100002, 25},
      {"a tempo of 0, then 5,000 notes", MidiZeroTempoSong(), 1.0f, false, 0, 0, 10001, 0},
      {"a tempo of 0 after 120 ms", zeroAfter120Ms, 1.0f, true, 2, 2, 23, 120},
      {"sooner than its tempo map", soonerThanItsMap, 1.0f, false, 1, 1, 5003, 599},
  };
  int id = 200;
  for (const Case& c : cases) {
    ASSERT_FALSE(c.song.empty()) << c.name;
    Midi_AddListFromMemory(c.song, ++id);
    if (c.events >= 0) {
      EXPECT_EQ(Midi_ReadSong(c.song).events, c.events) << c.name;
    }
    if (c.lengthMs >= 0) {
      EXPECT_EQ(Midi_GetLengthMs(id), c.lengthMs) << c.name;
    }
    Midi_SetMasterTempo(c.tempo);
    Midi_Play(id, c.startMs, 0);
    Headless_MixAudio(200 * 64);
    const Midi_State state = Midi_Inspect();
    EXPECT_EQ(state.looping, c.loops) << c.name;
    EXPECT_GE(state.restarts, c.minRestarts) << c.name;
    EXPECT_LE(state.restarts, c.maxRestarts) << c.name;
    if (c.events >= 0 && !c.loops) {
      EXPECT_EQ(state.events, (state.restarts + 1) * c.events) << c.name;
    }
  }
}

// What FluidSynth's player hands to the synthesizer, which our reader counts: channel
// messages (a note-on of velocity 0 too), system exclusive messages with data, and the text,
// lyric and tempo meta events; not the other meta events, an empty system exclusive message
// or the end of the track.
TEST_F(MidiTest, OurReaderCountsTheEventsThePlayerHandsOver) {
  const std::vector<uint8_t> song = MidiTestSong(96, R"([
      (0, b'\xff\x01\x03abc'), (0, b'\xff\x58\x04\x04\x02\x18\x08'),
      (0, b'\xff\x59\x02\x00\x00'), (0, b'\xff\x03\x01t'), (0, b'\xff\x21\x01\x00'),
      (0, b'\xff\x7f\x03\x00\x00\x41'), (0, b'\xff\x06\x02hi'), (0, b'\xff\x05\x00'),
      (0, b'\xf0\x05\x7e\x7f\x09\x01\xf7'), (0, b'\xf0\x00'), (0, b'\xc0\x49'),
      (0, b'\xb0\x07\x64'), (0, b'\xe0\x00\x40'), (0, b'\xd0\x40'), (0, b'\xa0\x3c\x40'),
      (0, b'\x90\x3c\x40'), (0, b'\x3e\x40'), (0, b'\xff\x51\x03\x00\x03\xe8'),
      (24, b'\x90\x3c\x00'), (48, b'\x80\x3e\x00')])");
  ASSERT_FALSE(song.empty());
  EXPECT_EQ(Midi_ReadSong(song).events, 13);
  Midi_AddListFromMemory(song, 300);
  Midi_Play(300, 0, 0);
  Headless_MixAudio(4800);
  EXPECT_EQ(Midi_Inspect().events, 13);
}

// FluidSynth's player hands over every event that falls due at once, and each costs the
// synthesizer up to some microseconds: 1,500 notes begun at one instant and ended at another
// reach it at a pace instead, five hundred at once and then 10,000 a second of sound, in their
// order (no note is left held). Of 10,000 notes begun and ended at one instant, those whose
// start and end both wait are dropped: they would sound for no time and take a voice each.
// A song stopped drops what waited; a song of a few messages at one instant waits for nothing.
TEST_F(MidiTest, ABurstOfEventsReachesTheSynthesizerAtAPaceAndInItsOrder) {
  const std::vector<uint8_t> chords = MidiTestSong(480, R"([(0, b'\xff\x51\x03\x07\xa1\x20')] +
             [(0, bytes([0x90 | c, k, 100])) for c in range(16) if c != 9 for k in range(20, 120)] +
             [(480, bytes([0x80 | c, k, 0])) for c in range(16) if c != 9 for k in range(20, 120)] +
             [(1920, b'\xb0\x07\x64')])");                              // the song lasts 2 s
  const std::vector<uint8_t> zeroLength = MidiBurstSong(5000, 144000);  // one more at 1.5 s
  ASSERT_FALSE(chords.empty() || zeroLength.empty());
  Midi_AddListFromMemory(chords, 310);
  Midi_AddListFromMemory(zeroLength, 311);
  // At most the burst and the share of `frames` of sound.
  const auto most = [](int frames) {
    return static_cast<int64_t>(kMidiBurstMessages + kMidiMessagesPerSecond * frames / 48000) + 1;
  };
  const auto handedOn = [] { return Midi_Inspect().handedOn; };

  Midi_Play(310, 0, 0);
  Headless_MixAudio(1024);
  EXPECT_GE(handedOn(), static_cast<int64_t>(kMidiBurstMessages));
  EXPECT_LE(handedOn(), most(1024));
  EXPECT_EQ(Midi_Inspect().carried, 1500 - handedOn());
  Headless_MixAudio(11 * 1024);  // a quarter of a second: every start is handed on
  EXPECT_EQ(handedOn(), 1500);
  EXPECT_EQ(Midi_Inspect().carried, 0);
  Headless_MixAudio(12 * 1024);  // the ends fall due at half a second
  EXPECT_GT(Midi_Inspect().carried, 0);
  EXPECT_LE(handedOn(), 1500 + most(1024));
  Headless_MixAudio(12 * 1024);
  EXPECT_EQ(handedOn(), 3000);
  EXPECT_TRUE(Midi_Inspect().notes.empty());

  Midi_Play(311, 0, 0);
  Headless_MixAudio(1024);
  EXPECT_EQ(Midi_Inspect().events, 10001);
  EXPECT_EQ(handedOn(), static_cast<int64_t>(kMidiBurstMessages));
  EXPECT_EQ(Midi_Inspect().carried, 0);
  Headless_MixAudio(24000);
  EXPECT_TRUE(Midi_Inspect().notes.empty());

  Midi_Play(310, 0, 0);
  Headless_MixAudio(1024);
  EXPECT_GT(Midi_Inspect().carried, 0);
  Midi_Stop();
  EXPECT_EQ(Midi_Inspect().carried, 0);

  Midi_AddListFromMemory(Song("[(c, 60 + c, 0, 960) for c in range(9)]"), 312);
  Midi_Play(312, 0, 0);
  Headless_MixAudio(1024);
  EXPECT_EQ(handedOn(), 9);
  EXPECT_EQ(Midi_Inspect().carried, 0);
}

// FluidSynth ends a voice that starts while its gain is 0, and a song starts silent (the sound
// manager raises it by its fade): the volume scales the synthesizer's output instead, so a
// note of the song's first block is heard as soon as the volume rises, as loud as when the
// song started at full volume.
TEST_F(MidiTest, ANoteBegunWhileTheSongIsSilentIsHeardWhenTheVolumeRises) {
  Midi_AddListFromMemory(MidiFluteSong(69, 0), 9);
  auto a4 = [&](int firstVolume) {
    Restart();
    Midi_SetMasterVolume(firstVolume);
    Midi_Play(9, 0, 0);
    Headless_MixAudio(800);
    Midi_SetMasterVolume(-12);
    Headless_MixAudio(24000);
    return Audio_Goertzel(Headless_AudioCapture(), 12000, 12000, 440);
  };
  const double full = a4(-12);
  EXPECT_GT(full, 0.01);
  EXPECT_NEAR(Audio_Db(a4(-127) / full), 0.0, 1.0);
}

// FluidSynth's player reads the whole file in its first block: that block is rendered off the
// mix, on the module's worker, what it hands over kept. So the song's first events are counted
// before any mix, and the mix block that starts the song reads nothing and drives no player:
// it hands on what was kept (the player's next block comes with the synthesizer's next).
TEST_F(MidiTest, ASongIsReadAndItsFirstBlockHandedOverBeforeTheMixTakesIt) {
  Midi_AddListFromMemory(Song("[(c, 60 + c, 0, 960) for c in range(9)]", "[(0, 73)]"), 20);
  Midi_Play(20, 0, 0);
  const Midi_State read = Midi_Inspect();
  EXPECT_EQ(read.events, 11);  // the tempo, the program change and the nine notes
  EXPECT_EQ(read.handedOn, 0);
  Headless_MixAudio(kSynthBlockFrames);
  const Midi_State started = Midi_Inspect();
  EXPECT_EQ(started.events, 11);
  EXPECT_EQ(started.handedOn, 10);
  Headless_MixAudio(kSynthBlockFrames);
  std::set<std::pair<int, int>> keys;  // a note may sound with several voices
  for (const Midi_Note& n : Midi_Inspect().notes) keys.insert({n.channel, n.key});
  EXPECT_EQ(keys.size(), 9u);
}

// A looping song's passes are each read by a player of their own while the pass before plays,
// so the block where it comes round reads nothing; between passes the synthesizer is reset,
// as FluidSynth's player reset its own: the second pass's A4 is the piano at full volume again,
// not the flute at the low volume the first pass ended with.
TEST_F(MidiTest, EachPassOfALoopingSongIsReadAheadAndTheSynthesizerIsResetBetweenThem) {
  // A fresh synthesizer: the first pass's A4 sounds on channels as a reset leaves them, not as
  // the songs of the tests before left them.
  Midi_Close();
  std::string error;
  ASSERT_TRUE(Midi_Open(Midi_FindSoundFont(), error)) << error;
  // Half a second: an A4 for the first quarter, then volume 20 and the flute on an E5.
  Midi_AddListFromMemory(
      MidiTestSong(480, R"([(0, b'\xff\x51\x03\x07\xa1\x20'), (0, b'\x90\x45\x64'),
             (120, b'\x80\x45\x00'), (240, b'\xb0\x07\x14'), (240, b'\xc0\x49'),
             (240, b'\x90\x4c\x64'), (360, b'\x80\x4c\x00'), (480, b'\xb0\x0a\x40')])"),
      21);
  Restart();
  Midi_Play(21, 0, 0);
  Headless_MixAudio(2 * kSynthBlockFrames);
  Midi_State s = Midi_Inspect();
  EXPECT_TRUE(s.looping);
  EXPECT_EQ(s.passesRead, 2);  // the first and, ahead, the second
  Headless_MixAudio(24000 + 4800 - 2 * kSynthBlockFrames);
  s = Midi_Inspect();
  EXPECT_EQ(s.restarts, 1);
  EXPECT_EQ(s.passesRead, 3);
  const std::vector<float> out = Headless_AudioCapture();
  const double first = Audio_Goertzel(out, 1200, 4800, 440);
  EXPECT_GT(first, 0.01);
  EXPECT_NEAR(Audio_Db(Audio_Goertzel(out, 24000 + 1200, 4800, 440) / first), 0.0, 1.0);
}

// A song holds its bytes and the passes FluidSynth's player holds parsed, together at most
// kMidiSongMemoryBytes (a song that fits with two reads its next pass ahead, as the tests before
// show). One whose bytes and one pass fit holds one pass at a time, its next read once the pass
// playing has ended, and comes round all the same (the headless mix waits for it): a half-second
// A4 with a chunk after its track that the player copies and skips, of a third of the bound. A
// bigger one is refused, named, and plays as silence: 64 tracks of 65,536 events (16 MB), whose
// one pass alone would take some 230 MB.
TEST_F(MidiTest, ASongHoldsAsManyParsedPassesAsItsMemoryAllows) {
  {
    std::vector<uint8_t> song = Song("[(0, 69, 0, 480)]", "[(0, 73)]");
    ASSERT_FALSE(song.empty());
    const auto size = static_cast<uint32_t>(kMidiSongMemoryBytes / 3 + (1 << 20));
    song.insert(song.end(), {'J', 'U', 'N', 'K', static_cast<uint8_t>(size >> 24),
                             static_cast<uint8_t>(size >> 16), static_cast<uint8_t>(size >> 8),
                             static_cast<uint8_t>(size)});
    song.resize(song.size() + size);
    Midi_AddListFromMemory(song, 31);
  }
  Midi_AddListFromMemory(WriteMidiNotesSong(64, 65536, 7), 32, "big.mid");

  Restart();
  Midi_Play(31, 0, 0);
  Headless_MixAudio(4800);
  EXPECT_EQ(Midi_Inspect().passesRead, 1);
  Headless_MixAudio(24000);  // past its end
  Midi_State s = Midi_Inspect();
  EXPECT_EQ(s.restarts, 1);
  EXPECT_EQ(s.passesRead, 2);
  EXPECT_GT(Audio_Goertzel(Headless_AudioCapture(), 24000 + 1200, 3600, 440), 0.01);

  Restart();
  Midi_Play(32, 0, 0);
  Headless_MixAudio(4800);
  s = Midi_Inspect();
  EXPECT_EQ(s.id, 0);
  EXPECT_LT(Audio_Rms(Headless_AudioCapture(), 0, 4800), 1e-4);
  EXPECT_EQ(Midi_GetLengthMs(32), 0);
  EXPECT_EQ(Midi_TakeRefusedSongs(), std::vector<std::string>{"big.mid"});
  EXPECT_TRUE(Midi_TakeRefusedSongs().empty());
}

// A song that plays once ends as FluidSynth's player ended it on its own synthesizer: the
// sustain pedal is let go where notes still sound, so an organ's note held by it ends.
TEST_F(MidiTest, ASongThatPlaysOnceLetsGoOfItsPedalsAtItsEnd) {
  // 50 ms, played at tempo 4 (too short to loop): the pedal down, an organ's C4 let go at once.
  Midi_AddListFromMemory(MidiTestSong(96, R"([(0, b'\xff\x51\x03\x07\xa1\x20'), (0, b'\xc0\x13'),
             (0, b'\xb0\x40\x7f'), (0, b'\x90\x3c\x64'), (5, b'\x80\x3c\x00'),
             (10, b'\xb0\x0a\x40')])"),
                         22);
  Restart();
  Midi_SetMasterTempo(4.0f);
  Midi_Play(22, 0, 0);
  Headless_MixAudio(96000);
  EXPECT_FALSE(Midi_Inspect().looping);
  const std::vector<float> out = Headless_AudioCapture();
  const double held = Audio_Rms(out, 240, 960);
  EXPECT_GT(held, 0.01);
  EXPECT_LT(Audio_Rms(out, 86400, 9600), held / 100);
}

// The worker holds the synthesizer while it loads instruments (FluidSynth holds its own lock
// for as long as it reads): meanwhile the game thread's calls return at once, and the SDL2
// device's mix goes on without the song, which starts at the first mix after.
TEST_F(MidiTest, NeitherTheGameNorTheMixWaitsWhileTheWorkerHoldsTheSynthesizer) {
  Midi_AddListFromMemory(Song("[(0, 69, 0, 960)]", "[(0, 73)]"), 23);
  Midi_Play(23, 0, 0);
  Headless_MixAudio(4800);
  const auto setRepeatable = [](bool repeatable) {
    std::lock_guard<std::mutex> lock(Snd_Mixer::Get().mutex);
    Snd_Mixer::Get().repeatable = repeatable;
  };
  alarm(120);  // a call that waits fails the test instead of holding it
  {
    std::lock_guard<std::mutex> worker(midi_module::Midi().synthCalls);
    setRepeatable(false);
    Midi_Stop();
    Midi_Restart();
    Midi_SetMasterTempo(1.5f);
    EXPECT_GT(Midi_GetPositionMs(), 0);
    Midi_Play(23, 0, 0);
    Headless_MixAudio(4800);
  }
  alarm(0);
  setRepeatable(true);
  EXPECT_EQ(Midi_Inspect().handedOn, 0);  // not started while the synthesizer was held
  Headless_MixAudio(4800);
  EXPECT_EQ(Midi_Inspect().handedOn, 2);
}

// Opening parses the font off the game thread and loads no instrument; the first song loads
// the piano and the drums (every channel's after a reset) with its own, each later song only
// what is new to it.
TEST(MidiLoadTest, InstrumentsAreLoadedWhenASongIsToPlayNotBefore) {
  Midi_Close();
  std::string error;
  ASSERT_TRUE(Midi_Open(Midi_FindSoundFont(), error)) << error;
  Midi_AddListFromMemory(Song("[(0, 69, 0, 960)]", "[(0, 73)]"), 1);
  Midi_AddListFromMemory(Song("[(0, 69, 0, 960)]", "[(0, 48)]"), 2);
  ASSERT_TRUE(Midi_Load());
  EXPECT_EQ(Midi_Inspect().instruments, 0);
  Headless_Start({});
  Midi_Play(1, 0, 0);
  EXPECT_EQ(Midi_Inspect().instruments, 3);
  Midi_Play(2, 0, 0);
  EXPECT_EQ(Midi_Inspect().instruments, 4);
  Midi_Close();
}

// Opening starts the font's loading off the game thread; the first song takes it into use
// and sounds from its first block, sample for sample as when it was taken ahead.
TEST(MidiLoadTest, TheFirstSongLoadsTheFontAndSoundsAsIfLoadedAhead) {
  const std::vector<uint8_t> song = Song("[(0, 69, 0, 1920)]", "[(0, 73)]");
  auto firstBlocks = [&](bool loadAhead) {
    Midi_Close();
    std::string error;
    EXPECT_TRUE(Midi_Open(Midi_FindSoundFont(), error)) << error;
    Midi_AddListFromMemory(song, 1);
    EXPECT_FALSE(Midi_Inspect().loaded);
    if (loadAhead) {
      EXPECT_TRUE(Midi_Load());
    }
    Headless_Config config;
    config.captureAudio = true;
    Headless_Start(config);
    Midi_Play(1, 0, 0);
    EXPECT_TRUE(Midi_Inspect().loaded);
    Headless_MixAudio(4800);
    Midi_Close();
    return Headless_AudioCapture();
  };
  const std::vector<float> lazy = firstBlocks(false);
  EXPECT_GT(Audio_Goertzel(lazy, 0, 800, 440), 0.002);
  EXPECT_TRUE(lazy == firstBlocks(true));
}

TEST(MidiOpenTest, ASoundFontThatCannotBeLoadedLeavesTheModuleClosed) {
  std::string error;
  EXPECT_FALSE(Midi_Open("/nonexistent/font.sf2", error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(Midi_IsOpen());
  // Calls on a closed module do nothing.
  Midi_AddListFromMemory(std::vector<uint8_t>{'M', 'T', 'h', 'd'}, 1);
  Midi_Play(1, 0, 0);
  EXPECT_EQ(Midi_GetPositionMs(), 0);
  EXPECT_EQ(Midi_Inspect().id, 0);
}

}  // namespace
