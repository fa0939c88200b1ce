// System variables and strings through their variable IDs: the table's bounds, widths,
// clamps and defaults, the values that live outside the system state, a store bound to a
// snapshot's system state, and the strings.
#include <gtest/gtest.h>

#include <random>

#include "interpreter/game_random.h"
#include "interpreter/interpreter.h"
#include "interpreter/key_codes.h"
#include "interpreter/system_values.h"
#include "interpreter_fixture.h"
#include "platform/headless.h"
#include "platform/inp.h"
#include "platform/timer.h"
#include "platform/win.h"

namespace {

constexpr int32_t kSysVar = 9000000;
constexpr int32_t kSysStr = 9900000;

class SystemValuesTest : public InterpreterFixture {
 protected:
  SystemValuesTest() { InstallSystemValueLink(); }

  Game_Variables& vars() { return G().GameVariables; }
  Game_System& sys() { return G().GameSystem; }
  int32_t Read(int32_t n) { return vars().GetNumber(kSysVar + n); }
  void Write(int32_t n, int32_t v) { vars().SetNumber(kSysVar + n, v); }
  std::string ReadText(int32_t n) { return vars().GetString(kSysStr + n); }
  void WriteText(int32_t n, const std::string& v) { vars().SetString(kSysStr + n, nullptr, v); }
};

struct RoundTrip {
  int32_t n;
  int32_t written;
  int32_t read;  // after the write
};

TEST_F(SystemValuesTest, WritesAndReadsByNumber) {
  const RoundTrip cases[] = {
      {0, 12, 12},  // first number: face graphic
      {5, 70000, 4464},
      {5, -1, -1},  // 16 bits, sign-extended
      {6, 0x18000, -32768},
      {36, 65535, -1},  // ... likewise
      {37, 3, 3},
      {40, -2, -2},
      {41, 0x10005, 5},
      {14, 255, -1},
      {14, 256, 0},
      {14, 1, 1},  // 8 bits, sign-extended
      {15, 0, 1},
      {16, -7, 1},
      {15, 30, 30},  // at least 1
      {22, 9, 3},
      {22, -1, 0},
      {42, 4, 3},  // 0..3
      {23, -5, 0},
      {100, -1, 0},
      {101, 150, 150},
      {28, 9999999, 9999999},
      {29, 77, 77},
      {25, 4, 4},
      {61, 3, 3},
      {65, 128, 128},
      {66, 2, 2},
      {73, 1, 1},
      {87, -1, -1},
      {91, 7, 7},
      {95, 80, 80},
      {98, 120, 120},
      {122, 5, 1},
      {123, -3, 0},
      {127, 2, 1},  // 0..1
      {134, 2, 1},
      {135, -1, 0},
      {125, 0, 1},
      {125, 11, 10},
      {125, 7, 7},  // 1..10
      {129, 20000, 10000},
      {130, -1, 0},  // 0..10,000
      {131, -200000, -99999},
      {132, 123456, 99999},
      {24, 1, 0},  // read-only: the live state's save flag
      {115, 5, 319},
      {113, 5, 0},
      {143, 5, 0},  // last number reads 0
      {34, 5, -1},
      {58, 5, -1},
      {142, 5, -1},  // hold nothing
      {144, 5, -1},
      {200, 5, -1},
      {99999, 5, -1},  // past the table
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.n);
    Write(c.n, c.written);
    EXPECT_EQ(Read(c.n), c.read);
  }
  // The Game_System fields behind some of them, with their own widths.
  EXPECT_EQ(sys().messageCursorOffsetY, -32768);
  EXPECT_EQ(sys().choiceWindowFade, 1);
  EXPECT_EQ(sys().padPovEnabled, 1);
  EXPECT_EQ(sys().fontThickness, 7);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(SystemValuesTest, MinusOneWritesTheWindowDefaults) {
  G().TileSize = 32;
  G().ScreenWidth = 640;
  G().ScreenHeight = 480;
  G().ScreenScale = 2;  // a 320 x 240 game drawn doubled
  const RoundTrip cases[] = {{1, -1, 16}, {2, -1, 304}, {3, -1, 320}, {4, -1, 85}, {1, 7, 7}};
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.n);
    Write(c.n, c.written);
    EXPECT_EQ(Read(c.n), c.read);
  }
  EXPECT_EQ(Read(84), 0);  // 320 x 240
  EXPECT_EQ(Read(116), 320);
  EXPECT_EQ(Read(117), 240);
  EXPECT_EQ(Read(119), 2);
  G().ScreenScale = 1;
  EXPECT_EQ(Read(84), 1);
}

