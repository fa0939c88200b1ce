// The transfer (130), move routes given by command (201), the erase of events (173), the map
// scroll (281) and the screen shake (280), run in a game made by our writers.
#include <cmath>
#include <cstdint>

#include "data/game_basic_data.h"
#include "map/game_player.h"
#include "platform/gfx_surface.h"
#include "world_fixture.h"

namespace commands_transfer_test {

namespace {

constexpr int32_t V(int32_t n) {
  return 2000000 + n;
}

Game_EventCommand Transfer(int32_t target, int32_t x, int32_t y, int32_t map = -1,
                           int32_t option = 0) {
  return WorldCmd(130, {target, x, y, map, option});
}

class TransferTest : public WorldTest {};

struct TransferCase {
  const char* what;
  int32_t target;         // args[1] as stored
  int32_t variableValue;  // what V(1) holds (read when the target is V(1))
  int32_t map;            // args[4]
  // Expected: who moved to tile (3, 2) and on which map (-1: nobody moved).
  enum Who { kNobody, kPlayer, kEventA, kEventB } who;
  int32_t expectedMap;
};

TEST_F(TransferTest, TargetTable) {
  const TransferCase cases[] = {
      {"literal -1: the player, to the map named", -1, 0, 1, TransferCase::kPlayer, 1},
      {"literal -1 with map -1: the current map", -1, 0, -1, TransferCase::kPlayer, 0},
      {"literal -2: this event", -2, 0, 1, TransferCase::kEventA, 0},
      {"variable holding -1: this event", V(1), -1, 1, TransferCase::kEventA, 0},
      {"variable holding -2: the player on the current map", V(1), -2, 1, TransferCase::kPlayer, 0},
      {"variable holding an event ID", V(1), kEventB, 1, TransferCase::kEventB, 0},
      {"variable holding -1000: nobody", V(1), -1000, 1, TransferCase::kNobody, 0},
      {"variable holding an event that is not on the map", V(1), 55, 1, TransferCase::kNobody, 0},
  };
  Start();
  Game_Globals& g = G();
  for (const TransferCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Back to map 0 with everyone at a known place.
    Run({Transfer(-1, 2, 3, 0)});
    EventOf(kEventA).MoveTo(5, 5, 0);
    EventOf(kEventB).MoveTo(8, 4, 0);
    SetVar(1, c.variableValue);
    Run({Transfer(c.target, 3, 2, c.map)});
    EXPECT_EQ(g.GameMap.mapId, c.expectedMap);
    const bool playerMoved = c.who == TransferCase::kPlayer;
    EXPECT_EQ(g.GamePlayer.x, playerMoved ? 6 : 4);
    EXPECT_EQ(g.GamePlayer.y, playerMoved ? 4 : 6);
    if (c.expectedMap == 0) {
      EXPECT_EQ(EventOf(kEventA).x, c.who == TransferCase::kEventA ? 6 : 10);
      EXPECT_EQ(EventOf(kEventB).x, c.who == TransferCase::kEventB ? 6 : 16);
    }
  }
  EXPECT_TRUE(boxes.empty());
}

TEST_F(TransferTest, ReferenceFromAVariableIsReadTwice) {
  Start();
  // V(1) names V(2), which names event B: the target read gives V(2)'s ID, which the
  // character lookup reads once more.
  SetVar(1, V(2));
  SetVar(2, kEventB);
  Run({Transfer(V(1), 1, 1, 0, 0x1)});  // half tiles
  EXPECT_EQ(EventOf(kEventB).x, 1);
  EXPECT_EQ(EventOf(kEventB).y, 1);
}

TEST_F(TransferTest, RegisteredPositionReadsItsCellsAgain) {
  // Registered position 1: map 1, x from V(5), y 4.
  game.systemDatabase.typeData[7].rows.resize(2);
  game.systemDatabase.typeData[7].rows[1].numberCells = {1, V(5), 4};
  game.systemDatabase.types[7].dataNames.resize(2);
  Start();
  SetVar(5, 3);
  SetVar(6, 1);
  Run({Transfer(-10001, V(6), 0)});
  Game_Globals& g = G();
  EXPECT_EQ(g.GameMap.mapId, 1);
  EXPECT_EQ(g.GamePlayer.x, 6);
  EXPECT_EQ(g.GamePlayer.y, 8);
}

TEST_F(TransferTest, SecondPlayerTransferWaitsForThePendingOne) {
  Start();
  Game_Globals& g = G();
  Game_Screen& screen = g.GameScreen;
  screen.transferPending = true;  // another context asked first in this frame
  screen.transferMap = 0;
  screen.transferX = 10;
  screen.transferY = 12;
  Begin({Transfer(-1, 3, 2, 1)});
  Pass();
  // The earlier transfer was carried out; this one waited on its command.
  EXPECT_EQ(g.GameMap.mapId, 0);
  EXPECT_EQ(g.GamePlayer.x, 10);
  EXPECT_EQ(Main().pc, 0);
  Pass();
  EXPECT_EQ(g.GameMap.mapId, 1);
  EXPECT_EQ(g.GamePlayer.x, 6);
  EXPECT_EQ(g.GamePlayer.y, 4);
}

TEST_F(TransferTest, TransferToAMissingMapEndsTheGame) {
  Start();
  Run({Transfer(-1, 1, 1, 9)});
  EXPECT_EQ(G().GameScreen.runState, -1);
}

TEST_F(TransferTest, HugePositionsSaturateAndAreClampedByTheMap) {
  Start();
  SetVar(1, 2000000000);
  // Tiles doubled in 64 bits, kept within int32, then clamped into the map (20 x 15 tiles)
  // with a report: the last half tile.
  Run({Transfer(-1, V(1), V(1), 0)});
  EXPECT_EQ(G().GamePlayer.x, 2 * 20 - 1);
  EXPECT_EQ(G().GamePlayer.y, 2 * 15 - 1);
  EXPECT_EQ(boxes.size(), 1u);
}

// --- 201 -----------------------------------------------------------------------------

Game_EventCommand Route(int32_t target, std::vector<Game_MoveCommand> moves, uint8_t flags = 0) {
  Game_EventCommand command = WorldCmd(201, {target, 0});
  Game_MoveRoute route;
  route.options[5] = flags;
  route.commands = std::move(moves);
  command.moveRoutes = {route};
  return command;
}

Game_MoveCommand Move(uint8_t code, std::vector<int32_t> args = {}) {
  Game_MoveCommand move;
  move.code = code;
  move.args = std::move(args);
  return move;
}

class MovementTest : public WorldTest {
 protected:
  MovementTest() { game.gameDat.words[Game_BasicData::kWordVersion] = 230; }
};

TEST_F(MovementTest, WaitFlagHoldsTheContextUntilTheRouteEnds) {
  Start();
  Game_Event& event = EventOf(kEventA);
  // Three steps down, waited for; then a variable set.
  Begin({Route(kEventA, {Move(0), Move(0), Move(0)}, 0x04), WorldCmd(121, {V(9), 1, 0, 0xC})});
  Pass();
  EXPECT_TRUE(event.tempRouteActive);
  int passes = 0;
  while (event.tempRouteActive && passes < 300) {
    EXPECT_EQ(Var(9), 0) << "the context went on while the route ran";
    Pass();
    ++passes;
  }
  EXPECT_EQ(event.y, 2 * 5 + 3);
  Pass(2);
  EXPECT_EQ(Var(9), 1);
}

TEST_F(MovementTest, RouteArgumentsAreReadFromVersion230) {
  Start();
  // Move command 29 (move speed) with a variable argument; 28 (set variable) keeps its
  // first argument (the variable written) and reads its value twice.
  SetVar(1, 5);
  SetVar(2, V(3));
  SetVar(3, 42);
  Run({Route(kEventB, {Move(29, {V(1)}), Move(28, {V(7), V(2)})})});
  EXPECT_EQ(EventOf(kEventB).moveSpeed, 5);
  EXPECT_EQ(Var(7), 42);
}

class RouteVersionTest : public WorldTest, public ::testing::WithParamInterface<int16_t> {
 protected:
  RouteVersionTest() { game.gameDat.words[Game_BasicData::kWordVersion] = GetParam(); }
};

TEST_P(RouteVersionTest, RandomArgumentDrawsOnce) {
  Start();
  int draws = 0;
  InterpreterServices().nextRandom = [&draws] {
    ++draws;
    return 7u;
  };
  // A variable set to a random number 0..4: drawn when the command runs (230 and later; its
  // value is then read once more, as itself) or when the route runs (older data), never
  // twice.
  Run({Route(kEventB, {Move(28, {V(7), 8000004})})});
  EXPECT_EQ(draws, 1);
  EXPECT_EQ(Var(7), 7 % 5);
}

INSTANTIATE_TEST_SUITE_P(Versions, RouteVersionTest, ::testing::Values(229, 230));

TEST_F(MovementTest, PlayerRouteReadsSelfVariablesAsZero) {
  Start();
  Game_Globals& g = G();
  // The map event's own self variable 0 holds 4; a route for the player reads the relative
  // self-variable form as nothing (the player has no self variables).
  g.GameVariables.SetNumber(1000000 + 10 * kEventA, 4);
  Run({Route(-2, {Move(29, {1100000})})});
  EXPECT_EQ(g.GamePlayer.moveSpeed, 0);
  EXPECT_EQ(Main().eventId, -1);  // the run ended; its own event was given back first
  Run({Route(kEventB, {Move(29, {1100000})})});
  EXPECT_EQ(EventOf(kEventB).moveSpeed, 0);
  g.GameVariables.SetNumber(1000000 + 10 * kEventB, 6);
  Run({Route(kEventB, {Move(29, {1100000})})});
  EXPECT_EQ(EventOf(kEventB).moveSpeed, 6);
}

// --- 173 -----------------------------------------------------------------------------

class EraseFadeTest : public WorldTest, public ::testing::WithParamInterface<int> {
 protected:
  EraseFadeTest() { game.gameDat.bytes[Game_BasicData::kByteFrameRate] = GetParam(); }
};

TEST_P(EraseFadeTest, ThirtyFramesFallLinearlyThenTheEventIsErased) {
  Start();
  Game_Event& event = EventOf(kEventB);
  const int updates = GetParam() == 60 ? 30 : 15;
  Begin({WorldCmd(173, {kEventB, 30})});
  Pass();  // the events were updated before the command ran
  EXPECT_EQ(event.opacity, 255);
  for (int i = 1; i <= updates; ++i) {
    Pass();
    EXPECT_EQ(event.opacity, 255 * (updates - i) / updates) << i;
    EXPECT_FALSE(event.erased) << i;
  }
  Pass();
  EXPECT_TRUE(event.erased);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, EraseFadeTest, ::testing::Values(60, 30));

class EraseTest : public WorldTest {};

TEST_F(EraseTest, FadeZeroHidesAtOnceAndTheNextCommandWaitsAFrame) {
  Start();
  Game_Event& event = EventOf(kEventB);
  Begin({WorldCmd(173, {kEventB, 0}), WorldCmd(121, {V(1), 1, 0, 0xC}), WorldCmd(173, {55, 0}),
         WorldCmd(121, {V(2), 1, 0, 0xC})});
  Pass();
  EXPECT_EQ(event.opacity, 0);
  EXPECT_EQ(Var(1), 0);
  Pass();
  // The next command ran; the erase of an event that is not on the map cost one frame.
  EXPECT_EQ(Var(1), 1);
  EXPECT_EQ(Var(2), 0);
  Pass();
  EXPECT_EQ(Var(2), 1);
  EXPECT_TRUE(event.erased);
}

TEST_F(EraseTest, FadeArgumentIsReadTwice) {
  Start();
  int draws = 0;
  InterpreterServices().nextRandom = [&draws] { return static_cast<uint32_t>(10 + ++draws); };
  Run({WorldCmd(173, {kEventB, 8000100})});
  EXPECT_EQ(draws, 2);
  EXPECT_EQ(EventOf(kEventB).eraseDuration, 12);  // the second draw
}

TEST_F(EraseTest, NegativeIdErasesTheRunningEventAndEndsItsRun) {
  Start();
  Run({WorldCmd(173, {-1, 0}), WorldCmd(121, {V(1), 1, 0, 0xC})}, kEventA);
  EXPECT_EQ(EventOf(kEventA).eraseDuration, 0);
  EXPECT_EQ(Var(1), 0);  // the run ended at the erase
  EXPECT_FALSE(Main().commands());
}

TEST_F(EraseTest, CommonEventWithoutAnEventReportsOnceAndGoesOn) {
  Start();
  const int passes = Run({WorldCmd(173, {-1, 0}), WorldCmd(121, {V(1), 1, 0, 0xC})}, -1, 0);
  EXPECT_LT(passes, 5);
  EXPECT_EQ(Var(1), 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].line1.find("コモンイベントを一時消去"), std::string::npos);
}

// --- 281, 280 ------------------------------------------------------------------------

class ViewTest : public WorldTest {};

TEST_F(ViewTest, ScrollToThePlayerOnASmallMapTargetsZero) {
  Start();
  Game_Map& map = G().GameMap;
  // Map 0 is 20 x 15 tiles of 32 pixels: exactly the 640 x 480 screen.
  map.scrollX = 400;
  map.scrollY = 100;
  Run({WorldCmd(281, {1 | (8 << 4)})});
  Pass();
  EXPECT_EQ(map.scrollX, 0);
  EXPECT_EQ(map.scrollY, 0);
}

TEST_F(ViewTest, ScrollToThePlayerOnALoopingAxisIsNotClamped) {
  Start();
  Game_Map& map = G().GameMap;
  map.loopHorizontal = 1;
  // The player stands on tile 2: the centred view starts left of the map's edge.
  Run({WorldCmd(281, {1 | (8 << 4)})});
  Pass();
  const int32_t expected = 2 * ((G().GamePlayer.x + 1) * 32 - 640);
  const int32_t mapWidth = 4 * 20 * 32;
  EXPECT_EQ(map.scrollX, (expected + mapWidth) % mapWidth);
}

TEST_F(ViewTest, ScrollByTilesOrPixelsAndTheWaitBit) {
  Start();
  Game_Map& map = G().GameMap;
  // Scroll by 2 tiles down at speed 4 (32 quarter pixels a frame), waited for.
  Begin({WorldCmd(281, {0 | (4 << 4) | 0x100, 0, 2}), WorldCmd(121, {V(1), 1, 0, 0xC})});
  Pass();  // the map was updated before the command ran
  EXPECT_EQ(map.scrollRemainY, 4 * 2 * 32);
  EXPECT_TRUE(Main().waitScroll);
  Pass();
  EXPECT_EQ(map.scrollRemainY, 4 * 2 * 32 - 32);
  while (map.scrollRemainY > 0) Pass();
  Pass(2);
  EXPECT_EQ(Var(1), 1);
  // Pixels: 3 pixels right is 12 quarter pixels, no wait.
  Begin({WorldCmd(281, {0 | (8 << 4) | 0x200, -3, 0})});
  Pass();
  EXPECT_FALSE(Main().waitScroll);
}

TEST_F(ViewTest, LockAndUnlockTheView) {
  Start();
  Run({WorldCmd(281, {2})});
  EXPECT_EQ(G().GameSystem.cameraFollowOff, 1);
  Run({WorldCmd(281, {3})});
  EXPECT_EQ(G().GameSystem.cameraFollowOff, 0);
}

TEST_F(ViewTest, ShakeDurationsAmplitudesAndStop) {
  Start();
  Game_Map& map = G().GameMap;
  // Vertical, d = 0: one frame; amplitude 2^3, speed 2^2.
  Run({WorldCmd(280, {3 | (2 << 4), 0})});
  EXPECT_EQ(map.shakeAmplitudeY, 8);
  EXPECT_EQ(map.shakeSpeedY, 4);
  EXPECT_EQ(map.shakeDirectionY, 1);
  EXPECT_LE(map.shakeDurationY, 1);
  // Horizontal with the largest exponents shakes clean (64-bit steps) until stopped.
  Begin({WorldCmd(280, {15 | (15 << 4) | (1 << 8), 99999}), WorldCmd(180, {60}),
         WorldCmd(280, {2 << 8})});
  Pass(10);
  EXPECT_EQ(map.shakeAmplitudeX, 1 << 15);
  EXPECT_GT(map.shakeDurationX, 99000);
  while (Main().commands()) Pass();
  EXPECT_EQ(map.shakeDurationX, 0);
  EXPECT_EQ(map.shakeDurationY, 0);
}

}  // namespace

