// The key-input commands: what 123 reads from each device at once and by waiting (a key held
// before the wait is not taken), what 125 injects for one input update, and the switches
// of 126 for the events and for the player.
#include <string>
#include <vector>

#include "platform/headless.h"
#include "script_fixture.h"

namespace {

constexpr int32_t kWait = 0x80;
constexpr int32_t kExtra = 0x1000;

Game_EventCommand KeyInput(int32_t target, int32_t device, int32_t kind, int32_t extra = 0,
                           int32_t arg3 = 0) {
  return Cmd(123, {target, (device << 8) | kind | extra, arg3});
}

class KeyInputTest : public ScriptFixture {
 protected:
  Game_Input& in() { return G().GameInput; }
  // Runs one command without waiting and gives back variable 1 (5 before).
  int32_t ReadNow(int32_t device, int32_t kind, int32_t arg3 = 0) {
    SetVar(1, 5);
    Start({KeyInput(V(1), device, kind, 0, arg3)});
    RunToEnd();
    return Var(1);
  }
};

TEST_F(KeyInputTest, SticksTriggersAndTheHatSwitch) {
  struct Stick {
    int32_t x, y, angle, length;
  };
  for (const Stick& s : std::vector<Stick>{{1000, 0, 0, 1000},
                                           {0, 1000, 900, 1000},
                                           {-1000, 0, 1800, 1000},
                                           {0, -1000, 2700, 1000},
                                           {707, 707, 450, 999},
                                           {0, 0, 0, 0}}) {
    SCOPED_TRACE(std::to_string(s.x) + "," + std::to_string(s.y));
    in().stickX = s.x;
    in().stickY = s.y;
    in().stickRx = s.x;
    in().stickRy = s.y;
    EXPECT_EQ(ReadNow(4, 3), s.angle);
    EXPECT_EQ(ReadNow(4, 4), s.length);
    EXPECT_EQ(ReadNow(4, 7), s.angle);
    EXPECT_EQ(ReadNow(4, 8), s.length);
  }
  in().leftTrigger = 255;
  in().rightTrigger = 128;
  EXPECT_EQ(ReadNow(4, 9), 1000);
  EXPECT_EQ(ReadNow(4, 10), 501);
  EXPECT_EQ(ReadNow(4, 12), 0);

  in().povRaw = 22500;
  for (const auto& [kind, value] :
       std::vector<std::pair<int32_t, int32_t>>{{2, 1}, {3, 0}, {4, 2}, {5, 4}, {7, 2}, {8, 4}}) {
    EXPECT_EQ(ReadNow(5, kind), value) << kind;
  }
  in().povRaw = 4500;
  EXPECT_EQ(ReadNow(5, 7), 8);
  EXPECT_EQ(ReadNow(5, 8), 6);
  in().povRaw = 1000;
  EXPECT_EQ(ReadNow(5, 2), 0);  // not one of the eight
  in().povRaw = -1;
  EXPECT_EQ(ReadNow(5, 3), 0);
}

TEST_F(KeyInputTest, ReadingAtOnceWritesWhateverItFinds) {
  EXPECT_EQ(ReadNow(0, 1), 0);  // nothing held
  in().dir4 = 6;
  EXPECT_EQ(ReadNow(0, 1), 6);
  in().mouseX = 33;
  in().wheel = -2;
  EXPECT_EQ(ReadNow(3, 1), 33);
  EXPECT_EQ(ReadNow(3, 3), -2);
  // A touch index past the points the platform has reads -1.
  EXPECT_EQ(ReadNow(6, 1, 0), -1);
  EXPECT_EQ(ReadNow(9, 1), 0);  // no such device
}

TEST_F(KeyInputTest, WaitingForGameKeysEndsOnTheFirstAcceptedOne) {
  Start({KeyInput(V(1), 0, 0, kWait | 0x10 | 0x20), Calc(V(2), 1, 0, kLits)});
  Frame();
  Frame();
  EXPECT_TRUE(ctx.waitKey);
  EXPECT_EQ(Var(2), 0);
  in().subPressed = true;  // not asked for
  Frame();
  EXPECT_TRUE(ctx.waitKey);
  in().cancelPressed = true;
  Frame();
  EXPECT_FALSE(ctx.waitKey);
  EXPECT_EQ(Var(1), 11);
  Frame();  // the commands after it run from the next frame
  EXPECT_EQ(Var(2), 1);
}

TEST_F(KeyInputTest, AKeyHeldBeforeTheWaitIsNotTaken) {
  in().keys[0x1E] = true;  // A went down in the pass the wait starts in
  Start({KeyInput(V(1), 1, 0, kWait)});
  Frame();
  EXPECT_TRUE(ctx.waitKey);
  // Still down in the next pass.
  in().prevKeys[0x1E] = true;
  Frame();
  EXPECT_TRUE(ctx.waitKey);
  in().keys[0x30] = true;  // B goes down
  Frame();
  EXPECT_FALSE(ctx.waitKey);
  EXPECT_EQ(Var(1), 100 + 0x30);
}

TEST_F(KeyInputTest, AnInjectedKeyCountsForOneInputUpdate) {
  Headless_Start({});
  SetVar(3, 128);  // Enter
  Start({Cmd(125, {1 << 28, V(3), 0})});
  RunToEnd();
  in().Update();
  EXPECT_TRUE(in().keys[0x1C]);
  EXPECT_TRUE(in().forcedEnterThisPass);
  in().Update();
  EXPECT_FALSE(in().keys[0x1C]);
  // Game keys and the mouse.
  Start({Cmd(125, {0x81, 0, 0}), Cmd(125, {(2 << 28) | 0x9, V(3), V(3)})});
  RunToEnd();
  EXPECT_TRUE(in().forcedConfirm);
  EXPECT_TRUE(in().forcedUp);
  EXPECT_FALSE(in().forcedCancel);
  EXPECT_TRUE(in().forcedMouseLeft);
  EXPECT_EQ(in().forcedMouseX, 128);
  EXPECT_EQ(in().forcedMouseY, 128);
}

TEST_F(KeyInputTest, SwitchesForTheEventsAndForThePlayer) {
  struct Mode {
    int32_t bits;
    bool record, player;
  };
  for (const Mode& m :
       std::vector<Mode>{{1, true, false}, {2, false, false}, {3, false, false}, {0, true, true}}) {
    SCOPED_TRACE(m.bits);
    Start({Cmd(126, {0x2 | 0x80 | (m.bits << 8), 0})});
    RunToEnd();
    EXPECT_EQ(in().cancelEnabled, m.record);
    EXPECT_EQ(in().playerCancelEnabled, m.player);
    EXPECT_EQ(in().upEnabled, m.record);
    EXPECT_EQ(in().playerUpEnabled, m.player);
    EXPECT_TRUE(in().confirmEnabled);  // not selected
  }
  // Devices: one key (clamped to the table), every key, the mouse and the pad.
  SetVar(3, 99);
  Start({Cmd(126, {(1 << 28) | 0x100, V(3)})});
  RunToEnd();
  EXPECT_FALSE(in().keyEnabled[0]);
  EXPECT_TRUE(in().keyEnabled[1]);
  Start({Cmd(126, {(1 << 28) | 0x100 | 3, 0})});
  RunToEnd();
  EXPECT_FALSE(in().keyEnabled[200]);
  EXPECT_FALSE(in().mouseEnabled);
  EXPECT_FALSE(in().padEnabled);
  Start({Cmd(126, {(1 << 28) | 3, 0})});
  RunToEnd();
  EXPECT_TRUE(in().keyEnabled[0]);
  EXPECT_TRUE(in().mouseEnabled);
}

}  // namespace