TEST_F(SystemValuesTest, ChoiceMarginsNeedVersion230) {
  const int32_t before = sys().choiceMargin;
  dataVersion = 229;
  Write(26, 40);
  Write(27, 41);
  EXPECT_EQ(Read(26), before);
  dataVersion = 230;
  Write(26, 40);
  Write(27, 41);
  EXPECT_EQ(Read(26), 40);
  EXPECT_EQ(Read(27), 41);
}

TEST_F(SystemValuesTest, FrameSkipClampsAndSetsTheStep) {
  Write(33, 5);
  EXPECT_EQ(Read(33), 2);
  EXPECT_FLOAT_EQ(sys().frameStep, 0.25f);
  EXPECT_EQ(G().FrameSkipIndex, 2);
  Write(33, 1);
  EXPECT_FLOAT_EQ(sys().frameStep, 0.5f);
  Write(33, -4);
  EXPECT_EQ(Read(33), 0);
  EXPECT_FLOAT_EQ(sys().frameStep, 1.0f);
  EXPECT_EQ(G().FrameSkipIndex, 0);
}

TEST_F(SystemValuesTest, KeyboardKeysSwapAndRefuseOutOfRange) {
  EXPECT_EQ(Read(52), 144);
  Write(52, 99);
  Write(52, 0);
  Write(52, 356);
  EXPECT_EQ(Read(52), 144);
  // The cancel key's code given to decide: the two change places.
  Write(52, 145);
  EXPECT_EQ(Read(52), 145);
  EXPECT_EQ(Read(53), 144);
  // Pad: bit 16 of decide reads 301; sub takes button 5.
  EXPECT_EQ(Read(55), 301);
  Write(57, 305);
  EXPECT_EQ(Read(57), 305);
  EXPECT_EQ(sys().padBits[2], 0x100);
  sys().padBits[1] = 0x3;  // not a single button
  EXPECT_EQ(Read(56), 0);
}

TEST_F(SystemValuesTest, TheClockModeAndOffsetAreKeptUntilAResetAndFollowerShadowsAreTheirOwn) {
  Headless_Start({});
  Write(87, 6);
  Write(75, 1);
  Write(83, 2 * 3600 + 30);
  EXPECT_EQ(Read(75), 1);
  EXPECT_EQ(Read(83), 2 * 3600 + 30);
  EXPECT_EQ(Read(87), 6);
  // The headless clock starts at 2000-01-01 00:00:00 universal time.
  EXPECT_EQ(Read(80), 2);
  EXPECT_GE(Read(82), 30);
  Write(83, -60);
  EXPECT_EQ(Read(77), 1999);
  EXPECT_EQ(Read(78), 12);
  EXPECT_EQ(Read(81), 59);
  G().GameScreen = Game_Screen();  // what a reset does
  EXPECT_EQ(Read(75), 0);
  EXPECT_EQ(Read(83), 0);
  EXPECT_EQ(Read(77), 2000);
}

TEST_F(SystemValuesTest, FollowerShadowListsGrowOnWrite) {
  // A list shortened by an odd save grows back to the follower asked for.
  sys().followerChipValues.clear();
  EXPECT_EQ(Read(90), -1);
  EXPECT_TRUE(sys().followerChipValues.empty());  // a read changes nothing
  Write(91, 3);
  EXPECT_EQ(sys().followerChipValues.size(), 5u);
  EXPECT_EQ(Read(91), 3);
}

