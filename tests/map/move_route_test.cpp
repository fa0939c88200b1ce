// Move routes and the move commands.
#include <gtest/gtest.h>

#include <functional>

#include "map/move_commands.h"
#include "map_events_fixture.h"

namespace {

class Routes : public MapEventsTest {
 protected:
  // Fills every setting word with 8, replacing the zeros the base fixture assigns, so each route
  // test starts from the same settings.
  Routes() { G().BasicData.settingWords.assign(40, 8); }

  // Builds one move command from a code and its arguments; codes without arguments keep an empty
  // list.
  static Game_MoveCommand Cmd(uint8_t code, std::vector<int32_t> args = {}) {
    Game_MoveCommand c;
    c.code = code;
    c.args = std::move(args);
    return c;
  }
  // The flag byte goes to options[5]. The tests below use 1 to repeat the route and 2 to skip a
  // blocked step.
  static Game_MoveRoute Route(std::vector<Game_MoveCommand> commands, uint8_t flags = 0) {
    Game_MoveRoute r;
    r.options[5] = flags;
    r.commands = std::move(commands);
    return r;
  }
  // What command 201 leaves: the running route set aside unless one already is.
  static void GiveTemporaryRoute(Game_Character& c, Game_MoveRoute route) {
    // Only the first route set aside is kept. A second temporary route replaces the first one but
    // leaves the saved page route alone, which is what TemporaryRouteHandsBackTheFirstSetAside
    // checks.
    if (c.savedRoute.commands.empty()) {
      c.savedRoute = c.moveRoute;
      c.savedRouteIndex = c.routeIndex;
    }
    c.moveRoute = std::move(route);
    // Index and wait are reset so the new route starts at its first command with no leftover wait.
    c.tempRouteActive = 1;
    c.routeIndex = 0;
    c.routeWait = 0;
  }
  // A character standing at (4, 4) on the base fixture's 8 x 8 map. It is not added to the map's
  // events.
  Game_Character Walker() {
    Game_Character c(G().BasicData);
    c.id = 40;
    c.MoveTo(4, 4, 1);
    return c;
  }
};

}  // namespace

// Trace: the first run does the speed setting and the left turn, then stops at index 2 before the
// step. The second run starts the step and moves y from 4 to 5, leaving index 3 (past the end).
// While the step is still in motion, a run does nothing.
TEST_F(Routes, SettingsThenTurnThenStepThenEnd) {
  Game_Character c = Walker();
  c.moveRoute = Route({Cmd(29, {5}), Cmd(9), Cmd(0)});
  c.RunMoveRoute();
  EXPECT_EQ(c.moveSpeed, 5);
  EXPECT_EQ(c.direction, 4);
  EXPECT_EQ(c.routeIndex, 2);
  EXPECT_EQ(c.y, 4);
  c.RunMoveRoute();
  EXPECT_EQ(c.y, 5);
  EXPECT_EQ(c.routeIndex, 3);
  c.RunMoveRoute();  // still walking: nothing
  EXPECT_EQ(c.routeIndex, 3);
  Settle(c);
  EXPECT_GT(c.stopCount, 0);
  // Once the character has settled, a run clears stopCount, and with no repeat flag the index
  // stays past the end.
  c.RunMoveRoute();
  EXPECT_EQ(c.stopCount, 0);
  EXPECT_EQ(c.routeIndex, 3);
}

TEST_F(Routes, BlockedStepWaitsUnlessSkipped) {
  Game_Character c = Walker();
  // At x 0, the left step (code 1) runs into the map edge, so two runs leave the index at 0.
  c.MoveTo(0, 4, 1);
  c.moveRoute = Route({Cmd(1), Cmd(10)});
  c.RunMoveRoute();
  c.RunMoveRoute();
  EXPECT_EQ(c.routeIndex, 0);
  c.moveRoute.options[5] = 2;  // skip
  // With the skip flag, the blocked step is passed over; the next run then turns right (direction
  // 6).
  c.RunMoveRoute();
  EXPECT_EQ(c.routeIndex, 1);
  c.RunMoveRoute();
  EXPECT_EQ(c.direction, 6);
}

TEST_F(Routes, RepeatStartsAgainAndEndsTheFrame) {
  Game_Character c = Walker();
  // Code 32 sets stepAnime and code 33 clears it again, so the final 0 shows that both commands
  // ran in this one call.
  c.moveRoute = Route({Cmd(32), Cmd(33)}, 1);
  c.RunMoveRoute();
  EXPECT_EQ(c.routeIndex, 0);  // both settings, then the end: back to 0, frame over
  EXPECT_EQ(c.stepAnime, 0);
}

