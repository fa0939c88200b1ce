// The common events are compiled by the reset pass at start-up and again when a reset or a
// load finishes (the lists are then read afresh from the game's files).
#include "running_game_fixture.h"

namespace common_event_compile_reset_test {

namespace {

Game_EventCommand Command(std::vector<int32_t> args) {
  Game_EventCommand command;
  command.args = std::move(args);
  return command;
}

class CompileOnResetTest : public RunningGameTest {};

TEST_F(CompileOnResetTest, TheResetPassAndTheFinishAfterAResetCompileTheCommonEvents) {
  Writer_GameFolder game = Game();
  game.commonEvents.resize(2);
  // Self slot 1 = self slot 2 + self slot 3: slots every common event has.
  game.commonEvents[1].commands = {Command({121, 1600001, 1600002, 1600003, 0}), Command({-1})};
  Start(game, Keys({{3, {kKeyF12}}}));
  Game_Globals& g = G();
  g.F12_Reset = 1;
  ASSERT_EQ(g.CommonEvents.size(), 2u);
  EXPECT_EQ(g.CommonEvents[1].commands[0].Code(), 210000);
  // Set back by hand: only a compilation after the reset gives the opcode again.
  g.CommonEvents[1].commands[0].args[0] = 121;
  g.CommonEvents[1].commands[0].jumpLinks.clear();
  Pass(6);
  // F12 asked for the reset; the next frame finished it (the reset loop itself is not run here).
  EXPECT_GE(g.ResetHistory, 1);
  EXPECT_FALSE(g.GameScreen.resetPending);
  EXPECT_EQ(g.CommonEvents[1].commands[0].Code(), 210000);
}

}  // namespace

}  // namespace common_event_compile_reset_test