TEST_F(SystemValuesTest, MapScrollFoldsAndClamps) {
  Game_Map& map = G().GameMap;
  G().TileSize = 32;
  map.mapData.mapInfo.width = 50;
  map.mapData.mapInfo.height = 40;
  map.loopHorizontal = 1;
  map.scrollX = 45 * 32 * 4;  // 45 tiles, in quarter pixels
  EXPECT_EQ(Read(104), 1440 - 1600);
  map.scrollX = 10 * 32 * 4;
  EXPECT_EQ(Read(104), 320);
  Write(104, -5000);
  EXPECT_EQ(map.scrollX, (1 - 320) * 4);
  map.loopHorizontal = 0;
  Write(104, 5000);
  EXPECT_EQ(map.scrollX, 30 * 32 * 4);
  Write(105, -3);
  EXPECT_EQ(map.scrollY, 0);
  Write(105, 99999);
  EXPECT_EQ(map.scrollY, (25 * 32 + 1) * 4);
  map.loopVertical = 1;
  Write(105, -99999);
  EXPECT_EQ(map.scrollY, (-240 - 1) * 4);
  Write(105, 99999);
  EXPECT_EQ(map.scrollY, (1040 + 1) * 4);
  // No map: nothing to fold by.
  map.mapData.mapInfo.width = 0;
  map.scrollX = 400;
  EXPECT_EQ(Read(104), 100);
}

TEST_F(SystemValuesTest, SeedWriteRestartsTheGameGenerator) {
  Write(110, 12345);
  EXPECT_EQ(Read(110), 12345);
  // The minimal standard generator, values above 2,000,000,000 skipped.
  std::minstd_rand0 reference(12345);
  for (int i = 0; i < 20; ++i) {
    uint32_t expected;
    do expected = static_cast<uint32_t>(reference());
    while (expected > 2000000000u);
    EXPECT_EQ(NextRandom(0), expected);
  }
  Write(110, 0);  // the tick count instead
  EXPECT_NE(Read(110), 0);
}

TEST_F(SystemValuesTest, ValuesOutsideTheSystemState) {
  G().GameScreen.commandsThisFrame = 321;
  G().GameScreen.choiceCursorShown = 2;
  G().GameScreen.messageOpenState = 1;
  G().TextInputResult = -1;
  G().TestPlayMode = 1;
  EXPECT_EQ(Read(108), 321);
  EXPECT_EQ(Read(20), 2);
  EXPECT_EQ(Read(12), 1);
  EXPECT_EQ(Read(39), -1);
  EXPECT_EQ(Read(112), 1);
  G().TestPlayMode = 0;
  Write(108, 5);  // read-only
  EXPECT_EQ(G().GameScreen.commandsThisFrame, 321);
  EXPECT_EQ(Read(13), 0);
  // Milliseconds into the current second of play time, at most 1,999; a write moves the
  // second's start.
  Write(30, Time_GetMs() - 250);
  EXPECT_GE(Read(30), 250);
  EXPECT_LT(Read(30), 300);
  Write(30, INT32_MIN);
  EXPECT_EQ(Read(30), 1999);
  sys().MainInterpreter.RunOwnCopy({Game_EventCommand()});
  EXPECT_EQ(Read(13), 1);
}

TEST_F(SystemValuesTest, StoreBoundToASnapshotReadsItsOwnState) {
  Game_System snapshot;
  snapshot.saveFlag = 1;
  snapshot.lastSaveSlot = 7;
  Game_SystemValues link(&snapshot);
  Game_Variables store;
  store.systemState = &link;
  EXPECT_EQ(store.GetNumber(kSysVar + 24), 1);
  EXPECT_EQ(store.GetNumber(kSysVar + 25), 7);
  EXPECT_EQ(Read(24), 0);
  store.SetNumber(kSysVar + 8, 30);
  store.SetString(kSysStr + 26, nullptr, "pre");
  EXPECT_EQ(snapshot.messageFontSize, 30);
  EXPECT_EQ(snapshot.systemTextA, "pre");
  EXPECT_NE(sys().messageFontSize, 30);
  EXPECT_EQ(ReadText(26), "");
}