TEST_F(Routes, JumpCountsAtItsStartAndTheNextCommandWaits) {
  Game_Character c = Walker();
  // A jump with arguments (1, 0) lands one cell to the right, as the table in EveryCommandCode
  // shows.
  c.moveRoute = Route({Cmd(21, {1, 0}), Cmd(10)});
  c.RunMoveRoute();
  EXPECT_EQ(c.routeIndex, 1);
  EXPECT_GT(c.jumpCount, 0);
  // The turn waits for the jump to finish, so a direction set by hand survives the run.
  c.direction = 2;
  c.RunMoveRoute();
  EXPECT_EQ(c.direction, 2);
  // With routeNoWait set, the turn runs even though the jump is not over.
  G().GameSystem.routeNoWait = 1;
  c.RunMoveRoute();
  EXPECT_EQ(c.direction, 6);
}

TEST_F(Routes, WaitCountsInFrameMultiplierUnits) {
  // A wait of 30 with a frame multiplier of 2 takes 30 / 2 = 15 update-and-run pairs before the
  // right turn runs.
  G().FrameMultiplier = 2;
  Game_Character c = Walker();
  c.moveRoute = Route({Cmd(47, {30}), Cmd(10)});
  c.RunMoveRoute();
  int updates = 0;
  while (c.direction != 6 && updates < 100) {
    c.UpdateMovement();
    c.RunMoveRoute();
    ++updates;
  }
  EXPECT_EQ(updates, 15);
}

TEST_F(Routes, TemporaryRouteHandsBackTheFirstSetAside) {
  Game_EventPage p = Page("a.png", 0);
  p.moveRoute = Route({Cmd(8), Cmd(9), Cmd(10)}, 1);
  p.moveRoute.options[0] = 1;
  Game_Event& e = AddEvent(1, 2, 2, {p});
  // The page route repeats, and this first run stops at index 1.
  e.RunPageRoute();
  EXPECT_EQ(e.routeIndex, 1);
  GiveTemporaryRoute(e, Route({Cmd(11), Cmd(11)}));
  GiveTemporaryRoute(e, Route({Cmd(12)}));  // replaces the first, keeps the page route
  e.UpdateMovement();                       // runs the temporary route
  EXPECT_EQ(e.direction, 2);                // face down-left without diagonal graphics, facing 2
  // The saved page route comes back at the index where it was set aside, and the saved slot is
  // emptied.
  e.UpdateMovement();                       // the end: the page route comes back at its index
  EXPECT_EQ(e.tempRouteActive, 0);
  EXPECT_EQ(e.routeIndex, 1);
  EXPECT_EQ(e.moveRoute.commands.size(), 3u);
  EXPECT_TRUE(e.savedRoute.commands.empty());
}

TEST_F(Routes, SelfVariablesOfEventsAndTheParty) {
  Game_Event& e = AddEvent(3, 2, 2, {Page("a.png", 0)});
  // On event 3, the self-variable argument 1100002 lands at 1000000 + 30 + 2, with no error box.
  e.moveRoute = Route({Cmd(28, {1100002, 77})});
  e.RunPageRoute();
  EXPECT_EQ(G().GameVariables.GetNumber(1000000 + 30 + 2), 77);
  EXPECT_TRUE(boxes.empty());

  // On the player, each of the three self-variable arguments is refused with its own error box.
  // Speed ends at 0 instead of the 3 set below, so a refused argument still sets a value.
  player().moveRoute = Route({Cmd(29, {1100001}), Cmd(29, {9190003}), Cmd(29, {1600001})});
  player().moveSpeed = 3;
  player().RunMoveRoute();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].line1, "[動作指定]主人公あるいは仲間に対してはセルフ変数を利用できません。");
  EXPECT_EQ(boxes[1].line1, boxes[0].line1);  // the extended range is refused as well
  EXPECT_EQ(boxes[2].line1, "[動作指定]ではコモンセルフ変数を利用できません。");
  EXPECT_EQ(player().moveSpeed, 0);
}

// One row per code: its group and what it does to a character standing at cell (4, 4)
// facing down, with the arguments given.
struct CommandCase {
  // The move command code passed to move_commands::Execute.
  int code;
  // The group move_commands::GroupOf is expected to report for the code.
  move_commands::Group group;
  // Up to two arguments; missing ones are passed as 0.
  std::vector<int32_t> args;
  // Checks the character, or globals, after the command has run.
  std::function<bool(const Game_Character&)> effect;
};