namespace {

// Option word bits 4-7: transition mode 2, two phases (the old screen dissolves into a
// cleared screen, which then dissolves into the new scene).
constexpr int32_t kTwoPhase = 0x20;
constexpr int32_t kCrossfade = 0x10;

TEST_F(TransferTest, TwoPhaseTransitionRunsBothHalvesAndEnds) {
  Start();
  Game_Screen& screen = G().GameScreen;
  screen.transitionFrames = 4;
  Begin({Transfer(-1, 3, 2, 1, kTwoPhase)});
  Pass();
  EXPECT_TRUE(screen.transitionActive);
  EXPECT_TRUE(screen.transitionStartRequest);
  int passes = 0;
  while (screen.transitionStartRequest && passes < 20) Pass(), ++passes;
  EXPECT_LT(passes, 20);
  EXPECT_TRUE(screen.transitionActive);  // the second half
  while (screen.transitionActive && passes < 40) Pass(), ++passes;
  EXPECT_FALSE(screen.transitionActive);
  EXPECT_EQ(G().GameMap.mapId, 1);
}

// The frames of a two-phase transfer: the scene (a steady green flash over the map) is
// never drawn in the first half, where the captured old screen dissolves into black; the
// second half dissolves that black into the new scene.
TEST_F(TransferTest, TwoPhaseFramesShowOnlyTheTransitionUntilTheFirstHalfEnds) {
  Start();
  Game_Globals& g = G();
  Game_System& system = g.GameSystem;
  system.flashR = system.flashB = 0;
  system.flashG = 255;
  system.flashRemaining = system.flashTotal = 30000;
  Game_Screen& screen = g.GameScreen;
  screen.transitionFrames = 4;
  const auto green = [&] {
    const uint32_t p = Gfx_GetPixel(kGfxBackScreen, g.ScreenWidth / 2, g.ScreenHeight / 2);
    EXPECT_EQ(p & 0xFF00FF, 0u);
    return static_cast<int>(p >> 8 & 0xFF);
  };
  Pass();
  const int scene = green();
  ASSERT_GE(scene, 250);
  Begin({Transfer(-1, 3, 2, 1, kTwoPhase)});
  std::vector<int> first, second;
  for (int pass = 0; pass < 30 && (first.empty() || screen.transitionActive); ++pass) {
    const bool firstHalf = screen.transitionStartRequest;
    Pass();
    (firstHalf || screen.transitionStartRequest ? first : second).push_back(green());
  }
  EXPECT_EQ(g.GameMap.mapId, 1);
  ASSERT_GE(first.size(), 2u);
  ASSERT_GE(second.size(), 2u);
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_LT(first[i], scene) << "scene drawn in the first half, frame " << i;
    if (i > 0) {
      EXPECT_LE(first[i], first[i - 1]);
    }
  }
  EXPECT_EQ(first.back(), 0);
  for (size_t i = 1; i < second.size(); ++i) EXPECT_GE(second[i], second[i - 1]);
  EXPECT_GE(second.back(), scene - 2);
  EXPECT_FALSE(screen.transitionActive);
}

// A request without a running transition would hide the scene until some later transition
// ended: it is set only when the transition starts. While a message shows neither a
// crossfade nor a two-phase transition starts.
TEST_F(TransferTest, NoTransitionWhileAMessageShows) {
  Start();
  Game_Screen& screen = G().GameScreen;
  for (int32_t mode : {kCrossfade, kTwoPhase}) {
    SCOPED_TRACE(mode);
    Begin({Transfer(-1, 3, 2, G().GameMap.mapId == 0 ? 1 : 0, mode)});
    screen.messageShowing = true;
    Pass();
    EXPECT_FALSE(screen.transitionActive);
    EXPECT_FALSE(screen.transitionStartRequest);
    screen.messageShowing = false;
    Pass(2);
  }
}

}  // namespace

}  // namespace commands_transfer_test