TEST_F(SystemValuesTest, StringsByNumber) {
  struct Case {
    int32_t n;
    std::string written;
    std::string read;
  };
  G().GameScreen.lastMessageText = "shown";
  G().GameScreen.choiceTexts[0] = "first";
  G().GameScreen.choiceTexts[9] = "tenth";
  G().GameScreen.lastErrorText = "boom";
  G().DataFolder = "Data/";
  sys().currentBgmFile = "BGM/a.ogg";
  const Case cases[] = {
      {20, "proxy.example", "proxy.example"},
      {21, "8080", "8080"},
      {26, "[", "["},
      {27, "]", "]"},
      {30, "Panorama/sky.png", "Panorama/sky.png"},
      {31, "Fog/mist.png", "Fog/mist.png"},
      {25, "changed", "shown"},  // read-only
      {33, "x", "BGM/a.ogg"},
      {34, "x", ""},
      {40, "x", "first"},
      {49, "x", "tenth"},
      {39, "x", ""},
      {50, "x", ""},
      {52, "x", "Data/"},
      {54, "x", "boom"},
      {0, "x", ""},
      {7, "x", ""},
      {56, "x", ""},
      {99999, "x", ""},  // hold nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    WriteText(c.n, c.written);
    EXPECT_EQ(ReadText(c.n), c.read);
  }
  EXPECT_EQ(G().Proxy, "proxy.example");
  EXPECT_TRUE(G().GameScreen.reloadPanorama);
  EXPECT_TRUE(G().GameScreen.reloadFog);
  // Key names follow the assignment.
  EXPECT_EQ(ReadText(1), GetKeyName(44));
  EXPECT_EQ(ReadText(4), GetPadButtonName(16));
  EXPECT_TRUE(vars().IsNumberSlot(kSysVar + 5));
  EXPECT_FALSE(vars().IsNumberSlot(kSysStr + 5));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(SystemValuesTest, PartyGraphicsAreCleanedAndNeedTheMember) {
  map.party[0].graphic = "CharaChip/hero.png";
  EXPECT_EQ(ReadText(10), "CharaChip/hero.png");
  WriteText(10, std::string("CharaChip//sub\x01\x02\x01\x01\x02\x01npc.png"));
  EXPECT_EQ(map.party[0].graphic, "CharaChip/sub/npc.png");
  WriteText(12, "Chara/two.png");  // follower 2 of 2
  EXPECT_EQ(ReadText(12), "Chara/two.png");
  map.party[3].graphic = "hidden";
  EXPECT_EQ(ReadText(13), "");  // follower 3: the party has two
  WriteText(13, "x");
  EXPECT_EQ(map.party[3].graphic, "hidden");
  EXPECT_EQ(CleanGraphicName("a////b/"), "a/b/");
  EXPECT_EQ(CleanGraphicName(std::string("\x01\x02", 2)), std::string("\x01\x02", 2));
}

TEST_F(SystemValuesTest, CallTraceOfTheRunningContext) {
  EXPECT_EQ(ReadText(55), "");
  Game_Interpreter running;
  running.Reset(false);
  InterpreterServices().formatCallTrace = [&](const Game_Interpreter* from, bool toward) {
    return from == &running && !toward ? std::string("trace") : std::string("wrong");
  };
  G().GameScreen.runningInterpreter = &running;
  EXPECT_EQ(ReadText(55), "trace");
  G().GameScreen.runningInterpreter = nullptr;
}

TEST_F(SystemValuesTest, WritesThatActAtOnce) {
  Headless_Start({});
  // The font cache is cleared only when the thickness changes.
  G().FontCache.CreatedCount = 5;
  Write(125, sys().fontThickness);
  EXPECT_EQ(G().FontCache.CreatedCount, 5);
  Write(125, sys().fontThickness + 1);
  EXPECT_EQ(G().FontCache.CreatedCount, 0);
  // The mouse moves in drawing pixels; the other coordinate keeps its place.
  G().ScreenScale = 2;
  Inp_SetMousePos(10, 20);
  Write(71, 100);
  int x = 0, y = 0;
  Inp_GetMousePos(x, y);
  EXPECT_EQ(x, 200);
  EXPECT_EQ(y, 20);
  EXPECT_EQ(Read(71), 100);
  Write(72, 30);
  Inp_GetMousePos(x, y);
  EXPECT_EQ(x, 200);
  EXPECT_EQ(y, 60);
  EXPECT_EQ(Read(72), 30);
  // The cursor flag; an inactive window keeps the cursor shown.
  Write(74, 0);
  EXPECT_EQ(Read(74), 0);
  EXPECT_EQ(Win_IsMouseCursorShown(), !Win_IsActive());
  Write(74, 5);
  EXPECT_EQ(Read(74), 1);
  EXPECT_TRUE(Win_IsMouseCursorShown());
  // A pointer outside the game's screen always sees the cursor.
  G().GameInput.mouseX = G().ScreenWidth + 1;
  Write(74, 0);
  EXPECT_TRUE(Win_IsMouseCursorShown());
}

TEST_F(SystemValuesTest, WindowScaleAndScreenModeOnTheWindowModel) {
  Headless_Start({});
  G().ScreenWidth = 640;
  G().ScreenHeight = 480;
  Write(137, 150);
  EXPECT_DOUBLE_EQ(Win_GetSizeRate(), 1.5);
  EXPECT_EQ(Read(137), 150);
  Write(137, 10);  // at least 25 %
  EXPECT_EQ(Read(137), 25);
  // At most what the display holds.
  Win_Rect display;
  ASSERT_TRUE(Win_GetDisplayRect(0, display));
  const int fit = std::min((display.right - display.left) * 100 / 640,
                           (display.bottom - display.top) * 100 / 480);
  Write(137, 100000);
  EXPECT_EQ(Read(137), fit);

  Write(138, 2);
  EXPECT_EQ(G().WindowModeFlag, 0);
  EXPECT_EQ(Read(138), 2);
  Write(138, 1);
  EXPECT_EQ(G().WindowModeFlag, 1);
  EXPECT_TRUE(Win_IsMaximized());
  G().WindowMaximized = 1;  // as the message hook records it
  EXPECT_EQ(Read(138), 1);
  Write(138, 0);
  EXPECT_FALSE(Win_IsMaximized());
  int x = 0, y = 0;
  Win_GetPosition(x, y);
  EXPECT_GE(y, 0);
  Write(138, 7);  // nothing
  EXPECT_EQ(G().WindowModeFlag, 1);
}

TEST_F(SystemValuesTest, ClockAndResetHistory) {
  // The headless clock starts at 2000-01-01 00:00:00 and runs with the virtual clock.
  Headless_Start({});
  Time_Wait(61 * 60 * 1000 + 5 * 1000);  // 1 h 1 min 5 s and whatever start-up used
  EXPECT_EQ(Read(77), 2000);
  EXPECT_EQ(Read(78), 1);
  EXPECT_EQ(Read(79), 1);
  EXPECT_EQ(Read(80), 1);
  EXPECT_EQ(Read(81), 1);
  EXPECT_GE(Read(82), 5);
  EXPECT_EQ(Read(76), 0);
  Write(80, 7);  // read-only
  EXPECT_EQ(Read(80), 1);

  // The reset history lives outside the system state, so a reset keeps it; writes clamp.
  Write(120, 2);
  EXPECT_EQ(G().ResetHistory, 2);
  sys() = Game_System{};
  EXPECT_EQ(Read(120), 2);
  Write(120, 9);
  EXPECT_EQ(Read(120), 2);
  Write(120, -4);
  EXPECT_EQ(Read(120), 0);
}

}  // namespace