TEST_F(Routes, EveryCommandCode) {
  using G_ = move_commands::Group;
  // Returns a check that the character stands on cell (x, y).
  const auto at = [](int32_t x, int32_t y) {
    return [x, y](const Game_Character& c) { return c.x == x && c.y == y; };
  };
  // Returns a check that the character faces direction d.
  const auto facing = [](int d) {
    return [d](const Game_Character& c) { return c.direction == d; };
  };
  const std::vector<CommandCase> cases = {
      {0, G_::Movement, {}, at(4, 5)},
      {1, G_::Movement, {}, at(3, 4)},
      {2, G_::Movement, {}, at(5, 4)},
      {3, G_::Movement, {}, at(4, 3)},
      {4, G_::Movement, {}, at(3, 5)},
      {5, G_::Movement, {}, at(5, 5)},
      {6, G_::Movement, {}, at(3, 3)},
      {7, G_::Movement, {}, at(5, 3)},
      {8, G_::Turn, {}, facing(2)},
      {9, G_::Turn, {}, facing(4)},
      {10, G_::Turn, {}, facing(6)},
      {11, G_::Turn, {}, facing(8)},
      {12, G_::Turn, {}, facing(1)},
      {13, G_::Turn, {}, facing(3)},
      {14, G_::Turn, {}, facing(7)},
      {15, G_::Turn, {}, facing(9)},
      {16, G_::Movement, {}, at(5, 4)},  // random number 2: right
      {17, G_::Movement, {}, at(5, 5)},  // toward the player at (8, 8)
      {18, G_::Movement, {}, at(3, 3)},  // away from it
      {19, G_::Movement, {}, at(4, 5)},  // forward, facing down
      {20, G_::Movement, {}, [](const Game_Character& c) { return c.y == 3 && c.direction == 2; }},
      {21,
       G_::Movement,
       {1, 0},
       [](const Game_Character& c) { return c.x == 5 && c.jumpCount > 0; }},
      {22, G_::Turn, {}, facing(1)},
      {23, G_::Turn, {}, facing(3)},
      {24, G_::Turn, {}, facing(1)},  // even number: turn right
      {25, G_::Turn, {}, facing(4)},  // 2: left
      {26, G_::Turn, {}, facing(3)},
      {27, G_::Turn, {}, facing(7)},
      {28,
       G_::Setting,
       {1000000 + 400 + 1, 9},
       [](const Game_Character&) {
         return G().GameVariables.GetNumber(1000000 + 400 + 1) == 9 && G().GameMap.refreshRequested;
       }},
      {29, G_::Setting, {0x10005}, [](const Game_Character& c) { return c.moveSpeed == 5; }},
      {30, G_::Setting, {7}, [](const Game_Character& c) { return c.moveFrequency == 7; }},
      {31, G_::Setting, {1}, [](const Game_Character& c) { return c.animSpeed == 1; }},
      {32, G_::Setting, {}, [](const Game_Character& c) { return c.stepAnime == 1; }},
      {33, G_::Setting, {}, [](const Game_Character& c) { return c.stepAnime == 0; }},
      {34, G_::Setting, {}, [](const Game_Character& c) { return c.walkAnime == 1; }},
      {35, G_::Setting, {}, [](const Game_Character& c) { return c.walkAnime == 0; }},
      {36, G_::Setting, {}, [](const Game_Character& c) { return c.directionFix == 1; }},
      {37, G_::Setting, {}, [](const Game_Character& c) { return c.directionFix == 0; }},
      {38, G_::Setting, {}, [](const Game_Character& c) { return c.through == 1; }},
      {39, G_::Setting, {}, [](const Game_Character& c) { return c.through == 0; }},
      {40, G_::Setting, {}, [](const Game_Character& c) { return c.alwaysOnTop == 1; }},
      {41, G_::Setting, {}, [](const Game_Character& c) { return c.alwaysOnTop == 0; }},
      {42, G_::Setting, {}, at(4, 4)},
      {43, G_::Setting, {}, at(4, 4)},
      {44, G_::Setting, {0}, [](const Game_Character& c) { return c.graphicName == "hero.png"; }},
      {45, G_::Setting, {300}, [](const Game_Character& c) { return c.opacity == 255; }},
      {46, G_::Setting, {1}, at(4, 4)},
      {47, G_::Setting, {12}, [](const Game_Character& c) { return c.routeWait == 12; }},
      {48, G_::Setting, {}, [](const Game_Character& c) { return c.stepSize == 1; }},
      {49, G_::Setting, {}, [](const Game_Character& c) { return c.stepSize == 2; }},
      {50,
       G_::Setting,
       {},
       [](const Game_Character& c) { return c.standPattern == 0 && c.pattern == 0; }},
      {51,
       G_::Setting,
       {},
       [](const Game_Character& c) { return c.standPattern == 1 && c.pattern == 1; }},
      {52,
       G_::Setting,
       {},
       [](const Game_Character& c) { return c.standPattern == 2 && c.pattern == 2; }},
      {53, G_::Movement, {-2}, at(5, 5)},
      {54, G_::Movement, {0, 0}, at(3, 3)},
      {55,
       G_::Setting,
       {1000000 + 400 + 1, 5},
       [](const Game_Character&) { return G().GameVariables.GetNumber(1000000 + 400 + 1) == 14; }},
      {56,
       G_::Setting,
       {},
       [](const Game_Character& c) { return c.standPattern == 3 && c.pattern == 3; }},
      {57,
       G_::Setting,
       {},
       [](const Game_Character& c) { return c.standPattern == 4 && c.pattern == 4; }},
      {58, G_::Setting, {6}, [](const Game_Character& c) { return c.lift == 6; }},
      {59, G_::Setting, {}, at(4, 4)},
      {200, G_::Setting, {}, at(4, 4)},
  };
  // System database type 8, row 0: the graphic that code 44 takes.
  Game_Database& db = G().SystemDatabase;
  // Code 44 with argument 0 reads the graphic from this row, so the row must exist before the loop
  // runs.
  db.dbKind = kDbKindSystem;
  db.typeData.resize(9);
  db.typeData[8].itemKinds = {2000};
  Game_DbData row;
  row.stringCells = {"hero.png"};
  db.typeData[8].rows = {row};
  // The player at (8, 8) is the target of code 17 (toward) and code 18 (away).
  PlacePlayer(8, 8);
  AddEvent(1, 7, 0, {Page("", 0, 0x08)});  // steps toward characters need map events
  Game_Character c = Walker();
  // With diagonal graphics on, the diagonal turns keep directions 1, 3, 7 and 9.
  c.diagonalGraphics = 1;
  // Every case starts from the same state: cell (4, 4), facing down, not jumping, step size 1, and
  // a single random number 2 that the random cases consume.
  for (const CommandCase& k : cases) {
    EXPECT_EQ(move_commands::GroupOf(k.code), k.group) << k.code;
    c.MoveTo(4, 4, 1);
    c.direction = 2;
    c.jumpCount = 0;
    c.stepSize = 1;
    randoms = {2};
    // Cases with fewer arguments pass 0 for the missing ones.
    move_commands::Execute(c, nullptr, k.code, k.args.size() > 0 ? k.args[0] : 0,
                           k.args.size() > 1 ? k.args[1] : 0);
    EXPECT_TRUE(k.effect(c)) << "code " << k.code;
  }
}

TEST_F(Routes, CommandEdgeCases) {
  Game_Character c = Walker();
  // A negative opacity is held at 0, just as 300 is held at 255 in the table above.
  move_commands::Execute(c, nullptr, 45, -5, 0);
  EXPECT_EQ(c.opacity, 0);
  // Patterns before data version 306 set only the standing pattern.
  dataVersion = 305;
  c.pattern = 1;
  move_commands::Execute(c, nullptr, 52, 0, 0);
  EXPECT_EQ(c.standPattern, 2);
  EXPECT_EQ(c.pattern, 1);
  // Face-random draws its number even under a fixed direction.
  c.directionFix = 1;
  randoms = {3, 0};
  move_commands::Execute(c, nullptr, 25, 0, 0);
  // Only the first of the two scripted numbers is used, and the fixed direction keeps facing 2.
  EXPECT_EQ(randoms.size(), 1u);
  EXPECT_EQ(c.direction, 2);
  // Forward facing 0 takes no step.
  c.directionFix = 0;
  c.direction = 0;
  // With no direction there is no neighbour cell, so x and y stay at 4.
  move_commands::Execute(c, nullptr, 19, 0, 0);
  EXPECT_EQ(c.x, 4);
  EXPECT_EQ(c.y, 4);
}
