// What the demo game plays, in-process on the headless device with the mix
// captured: the map's Ogg song and the lake, the choice window's cursor and
// decide sounds at the passes where the scripted keys come, the gardener's
// first answer switching to the same song through the MIDI player, the song
// as loud through the MIDI player as as Ogg, and the first note of a MIDI song
// rising with its cross-fade.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <vector>

#include "demo/demo_game.h"
#include "demo/demo_sound.h"
#include "demo_keys.h"
#include "game_globals.h"
#include "harness/running_game.h"
#include "platform/headless.h"
#include "platform/midi.h"
#include "platform/snd.h"
#include "support/audio_support.h"
#include "support/midi_songs.h"

namespace demo_sound_test {

namespace {

namespace fs = std::filesystem;
using demo_keys::kDown;
using demo_keys::kEnter;
using demo_keys::kToTheGardener;
using demo_keys::ScriptKeys;
constexpr size_t kFramesPerPass = 800;  // 48,000 Hz at 60 passes a second

class DemoSoundTest : public ::testing::Test {
 protected:
  // Walks to the gardener and talks; `answer` keys follow once the choices are
  // open. `change` may alter the built game's data folder before the start.
  void Start(const std::map<int, int>& answer,
             const std::function<void(const fs::path&)>& change = {}) {
    std::string error;
    ASSERT_TRUE(BuildDemoGame(folder_.path(), error)) << error;
    if (change) change(fs::path(folder_.path()) / "Data");
    Headless_Config config;
    config.captureAudio = true;
    ScriptKeys(config, kToTheGardener);
    ScriptKeys(config, answer);
    ASSERT_TRUE(game_.Start(config)) << game_.error();
  }
  // Runs to `pass` and gives the capture's length in stereo frames there.
  size_t RunTo(int pass) {
    game_.RunTo(pass);
    return Headless_AudioCapture().size() / 2;
  }
  // The amplitude at `hz` over the frames [from, to) of the capture.
  static double At(double hz, size_t from, size_t to) {
    return Audio_Goertzel(Headless_AudioCapture(), from, to - from, hz);
  }
  // The largest amplitude at `hz` in any 0.2 s of [from, to): a synthesizer's note is found
  // wherever it falls and whatever its vibrato, which a single long window would smear.
  static double Peak(const std::vector<float>& out, double hz, size_t from, size_t to) {
    constexpr size_t kWindow = 9600, kStep = 2400;
    double best = 0;
    for (size_t f = from; f + kWindow <= to; f += kStep) {
      best = std::max(best, Audio_Goertzel(out, f, kWindow, hz));
    }
    return best;
  }

