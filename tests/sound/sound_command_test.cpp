// The sound command (140) run by the interpreter over the real sound manager.
#include "sound_fixture.h"

#include "interpreter/interpreter.h"

namespace {

constexpr int32_t Option(int32_t operation, int32_t kind, int32_t row, int32_t source) {
  return operation | kind << 4 | row << 8 | source << 24;
}

class SoundCommandTest : public SoundTest {
 protected:
  SoundCommandTest() {
    Tone("a.ogg", 440, 2.0);
    Tone("se.wav", 880, 0.3);
    Row(0, 0, "a.ogg");
    Row(2, 0, "se.wav");
    G().GameVariables.Reset(20, std::vector<int32_t>{100});
    context_.Reset(false);
  }
  void Run(std::vector<int32_t> args, std::vector<std::string> strings = {}) {
    Game_EventCommand command;
    command.args = {140};
    command.args.insert(command.args.end(), args.begin(), args.end());
    command.strings = std::move(strings);
    Game_EventCommand end;
    end.args = {-1};
    context_.RunOwnCopy({command, end});
    G().GameScreen.commandsThisFrame = 0;
    context_.Update();
  }
  Game_Interpreter context_;
};

TEST_F(SoundCommandTest, RowsFromTheOptionWordOrAVariable) {
  Run({Option(0, 0, 0, 0), 0});
  EXPECT_EQ(G().GameSystem.currentBgmRow, 0);
  Run({Option(0, 0, 65535, 0), 0});
  EXPECT_EQ(G().GameSystem.currentBgmRow, -1);
  // A variable holding -1: play stops, unload does nothing, preload loads nothing.
  G().GameVariables.SetNumber(2000001, -1);
  Run({Option(1, 2, 0, 1), 0, 2000001});
  Run({Option(2, 2, 0, 1), 0, 2000001});
  EXPECT_EQ(manager().RowHandle(2, 0), 0);
  G().GameVariables.SetNumber(2000001, 0);
  Run({Option(1, 2, 0, 1), 0, 2000001});  // preload
  EXPECT_NE(manager().RowHandle(2, 0), 0);
  Run({Option(2, 2, 0, 1), 0, 2000001});  // unload
  EXPECT_EQ(manager().RowHandle(2, 0), 0);
  // -2 plays and loads nothing.
  G().GameVariables.SetNumber(2000001, -2);
  Run({Option(0, 0, 0, 1), 0, 2000001});
  EXPECT_EQ(G().GameSystem.currentBgmRow, -1);
}

TEST_F(SoundCommandTest, FileNamesVolumesSpeedsTagsAndInitialize) {
  // Volume and speed 0 are 100; a start position of 500 ms.
  Run({Option(0, 0, 0, 2), 0, 0, 500, 0, 0, 0}, {"a.ogg"});
  const int32_t row = kRows;
  EXPECT_EQ(G().GameSystem.currentBgmRow, row);
  EXPECT_EQ(G().SystemDatabase.GetNumber(1, row, 1), 100);
  EXPECT_EQ(G().SystemDatabase.GetNumber(1, row, 2), 100);
  EXPECT_NEAR(Snd_GetPositionMs(manager().currentBgmHandle), 500, 20);
  // The same name again reuses the loaded sound: the playing BGM, changed in place.
  const int32_t h = manager().currentBgmHandle;
  Run({Option(0, 0, 0, 2), 10, 0, 0, 50, 0, 0}, {"a.ogg"});
  EXPECT_EQ(manager().currentBgmHandle, h);
  EXPECT_EQ(manager().bgmTarget, 50);
  // An SE with its tag in args[7].
  Run({Option(0, 2, 0, 0), 0, 0, 0, 0, 0, 4});
  ASSERT_EQ(manager().seQueue.size(), 1u);
  EXPECT_EQ(manager().seQueue[0].tag, 4);
  // "INITIALIZE": music stopped and the manager emptied; nothing else happens.
  Frame();
  Run({Option(0, 0, 0, 2), 0, 0, 0, 0, 0, 0}, {"INITIALIZE"});
  EXPECT_EQ(G().GameSystem.currentBgmRow, -1);
  EXPECT_TRUE(manager().seQueue.empty());
  EXPECT_EQ(Snd_SoundCount(), 0);
}

TEST_F(SoundCommandTest, ReleaseKeepsWhatPlays) {
  Run({Option(0, 0, 0, 0), 0});
  Run({Option(1, 2, 0, 0), 0});
  Run({Option(3, 0, 0, 0), 0});
  EXPECT_EQ(manager().RowHandle(2, 0), 0);
  EXPECT_EQ(Snd_IsPlaying(manager().currentBgmHandle), 1);
}

}  // namespace
