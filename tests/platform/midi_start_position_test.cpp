// A song started at a position sounds as FluidSynth's own rendering of the song as that
// position should leave it: every message before the position but the notes, then the rest.
// The reference is written by our MIDI writer and rendered by FluidSynth's command line with
// the sound font, rate and gain of the module; the two are compared by their band envelopes
// (six octave bands in 50 ms windows), which the chorus's phase and the like leave alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless.h"
#include "platform/midi.h"
#include "support/audio_bands.h"
#include "support/audio_support.h"
#include "writers/midi_file_writer.h"

namespace midi_start_position_test {

using Tracks = std::vector<std::vector<Writer_MidiEvent>>;

// Events as "tick:hex tick:hex ...", each event's bytes as they follow its delta time.
std::vector<Writer_MidiEvent> Events(std::string_view text) {
  std::vector<Writer_MidiEvent> events;
  for (size_t at = text.find_first_not_of(' '); at != std::string_view::npos;
       at = text.find_first_not_of(' ', at)) {
    const size_t colon = text.find(':', at);
    const size_t end = std::min(text.find(' ', colon), text.size());
    Writer_MidiEvent& e = events.emplace_back();
    e.tick = static_cast<uint32_t>(std::stoul(std::string(text.substr(at, colon - at))));
    for (size_t i = colon + 1; i + 1 < end; i += 2) {
      e.bytes.push_back(
          static_cast<uint8_t>(std::stoul(std::string(text.substr(i, 2)), nullptr, 16)));
    }
    at = end;
  }
  return events;
}

// `count` controller changes `step` ticks apart from `tick` on the channel of `status`, their
// values from `from` to `to`.
std::vector<Writer_MidiEvent> Ramp(uint32_t tick, uint32_t step, int count, uint8_t status,
                                   uint8_t controller, int from, int to) {
  std::vector<Writer_MidiEvent> events;
  for (int i = 0; i < count; ++i) {
    const int value = from + (to - from) * i / std::max(1, count - 1);
    events.push_back({tick + step * static_cast<uint32_t>(i),
                      {status, controller, static_cast<uint8_t>(value)}});
  }
  return events;
}

std::vector<Writer_MidiEvent> operator+(std::vector<Writer_MidiEvent> a,
                                        const std::vector<Writer_MidiEvent>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The song as a start at `position` should leave it: a first track of every message before
// the position but the notes, in time order (at one tick the earlier track's first), all at
// tick 0; then each track from the position on, up to `end`.
std::vector<uint8_t> SongFromPosition(int division, Tracks tracks, uint32_t position,
                                      uint32_t end) {
  struct Before {
    uint32_t tick;
    size_t track, index;
  };
  std::vector<Before> before;
  for (size_t t = 0; t < tracks.size(); ++t) {
    std::stable_sort(tracks[t].begin(), tracks[t].end(),
                     [](const auto& a, const auto& b) { return a.tick < b.tick; });
    for (size_t i = 0; i < tracks[t].size(); ++i) {
      const Writer_MidiEvent& e = tracks[t][i];
      const int type = e.bytes[0] & 0xF0;
      if (e.tick < position && type != 0x80 && type != 0x90) before.push_back({e.tick, t, i});
    }
  }
  std::stable_sort(before.begin(), before.end(),
                   [](const Before& a, const Before& b) { return a.tick < b.tick; });
  Tracks out(1);
  for (const Before& b : before) out[0].push_back({0, tracks[b.track][b.index].bytes});
  for (const auto& track : tracks) {
    auto& rest = out.emplace_back();
    for (const Writer_MidiEvent& e : track) {
      if (e.tick >= position && e.tick < end) rest.push_back({e.tick - position, e.bytes});
    }
  }
  return WriteMidiFile(division, std::move(out), end - position);
}

// FluidSynth's own renderings of `songs` (its command line's fast render, all at once), at the
// module's rate and gain and with its dynamic sample loading; an empty one where it failed.
std::vector<std::vector<float>> FluidRender(const std::vector<std::vector<uint8_t>>& songs) {
  Audio_TempDir dir("midi_reference");
  std::string command;
  for (size_t i = 0; i < songs.size(); ++i) {
    const std::string mid = dir / (std::to_string(i) + ".mid");
    std::ofstream(mid, std::ios::binary)
        .write(reinterpret_cast<const char*>(songs[i].data()),
               static_cast<std::streamsize>(songs[i].size()));
    command +=
        "fluidsynth -q -n -i -o synth.dynamic-sample-loading=1 -r 48000 -g 1.7 -T raw "
        "-O float -E cpu -F " +
        (dir / (std::to_string(i) + ".raw")) + " '" + Midi_FindSoundFont() + "' " + mid + " & ";
  }
  Audio_Run("(" + command + "wait)");
  std::vector<std::vector<float>> out;
  for (size_t i = 0; i < songs.size(); ++i) {
    const std::vector<uint8_t> bytes = Audio_ReadFile(dir / (std::to_string(i) + ".raw"));
    std::vector<float>& samples = out.emplace_back(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    for (float& v : samples) v = std::clamp(v, -1.0f, 1.0f);  // as the mix plays it
  }
  return out;
}

struct Case {
  const char* name;
  Tracks tracks;
  int64_t startMs;
  uint32_t startTick;  // where startMs falls
  uint32_t endTick;    // of the reference, a little after the last note
};

// The song of a report, cut: format 1, 480 ticks a quarter at 333,333 us (1,440 ticks a
// second), lasting 68 s. Basses on channels 0 and 1 (one note held from tick 0 across the
// position) and on channels 4 and 5, raised by controller-7 ramps before the position; the
// notes at the position lie in two tracks. From 20 s the B2 on channel 4 at +0.667 s and the
// B3 on channel 0 at +0.833 s fell on blocks another phase apart than in the song's own play,
// and met 10 dB weaker in the 250 Hz band while both sounded.
Case ReportedSong() {
  std::vector<Writer_MidiEvent> basses = Events(
      "0:b46400 0:b46500 0:b4060c 0:e40040 0:b56400 0:b56500 0:b5060c 0:e50040 0:c421 0:c521 "
      "0:b40700 0:b50700 0:b40a40 0:b50a40 0:b45d00 0:b55d00 0:b45b00 0:b55b00 0:b45c00 "
      "0:b55c00 0:b45f00 0:b55f00");
  const int ramp[] = {0x33, 0x38, 0x3e, 0x44, 0x49, 0x4f, 0x55, 0x5a, 0x60};
  for (uint32_t i = 0; i < 9; ++i) {
    for (uint8_t status : {0xB4, 0xB5})
      basses.push_back({24000 + 120 * i, {status, 7, static_cast<uint8_t>(ramp[i])}});
  }
  basses = basses + Events(
                        "24960:842850 24960:94285f 25920:842850 25920:942f5f 26880:842f50 "
                        "26880:942d5f 27840:842d50 27840:942f5f 28800:842f50 28800:94285f "
                        "29760:842850 29760:942f5f 30720:842f50 30720:942d5f");
  return {"a reported song",
          {Events("0:ff5103051615 97920:ff010174"),
           Events("0:b06400 0:b06500 0:b0060c 0:e00040 0:b16400 0:b16500 0:b1060c 0:e10040 "
                  "0:c022 0:c122 0:b00760 0:b10760 0:b00a40 0:b10a40 0:b05d00 0:b15d00 0:b05b00 "
                  "0:b15b00 0:b05c00 0:b15c00 0:b05f00 0:b15f00 0:90345f 28800:90345f "
                  "29040:803450 29520:90375f 29760:803750 30000:903b5f 30240:803b50 30720:90395f "
                  "30960:803950"),
           basses},
          20000,
          28800,
          33000};
}

// 480 ticks a quarter at 500,000 us (960 a second), from 1 s: strings on channel 0 chosen
// under bank 0 / 1 after a piano, its bend range, fine tune and bend, volume, expression and
// pan ramps, a reverb and chorus send and the sustain pedal, all set before the position; a
// saw lead on channel 1 with an NRPN and channel pressure, its note held from before the
// position across it; drums and a chord at the position in other tracks, and notes after it.
Case SetUpSong() {
  return {"a set-up before the position",
          {Events("0:ff510307a120 0:c000 0:b00000 0:b02001 10:c030 20:b06500 20:b06400 "
                  "20:b00607 30:b06500 30:b06401 30:b00650 30:b02610 40:b0657f 40:b0647f "
                  "700:b04000") +
               Ramp(100, 40, 20, 0xB0, 7, 20, 90) + Ramp(100, 40, 20, 0xB0, 11, 127, 90) +
               Ramp(110, 40, 20, 0xB0, 10, 0, 100) +
               Events("50:b05b64 50:b05d50 900:b0407f 920:e00050 940:e00058 950:e00060") +
               Events("960:903c64 960:904064 1200:804300 1200:904364 1440:803c00 1440:804000 "
                      "1440:804300 1920:b04000"),
           Events("0:c151 0:b10730 0:b16378 0:b16208 0:b10646 200:d150 500:914564 1100:814500 "
                  "1200:914850 1600:814800"),
           Events("0:b90746 960:992464 960:992a64 1080:992a64 1200:992664 1200:992a64 "
                  "1320:992a64 1440:992464"),
           Events("0:c318 0:b30740 960:933064 960:933464 960:933764 1680:833000 1680:833400 "
                  "1680:833700")},
          1000,
          960,
          3200};
}

// 480 ticks a quarter, the tempo changed before the position (500,000 us, then 400,000 from
// tick 480, then 600,000 from 960: tick 1,440 at 1.5 s), at it (300,000) and after it
// (700,000 from tick 1,920), with an organ and a bass an octave apart whose notes meet.
Case TempoSong() {
  std::vector<Writer_MidiEvent> notes;
  for (uint32_t i = 0; i < 16; ++i) {
    const uint32_t tick = 1200 + 120 * i;
    const auto key = static_cast<uint8_t>(48 + (i * 5) % 12);
    notes.push_back({tick, {0x90, key, 100}});
    notes.push_back({tick + 110, {0x80, key, 0}});
    if (i % 3 == 0) {
      notes.push_back({tick + 60, {0x91, static_cast<uint8_t>(key - 12), 110}});
      notes.push_back({tick + 200, {0x81, static_cast<uint8_t>(key - 12), 0}});
    }
  }
  return {"tempo changes",
          {Events("0:ff510307a120 480:ff5103061a80 960:ff51030927c0 1440:ff51030493e0 "
                  "1920:ff51030aae60"),
           Events("0:c010 0:c121 100:b00746 200:b10750") + notes},
          1500,
          1440,
          3500};
}

// 480 ticks a quarter at 500,000 us, from 1 s, with system exclusive messages before the
// position: a GS reset and an XG system on in the second and third tracks at tick 0, after
// the first track's settings there (which they undo); then a part made a rhythm part (channel
// 2, whose program is then a drum kit's) and a data set for the reverb. The GS messages go to
// every device (FluidSynth takes no other device number but its own, 0).
Case SysexSong() {
  return {"system exclusive messages",
          {Events("0:ff510307a120 0:c028 0:b00732 300:c02f 300:b00750 960:903c64 960:904364 "
                  "1440:803c00 1440:804300"),
           Events("0:f00a417f421240007f0041f7 10:f00a417f42124013150117f7 20:c218 20:b20750 "
                  "40:f00a417f4212400130040bf7 960:922464 960:922664 1080:922664 1200:922664 "
                  "1320:922664 1440:822400"),
           Events("0:f00843104c00007e00f7 400:c150 400:b10730 500:b10a10 960:914864 "
                  "1440:814800")},
          1000,
          960,
          3200};
}

class MidiStartPositionTest : public ::testing::Test {
 protected:
  void TearDown() override {
    Midi_Stop();
    Midi_ClearList();
  }
};

// Each song from its position, by a synthesizer just started (its chorus goes on from song to
// song) as FluidSynth's command line starts one, against FluidSynth's rendering of the song as
// the position should leave it: the band envelopes agree within 1 dB (they are the same to a
// hundredth of one). (The player's clock started a block after the position's: the reported
// song was 11 dB weak at 0.95 s in the 250 Hz band, and the tempo and system exclusive songs
// 2 dB off in places.)
TEST_F(MidiStartPositionTest, ASongFromAPositionSoundsAsFluidSynthRendersItFromThere) {
  const std::vector<Case> cases = {ReportedSong(), SetUpSong(), TempoSong(), SysexSong()};
  std::vector<std::vector<uint8_t>> references;
  for (const Case& c : cases) {
    references.push_back(SongFromPosition(480, c.tracks, c.startTick, c.endTick));
  }
  const std::vector<std::vector<float>> rendered = FluidRender(references);
  constexpr size_t kFrames = 48000 * 2, kWindow = 2400;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    ASSERT_GE(rendered[i].size(), kFrames)
        << c.name << ": FluidSynth's command line rendered nothing";
    std::string error;
    Midi_Close();
    ASSERT_TRUE(Midi_Open(Midi_FindSoundFont(), error)) << error;
    Headless_Config config;
    config.captureAudio = true;
    Headless_Start(config);
    Midi_SetMasterVolume(0);
    Midi_SetMasterTempo(1.0f);
    Midi_AddListFromMemory(WriteMidiFile(480, c.tracks, c.endTick), 1);
    Midi_Play(1, c.startMs, 0);
    Headless_MixAudio(static_cast<int>(kFrames));
    const std::vector<float> ours = Headless_AudioCapture();
    EXPECT_GT(Audio_Rms(ours, 0, kFrames), 0.01) << c.name;
    const Audio_BandComparison compared =
        Audio_CompareBands(Audio_OctaveBandLevels(ours, kFrames, kWindow),
                           Audio_OctaveBandLevels(rendered[i], kFrames, kWindow));
    EXPECT_GT(compared.correlation, 0.999) << c.name;
    EXPECT_LT(compared.worstDb, 1.0) << c.name << ": at " << compared.worstWindow * 50 << " ms, "
                                     << kAudioBandCentres[compared.worstBand] << " Hz";
  }
}

}  // namespace midi_start_position_test
