// The per-frame update: the worked fade numbers (platform volumes and MIDI master volumes as
// recorded calls), frame counting at 30 and 60 fps, SE delays, and the fade as heard.
#include "sound_fixture.h"

#include <cmath>

#include "sound/sound_lifecycle.h"

namespace {

class SoundUpdateTest : public SoundTest {
 protected:
  // Rows 0/0 and 0/1 are three-second BGM tones, and row 2/0 is a short effect. Rows 0/2 and 0/3
  // use the same MIDI file, with row 3 given 50, which makes its fade end at -76 instead of -12.
  SoundUpdateTest() {
    Tone("a.wav", 440, 3.0);
    Tone("b.wav", 660, 3.0);
    Tone("se.wav", 880, 0.2);
    Row(0, 0, "a.wav");
    Row(0, 1, "b.wav");
    Row(2, 0, "se.wav");
    Make("song.mid", "(printf MThd > {})");
    Row(0, 2, "song.mid");
    Row(0, 3, "song.mid", 50);
    G().MidiAvailable = 1;
  }
  void Version(int v) { G().BasicData.settingWords[Game_BasicData::kWordVersion] = v; }
  // The values of every call `name` since the recording began, as numbers.
  static std::vector<int64_t> Values(const RecordingSoundPlatform& p, const std::string& name,
                                     size_t field = 0) {
    std::vector<int64_t> out;
    for (const std::string& c : p.Only({name})) {
      std::istringstream in(c.substr(name.size()));
      int64_t v = 0;
      // Reads the numbers up to index `field` and keeps the last one: for "MidiPlay 3 0 0", field
      // 0 gives 3 and field 1 gives 0.
      for (size_t i = 0; i <= field; ++i) in >> v;
      out.push_back(v);
    }
    return out;
  }
};

TEST_F(SoundUpdateTest, MidiFadeInFollowsTheWorkedNumbers) {
  const struct {
    int version;
    int row;
    int first, last;
  } cases[] = {{211, 2, -125, -12}, {211, 3, -125, -76}, {210, 2, -69, -6}};
  for (const auto& c : cases) {
    // Tags each case as version * 10 + row, so 2112 is version 211, row 2.
    SCOPED_TRACE(c.version * 10 + c.row);
    RecordingSoundPlatform platform;
    Version(c.version);
    // Stops any BGM and lets two frames pass, so the MIDI request starts without a fade in
    // progress.
    manager().Play(0, -1, 0, 0, -1);
    Frame(2);
    // Clears the calls made while stopping, so the volumes counted are those of the new request
    // only.
    platform.calls.clear();
    manager().Play(0, c.row, 10, 0, -1);
    EXPECT_EQ(platform.Only({"MidiPlay"}),
              (std::vector<std::string>{"MidiPlay " + std::to_string(c.row + 1) + " 0 0"}));
    Frame(12);  // counters 11 down to 0
    const std::vector<int64_t> volumes = Values(platform, "MidiSetVolume");
    ASSERT_EQ(volumes.size(), 13u);  // -127 at the request, then one per update
    EXPECT_EQ(volumes[0], -127);
    EXPECT_EQ(volumes[1], c.first);
    EXPECT_EQ(volumes.back(), c.last);
    EXPECT_EQ(manager().bgmFadeCounter, -1);
  }
}

TEST_F(SoundUpdateTest, AThirtyFrameFadeEndsAtUpdateSeventeenAtThirtyFpsAndThirtyTwoAtSixty) {
  for (int multiplier : {2, 1}) {
    G().FrameMultiplier = multiplier;
    manager().Play(0, 0, 0, 0, -1);
    Frame(2);
    manager().Play(0, 1, 30, 0, -1);
    std::vector<int32_t> counters;
    int updates = 0;
    // The cap of 100 ends the loop even if the counter never reaches -1.
    while (manager().bgmFadeCounter != -1 && updates < 100) {
      counters.push_back(manager().bgmFadeCounter);
      Frame();
      ++updates;
    }
    // A fade of 30 starts the counter at 31, and each update takes away the multiplier. With 2 the
    // counter reads 31, 29, …, 1, then 0 and -1 (17 updates). With 1 it reads 31 down to 0 (32
    // updates).
    EXPECT_EQ(updates, multiplier == 2 ? 17 : 32);
    EXPECT_EQ(counters.front(), 31);
    EXPECT_EQ(counters[1], 31 - multiplier);
    EXPECT_EQ(counters.back(), 0);
    // Stops the BGM so the next multiplier starts from silence.
    manager().Play(0, -1, 0, 0, -1);
    Frame(2);
  }
}

TEST_F(SoundUpdateTest, AZeroFrameSwitchTakesTwoUpdates) {
  manager().Play(0, 0, 0, 0, -1);
  Frame(2);
  const int32_t old = manager().currentBgmHandle;
  manager().Play(0, 1, 0, 0, -1);
  const int32_t fresh = manager().currentBgmHandle;
  // The first update only sets the levels: the old BGM still at 250 and the new one at 0. The
  // second update releases the old one and brings the new one to 250.
  manager().Update();
  EXPECT_EQ(Snd_Inspect(old).volume, 250);
  EXPECT_EQ(Snd_Inspect(fresh).volume, 0);
  manager().Update();
  EXPECT_EQ(Snd_IsPlaying(old), -1);  // silenced and released
  EXPECT_EQ(Snd_Inspect(fresh).volume, 250);
}

TEST_F(SoundUpdateTest, AFullVolumeRowIsEquallyLoudBeforeAndFromVersion211) {
  double amplitude[2] = {};
  for (int i : {0, 1}) {
    const int version = i == 0 ? 210 : 211;
    Version(version);
    StartUpSound(version, 1);
    manager().Play(0, 0, 0, 0, -1);
    Frame(3);
    EXPECT_EQ(Snd_Inspect(manager().currentBgmHandle).volume, i == 0 ? 100 : 250);
    const std::vector<float> out = Headless_AudioCapture();
    // out.size() / 2 is the capture's length in stereo frames, so this measures its last 800
    // frames.
    amplitude[i] = Audio_Goertzel(out, out.size() / 2 - 800, 800, 440);
    manager().Play(0, -1, 0, 0, -1);
    Frame(2);
  }
  EXPECT_NEAR(Audio_Db(amplitude[0] / amplitude[1]), 0.0, 1.0);
  // Leaves sound started with 250 instead of the loop's last version.
  StartUpSound(250, 1);
}

TEST_F(SoundUpdateTest, AThirtyFrameFadeInIsHeardFrameByFrameThroughTheCurve) {
  Tone("f.wav", 400, 1.0);  // six whole periods in 720 frames
  Row(0, 4, "f.wav");
  manager().Play(0, 4, 30, 0, -1);
  const size_t start = Headless_AudioCapture().size() / 2;
  Frame(32);
  const std::vector<float> out = Headless_AudioCapture();
  // Past the 1 ms ramp from the previous frame's volume.
  auto heard = [&](int k) { return Audio_Goertzel(out, start + k * 800 + 80, 720, 400); };
  // Divides by the gain of volume 250, (250/255)² ≈ 0.961, to get the tone's level at full volume.
  const double full = heard(31) / ((250 / 255.0) * (250 / 255.0));
  for (int k = 0; k < 32; ++k) {
    // Update k ran with c = 31 - k: the coming volume of 100 % at scale 2.5.
    const int c = 31 - k;
    // For k = 15, c = 16: trunc(15 / 31 * 100) = 48, and 48 * 2.5 = 120, so the gain is (120/255)²
    // ≈ 0.221. k = 0 gives volume 0 and k = 31 gives 250.
    const int volume = static_cast<int>(std::trunc(std::trunc((31.0 - c) / 31 * 100) * 2.5));
    const double gain = (volume / 255.0) * (volume / 255.0);
    EXPECT_NEAR(heard(k), full * gain, 0.005) << "frame " << k;
  }
  EXPECT_NEAR(full, 1.0, 0.05);  // sox's sine at full scale
}

TEST_F(SoundUpdateTest, AnEffectWithDelayDStartsDFramesLater) {
  for (int delay : {0, 1, 5}) {
    RecordingSoundPlatform platform;
    manager().Play(2, 0, delay, 0, 0);
    int started = -1;
    for (int frame = 0; frame < 10 && started < 0; ++frame) {
      // A new Play call during a frame marks the frame index at which the effect started.
      const size_t before = platform.Only({"Play"}).size();
      Frame();
      if (platform.Only({"Play"}).size() > before) started = frame;
    }
    EXPECT_EQ(started, delay);
    // Lets the effect end before the next delay is tried.
    Frame(20);
  }
}

TEST_F(SoundUpdateTest, DueEffectsBehindAStopEntryStillStart) {
  manager().Play(2, 0, 2, 0, 6);   // tag 6, in two frames
  manager().Play(2, -1, 2, 0, 6);  // stops tag 6 in two frames
  manager().Play(2, 0, 2, 0, 9);   // tag 9, due with them
  Frame(3);
  // Tag 6 starts and is stopped in the same due frame. The stop entry must not keep tag 9, queued
  // behind it, from starting.
  ASSERT_EQ(manager().seQueue.size(), 1u);
  EXPECT_EQ(manager().seQueue[0].tag, 9);
  EXPECT_EQ(Snd_IsPlaying(manager().seQueue[0].handle), 1);
}

}  // namespace
