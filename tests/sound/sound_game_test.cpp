// The sound in a running game made by our writers, frame by frame on the headless device:
// the maps' music and background sound across a transfer, the choice window's sounds, the
// reset, and the MIDI player at start-up.
#include <gtest/gtest.h>

#include "platform/midi.h"
#include "platform/snd.h"
#include "shell/frame_fixture.h"
#include "sound/sound_platform.h"
#include "support/audio_support.h"

namespace {

class SoundGameTest : public FrameTest {
 protected:
  // Two maps whose type has the file-name items of the music (5) and background sound (6);
  // BGM rows 0 (440 Hz) and 1 (660 Hz), SE rows 0..2 (1000, 1500 and 2000 Hz).
  static Writer_GameFolder Game() {
    Writer_GameFolder game = TwoMaps();
    Game_Database layout;
    AddDatabaseType(layout, "Maps", {2000, 1000, 1001, 1002, 1003, 2001, 2002, 2003}, 2);
    for (auto& row : layout.typeData[0].rows) {
      row.numberCells = {0, -3, 0, -1};  // items 1-4: music row 0, sound by name, no panorama
      row.stringCells = {"", "", "rain.ogg", ""};
    }
    Game_Database& db = game.systemDatabase;
    db.typeData[0] = layout.typeData[0];
    db.types[0] = layout.types[0];
    auto& bgm = db.typeData[1].rows;
    bgm.resize(2, bgm[0]);
    bgm[0].stringCells[0] = "a.ogg";
    bgm[1].stringCells[0] = "b.ogg";
    auto& se = db.typeData[3].rows;
    se.resize(3, se[0]);
    se[0].stringCells[0] = "cursor.wav";
    se[1].stringCells[0] = "decide.wav";
    se[2].stringCells[0] = "cancel.wav";
    return game;
  }
  void MakeSounds() {
    const std::string d = (folder_ / "Data").string() + "/";
    for (const auto& [name, hz] :
         std::vector<std::pair<std::string, int>>{{"a", 440}, {"b", 660}, {"rain", 300}}) {
      ASSERT_TRUE(Audio_Run("sox -n -r 48000 -c 1 -b 16 " + d + name + ".wav synth 4 sine " +
                            std::to_string(hz) + " vol 0.5"));
      ASSERT_TRUE(Audio_Run("oggenc -Q " + d + name + ".wav -o " + d + name + ".ogg"));
    }
    for (const auto& [name, hz] : std::vector<std::pair<std::string, int>>{
             {"cursor", 1000}, {"decide", 1500}, {"cancel", 2000}}) {
      ASSERT_TRUE(Audio_Run("sox -n -r 48000 -c 1 -b 16 " + d + name + ".wav synth 0.05 sine " +
                            std::to_string(hz) + " vol 0.5"));
    }
  }
  // Starts the game with its sounds; the capture keeps what is mixed.
  void StartWithSounds(std::map<int, Headless_PassInput> script = {}) {
    Headless_Config config;
    config.captureAudio = true;
    config.script = std::move(script);
    const Writer_GameFolder game = Game();
    ASSERT_TRUE(game.Write(folder_.string()));
    MakeSounds();
    Start(game, config);
  }
  // The amplitude at `hz` in the frame of pass `pass` (mixed at its start).
  static double At(int pass, double hz) {
    const std::vector<float> out = Headless_AudioCapture();
    return Audio_Goertzel(out, static_cast<size_t>(pass - 1) * 800, 800, hz);
  }
};

TEST_F(SoundGameTest, TheMapsSoundsPlayAndTheSameFileNameBackgroundSoundSurvivesATransfer) {
  StartWithSounds();
  Frame(20);
  Game_SoundManager& sound = G().SoundManager;
  ASSERT_EQ(G().GameSystem.currentBgmRow, 0);
  const int32_t rain = sound.currentBgsHandle;
  ASSERT_EQ(Snd_IsPlaying(rain), 1);
  EXPECT_GT(At(Headless_Pass(), 440), 0.3);
  EXPECT_GT(At(Headless_Pass(), 300), 0.3);
  const int64_t before = Snd_Inspect(rain).position;
  Game_Screen& screen = G().GameScreen;
  screen.transferMap = 1;
  screen.transferX = 4;
  screen.transferY = 4;
  screen.transferPending = true;
  Frame(10);
  ASSERT_EQ(G().GameMap.mapId, 1);
  EXPECT_EQ(sound.currentBgsHandle, rain);
  EXPECT_GT(Snd_Inspect(rain).position, before);  // never restarted
  EXPECT_GT(At(Headless_Pass(), 300), 0.3);
  EXPECT_EQ(Snd_PlayingCount(), 2);
}

TEST_F(SoundGameTest, TheChoiceWindowPlaysItsSoundsAlsoTwoInOneFrame) {
  std::map<int, Headless_PassInput> keys;
  keys[40].keys = {0xD0};        // down: the cursor moves
  keys[45].keys = {0x1C, 0x01};  // Enter and Escape together: decide and cancel
  StartWithSounds(keys);
  Game_Globals& g = G();
  g.GameSystem.cursorSe = 0;
  g.GameSystem.decideSe = 1;
  g.GameSystem.cancelSe = 2;
  Game_Interpreter owner;
  g.GameScreen.pendingChoices = "Yes\nNo\n";
  g.GameScreen.choiceCount = 2;
  g.GameScreen.choiceCancelIndex = 1;
  g.GameScreen.choicesWithMessage = false;
  g.GameScreen.choiceIndent = 0;
  g.GameScreen.choiceOwner = &owner;
  Frame(48);
  ASSERT_FALSE(scene().choiceWindow.open);
  EXPECT_EQ(owner.branchStates[0], 3);  // the cursor's choice, taken by the first close
  // Each sound is heard in the frame after its key (the frame's update queues it; the next
  // pass mixes it), and not before (what remains there is the music's leakage).
  EXPECT_GT(At(41, 1000), 0.2);
  EXPECT_LT(At(40, 1000), 0.05);
  EXPECT_GT(At(46, 1500), 0.2);
  EXPECT_GT(At(46, 2000), 0.2);
  EXPECT_LT(At(45, 1500), 0.05);
  EXPECT_LT(At(45, 2000), 0.05);
}

TEST_F(SoundGameTest, AResetStopsAndDeletesEverySound) {
  StartWithSounds();
  Frame(5);
  G().SoundManager.PlayDbSe(0);
  Frame();
  ASSERT_GE(Snd_PlayingCount(), 3);
  ASSERT_TRUE(ResetPass(scene(), false));
  EXPECT_EQ(Snd_SoundCount(), 0);
  EXPECT_EQ(G().SoundManager.currentBgmHandle, 0);
  Frame(3);  // the start map's music begins again
  EXPECT_EQ(G().GameSystem.currentBgmRow, 0);
}

TEST_F(SoundGameTest, AGameThatSelectsMidiOpensTheMidiPlayerOrSaysOnceThatItCannot) {
  Writer_GameFolder game = Game();
  game.gameDat.bytes[Game_BasicData::kByteMidi] = 1;
  ASSERT_TRUE(game.Write(folder_.string()));
  Midi_Close();
  ::setenv("SOUND_FONT", "/nonexistent/font.sf2", 1);
  Start(game);
  ::unsetenv("SOUND_FONT");
  EXPECT_EQ(G().MidiAvailable, 0);
  EXPECT_FALSE(Midi_IsOpen());
  int boxes = 0;
  for (const std::string& m : Headless_MessageLog()) boxes += m.find("MIDI") != std::string::npos;
  EXPECT_EQ(boxes, 1);
}

}  // namespace