  Harness_TempFolder folder_{"demo_sound"};
  Harness_RunningGame game_{folder_.path()};
};

TEST_F(DemoSoundTest, TheSongAndTheLakePlayAndTheChoiceSoundsComeWithTheirKeys) {
  Start({{400, kDown}, {420, kEnter}});
  const size_t songFrom = RunTo(30);
  const size_t songTo = RunTo(270);  // four seconds: half the song
  const std::vector<float> out = Headless_AudioCapture();
  EXPECT_GT(Audio_Rms(out, songFrom, songTo - songFrom), 0.02);
  // The song's notes stand out; a key it never plays does not.
  const double g4 = At(DemoNoteHz(67), songFrom, songTo);
  const double c5 = At(DemoNoteHz(72), songFrom, songTo);
  const double fSharp4 = At(DemoNoteHz(66), songFrom, songTo);
  EXPECT_GT(g4, 5 * fSharp4);
  EXPECT_GT(c5, 5 * fSharp4);
  EXPECT_EQ(G().GameSystem.currentBgmRow, kDemoThemeOggRow);
  EXPECT_EQ(G().GameSystem.currentBgsRow, kDemoLakeRow);

  // The cursor's sound follows Down, not before; the decide sound follows
  // Enter.
  const size_t quiet = RunTo(395);
  const size_t down = RunTo(399);
  const size_t afterDown = RunTo(406);
  const size_t enter = RunTo(419);
  const size_t afterEnter = RunTo(428);
  ASSERT_GT(quiet, kFramesPerPass * 300);
  EXPECT_GT(At(kDemoCursorHz, down, afterDown), 0.02);
  EXPECT_GT(At(kDemoCursorHz, down, afterDown), 10 * At(kDemoCursorHz, quiet, down));
  EXPECT_GT(At(kDemoDecideHz, enter, afterEnter), 0.02);
  EXPECT_GT(At(kDemoDecideHz, enter, afterEnter), 10 * At(kDemoDecideHz, down, enter));
}

TEST_F(DemoSoundTest, TheFirstAnswerPlaysTheSongThroughTheMidiPlayer) {
  if (Midi_FindSoundFont().empty()) GTEST_SKIP() << "no General MIDI sound font installed";
  Start({{400, kEnter}});
  RunTo(480);
  Game_Globals& g = G();
  EXPECT_EQ(g.GameSystem.currentBgmRow, kDemoThemeMidiRow);
  EXPECT_TRUE(g.SoundManager.bgmIsMidi);
  EXPECT_EQ(g.SoundManager.fadingBgmHandle,
            0);  // the Ogg song has faded out and gone
  const size_t from = RunTo(490);
  const size_t to = RunTo(970);  // eight seconds: the whole melody, whatever bar it starts on
  // The flute's melody: G4 and its one C5 above a key the song never plays.
  const std::vector<float> out = Headless_AudioCapture();
  const double g4 = Peak(out, DemoNoteHz(67), from, to);
  const double c5 = Peak(out, DemoNoteHz(72), from, to);
  const double fSharp4 = Peak(out, DemoNoteHz(66), from, to);
  EXPECT_GT(Audio_Rms(out, from, to - from), 0.02);
  EXPECT_GT(g4, 3 * fSharp4);
  EXPECT_GT(c5, 3 * fSharp4);
}

// Both forms of the song at full volume, each over one whole loop (eight seconds) from its
// request, the lake stopped: General MIDI voices are not made as loud as a finished
// recording, and the player levels them so that neither form stands out.
TEST_F(DemoSoundTest, TheSongAtFullVolumeIsAsLoudThroughTheMidiPlayerAsAsOgg) {
  if (Midi_FindSoundFont().empty()) GTEST_SKIP() << "no General MIDI sound font installed";
  Start({});
  RunTo(10);
  Game_Globals& g = G();
  g.SoundManager.Play(1, -1, 0, 0, -1);
  g.SoundManager.Play(0, -1, 0, 0, -1);
  ASSERT_TRUE(g.SystemDatabase.SetNumber(1, kDemoThemeOggRow, 1, 100));
  ASSERT_TRUE(g.SystemDatabase.SetNumber(1, kDemoThemeMidiRow, 1, 100));
  RunTo(20);
  auto loopLevel = [&](int32_t row) {
    g.SoundManager.Play(0, row, 0, 0, -1);
    const int pass = Headless_Pass();
    const size_t from = RunTo(pass + 2);
    const size_t to = RunTo(pass + 2 + 480);
    return Audio_Rms(Headless_AudioCapture(), from, to - from);
  };
  const double ogg = loopLevel(kDemoThemeOggRow);
  const double midi = loopLevel(kDemoThemeMidiRow);
  EXPECT_GT(ogg, 0.02);
  EXPECT_NEAR(Audio_Db(midi / ogg), 0.0, 3.0) << "Ogg " << ogg << ", MIDI " << midi;
}

// The demo's MIDI song swapped for a flute's F#4 (a key the demo's song never plays) held
// from tick 0 for 5 s: the gardener's first answer cross-fades it in over 60 frames, and the
// note is heard from the fade's first updates and rises with it. (FluidSynth ended the note
// as it began, in the song's silent first frame: the capture was the same as with an empty
// song until the song looped.)
TEST_F(DemoSoundTest, TheFirstNoteOfTheMidiSongRisesWithItsCrossFade) {
  if (Midi_FindSoundFont().empty()) GTEST_SKIP() << "no General MIDI sound font installed";
  Start({{400, kEnter}}, [](const fs::path& data) {
    const std::vector<uint8_t> song = MidiFluteSong(66, 0);
    std::ofstream((data / kDemoThemeMidi).string(), std::ios::binary)
        .write(reinterpret_cast<const char*>(song.data()),
               static_cast<std::streamsize>(song.size()));
  });
  ASSERT_TRUE(game_.RunUntil(480, [] { return G().SoundManager.bgmIsMidi; }));
  const size_t start = RunTo(Headless_Pass());  // the song's first frame is mixed from here
  RunTo(Headless_Pass() + 90);
  const std::vector<float> out = Headless_AudioCapture();
  // F#4 over ten passes from `pass` after the request.
  auto fSharp4 = [&](int pass) {
    return Audio_Goertzel(out, start + static_cast<size_t>(pass) * kFramesPerPass,
                          10 * kFramesPerPass, DemoNoteHz(66));
  };
  const double before =
      Audio_Goertzel(out, start - 30 * kFramesPerPass, 30 * kFramesPerPass, DemoNoteHz(66));
  EXPECT_GT(fSharp4(15), 3 * before);
  EXPECT_GT(fSharp4(35), 2 * fSharp4(15));
  EXPECT_GT(fSharp4(55), 1.5 * fSharp4(35));
  EXPECT_GT(fSharp4(70), 20 * before);
}

// The map's song and the lake at the volumes of their rows, each alone over one whole loop
// from its request: the lapping stays under the song and is still heard, about 6 dB down.
TEST_F(DemoSoundTest, TheLakeLapsAboutSixDecibelsUnderTheSong) {
  Start({});
  RunTo(10);
  Game_SoundManager& sound = G().SoundManager;
  sound.Play(1, -1, 0, 0, -1);
  sound.Play(0, -1, 0, 0, -1);
  RunTo(20);
  auto loopLevel = [&](int kind, int32_t row, int loopPasses) {
    sound.Play(kind, row, 0, 0, -1);
    const int pass = Headless_Pass();
    const size_t from = RunTo(pass + 2);
    const size_t to = RunTo(pass + 2 + loopPasses);
    sound.Play(kind, -1, 0, 0, -1);
    RunTo(pass + 4 + loopPasses);
    return Audio_Rms(Headless_AudioCapture(), from, to - from);
  };
  const double song = loopLevel(0, kDemoThemeOggRow, 480);  // eight seconds
  const double lake = loopLevel(1, kDemoLakeRow, 240);      // four seconds
  EXPECT_GT(lake, 0.005);
  EXPECT_NEAR(Audio_Db(lake / song), -6.0, 2.0) << "song " << song << ", lake " << lake;
}

// The song with 4 MiB of junk after it (sparse: the padding costs no disk). It plays as the
// song alone does, and the decoders read about the game's sound files once: looking for the
// song's end through the junk read it again and again, a time that grew with the square of
// the padding and froze the frame that started the song.
TEST_F(DemoSoundTest, ASongFollowedByJunkPlaysAndOnlyItsSoundIsRead) {
  uintmax_t soundBytes = 0;
  const int64_t readBefore = Snd_ImageBytesRead();
  Start({}, [&](const fs::path& data) {
    for (const char* file :
         {kDemoThemeOgg, kDemoLakeSound, kDemoCursorSound, kDemoDecideSound, kDemoCancelSound}) {
      soundBytes += fs::file_size(data / file);
    }
    const fs::path song = data / kDemoThemeOgg;
    fs::resize_file(song, fs::file_size(song) + (uintmax_t{4} << 20));
  });
  const size_t from = RunTo(30);
  const size_t to = RunTo(270);
  EXPECT_EQ(G().GameSystem.currentBgmRow, kDemoThemeOggRow);
  const std::vector<float> out = Headless_AudioCapture();
  EXPECT_GT(Audio_Rms(out, from, to - from), 0.02);
  EXPECT_GT(At(DemoNoteHz(67), from, to), 5 * At(DemoNoteHz(66), from, to));
  EXPECT_LT(Snd_ImageBytesRead() - readBefore, static_cast<int64_t>(4 * soundBytes));
}

}  // namespace

}  // namespace demo_sound_test
