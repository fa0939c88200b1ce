// Variable access through a context: relative IDs, map pinning, the refused write and the
// value watch; and the location texts of error reports.
#include "interpreter/event_location.h"
#include "interpreter/interpreter.h"
#include "interpreter_fixture.h"

namespace {

class AccessTest : public InterpreterFixture {
 protected:
  // Event 7 on the fake map starts at half-tile X 9. The relative IDs below resolve against it.
  AccessTest() {
    map.events[7] = FakeCharacter{};
    map.events[7].halfX = 9;
    G().GameVariables.Reset(20, std::vector<int32_t>{100});
  }
  Game_Variables& vars() { return G().GameVariables; }
};

TEST_F(AccessTest, RelativeIdsOfAMapEvent) {
  Game_Interpreter ctx;
  ctx.Reset(false);
  ctx.mapId = 4;
  ctx.eventId = 7;
  // Worked example: with event 7, ID 1100003 lands on absolute 1000073, which is 1000000 + 7·10 +
  // 3.
  ctx.WriteNumber(1100003, 5);
  EXPECT_EQ(vars().GetNumber(1000073), 5);
  EXPECT_EQ(ctx.ReadNumber(1100003), 5);
  EXPECT_EQ(ctx.ReadNumber(1199993), 5);  // the last digit names the variable
  // Information of this event: field 2 is the half-tile X.
  EXPECT_EQ(ctx.ReadNumber(9190002), 9);
  ctx.WriteNumber(9190000, 6);
  // Writing 6 to field 0 leaves the half-tile X at 12, which is twice the written value.
  EXPECT_EQ(map.events[7].halfX, 12);
  // The run keeps the map it started on, after a transfer too.
  map.mapId = 5;
  EXPECT_EQ(ctx.ReadNumber(1100003), 5);
  // The absolute ID read on the new map 5 gives 0, so these values are kept per map.
  EXPECT_EQ(vars().GetNumber(1000073), 0);
  // An ID below the variable ranges reads as the number itself.
  EXPECT_EQ(ctx.ReadNumber(999999), 999999);
}

TEST_F(AccessTest, RelativeIdsOfACommonEventCalledFromAMapEvent) {
  Game_Interpreter ctx;
  ctx.Reset(false);
  ctx.mapId = 4;
  ctx.eventId = 7;
  ctx.commonEventId = 12;
  // In a common event, the last two digits pick the variable. With common event 12, ID 1600005
  // becomes 15000000 + 12·100 + 5 = 15001205.
  ctx.WriteString(1600005, "five");
  EXPECT_EQ(vars().GetString(15001205), "five");
  EXPECT_EQ(ctx.ReadString(1600005), "five");
  ctx.WriteNumber(1600010, 8);
  EXPECT_EQ(vars().GetNumber(15001210), 8);
  ctx.WriteNumber(1100003, 2);
  // The map event's value is stored for map 4, the map the run started on.
  EXPECT_EQ(vars().GetNumber(1000073, nullptr, 4), 2);
}

TEST_F(AccessTest, CommonEventsFollowTheCurrentMapFromVersion317) {
  vars().SetNumber(1000073, 1, nullptr, 4);
  vars().SetNumber(1000073, 2, nullptr, 5);
  Game_Interpreter ctx;
  ctx.Reset(false);
  ctx.mapId = 4;
  ctx.eventId = 7;
  ctx.commonEventId = 12;
  map.mapId = 5;
  dataVersion = 317;
  // At data version 317 a common event reads the current map 5. At 316 it reads its run's map 4.
  EXPECT_EQ(ctx.ReadNumber(1100003), 2);
  dataVersion = 316;
  EXPECT_EQ(ctx.ReadNumber(1100003), 1);
  // A map event's own run stays on its map in every version.
  ctx.commonEventId = -1;
  dataVersion = 319;
  EXPECT_EQ(ctx.ReadNumber(1100003), 1);
}

TEST_F(AccessTest, WriteToThisEventWithoutAnEventIsRefused) {
  Game_Interpreter ctx;
  ctx.Reset(false);
  ctx.commonEventId = 2;
  // This context has a common event but no map event behind it.
  ctx.WriteNumber(1100000, 5);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(
      boxes[0].line1,
      "マップEvのセルフ変数に格納しようとしましたが、呼出元マップEvがありませんでした => 1100000");
  EXPECT_EQ(boxes[0].line2, FormatEventLocation());
  // The box carries the location text as its second line and leaves the third line empty.
  EXPECT_EQ(boxes[0].line3, "");
  EXPECT_TRUE(vars().mapSelfVariables.empty());
  // Reads of this event's values without an event give 0.
  EXPECT_EQ(ctx.ReadNumber(1100000), 0);
  EXPECT_EQ(ctx.ReadNumber(9190000), 0);
}

TEST_F(AccessTest, WatchedWritesAreLoggedWithTheAbsoluteId) {
  G().ValueWatchSet = {2000005, 3000001};
  G().CurrentEventId = 7;
  G().CurrentCommonEventId = -1;
  G().CurrentLine = 12;
  Game_Interpreter ctx;
  ctx.Reset(false);
  ctx.WriteNumber(2000005, 3);
  EXPECT_EQ(G().DebugLogText, "");  // the debug window is closed
  G().DebugWindowOpen = 1;
  ctx.WriteNumber(2000005, 4);
  // 2000006 is not in the watch set, so it is not logged.
  ctx.WriteNumber(2000006, 4);
  // The value is logged literally, so "%s" in it is not treated as a format directive.
  ctx.WriteString(3000001, "100%s");
  EXPECT_EQ(G().DebugLogText,
            "# ValWatch=>  2000005 = 4\r\n     -->[MapEv7/12\x8d\x73]\r\n"
            "# ValWatch=>  3000001 = 100%s\r\n     -->[MapEv7/12\x8d\x73]\r\n");
  // Any logged watch also marks the log as changed.
  EXPECT_EQ(G().DebugLogChanged, 1);
}

TEST_F(AccessTest, WatchSeesTheRewrittenId) {
  G().ValueWatchSet = {15001203};
  G().DebugWindowOpen = 1;
  G().CurrentEventId = -1;
  G().CurrentCommonEventId = 12;
  G().CurrentLine = 0;
  Game_Interpreter ctx;
  ctx.Reset(false);
  ctx.commonEventId = 12;
  // The watch set holds only the absolute ID, and it still matches. The relative 1600003 is
  // rewritten to 15001203 before the watch check.
  ctx.WriteNumber(1600003, -9);
  EXPECT_EQ(G().DebugLogText, std::string("# ValWatch=>  15001203 = -9\r\n     -->[") +
                                  "\xba\xd3\xdd"
                                  "12/0\x8d\x73]\r\n");
}

TEST_F(AccessTest, LocationOfACommonEvent) {
  Game_Interpreter ctx;
  ctx.Reset(true);
  ctx.commonEventId = 5;
  ctx.pc = 12;
  // The location text is taken from the running context when one is set.
  G().GameScreen.runningInterpreter = &ctx;
  EXPECT_EQ(FormatEventLocation(), "処理地点:【コモンEv 5 行 12 】");
}

TEST_F(AccessTest, LocationOfACalledCommonEventCarriesTheCallTrace) {
  // The stub traces the context it is given. The pc 4 in the expected text shows that context is
  // the caller. The line break inside the trace is dropped from the location text.
  InterpreterServices().formatCallTrace = [](const Game_Interpreter* c, bool toward) {
    EXPECT_TRUE(toward);
    return "Ev" + std::to_string(c->eventId) + "  line" + std::to_string(c->pc) +
           " <- \r\nCommon1 line2";
  };
  Game_Interpreter caller;
  caller.Reset(true);
  caller.eventId = 3;
  caller.pc = 4;
  Game_Interpreter& called = caller.AddChild();
  called.eventId = 3;
  called.commonEventId = 40;
  called.pc = 7;
  G().GameScreen.runningInterpreter = &called;
  EXPECT_EQ(FormatEventLocation(),
            "処理地点:【マップEv 3 コモンEv 40 行 7 】       <=[ Ev3  line4 <- Common1 line2 ]");
}

// With no running context, the location comes from the current-event globals.
TEST_F(AccessTest, LocationFallsBackToTheLocationGlobals) {
  G().CurrentEventId = 2;
  G().CurrentCommonEventId = -1;
  G().CurrentLine = 30;
  EXPECT_EQ(FormatEventLocation(), "処理地点:【マップEv 2 行 30 】");
}

TEST_F(AccessTest, LocationInEnglishNamesTheLine) {
  G().UiLanguage = 1;
  G().CurrentEventId = 3;
  G().CurrentCommonEventId = -1;
  G().CurrentLine = 1;
  // UI language 1 gives the English wording, ending with a trailing space.
  EXPECT_EQ(FormatEventLocation(), "Process mark:[MapEv 3 Line 1] ");
}

}  // namespace
