// Calls of events and common events (210, 300): the depth limit, arguments and return
// values, relative and missing targets, map-event pages and the .common import.
#include <cstdint>
#include <string>
#include <vector>

#include "data/data_test_support.h"
#include "map/game_event.h"
#include "script_fixture.h"
#include "writers/common_event_writer.h"

namespace {

constexpr int32_t kCommon = 500000;
constexpr int32_t kWantReturn = 1 << 24;
constexpr int32_t kExpandName = 1 << 8;
// Self slot `slot` of common event n.
constexpr int32_t Self(int32_t n, int32_t slot) {
  return 15000000 + n * 100 + slot;
}

const char kTooDeep[] =
    "【エラー】コモンイベント呼び出しが500階層を超えたため、以下のイベントは呼び出されませんでし"
    "た。";
const char kParallelImport[] =
    "【エラー】並列イベント中では.commonファイルの読み込みはできません。";
const char kTestPlayOnly[] = "【テストプレイ専用エラー】";

Game_CommonEvent Event(const std::string& name, std::vector<Game_EventCommand> commands,
                       int32_t returnSlot = -1) {
  Game_CommonEvent e;
  e.name = name;
  e.commands = Script(std::move(commands));
  e.returnSlot = returnSlot;
  return e;
}

class CallsTest : public ScriptFixture {
 protected:
  // Common events 0..5: event i stores i in variable 30 and counts its runs in variable 31.
  void NumberedEvents(int count = 6) {
    G().CommonEvents.clear();
    for (int32_t i = 0; i < count; ++i) {
      G().CommonEvents.push_back(Event(
          "E" + std::to_string(i), {Calc(V(30), i, 0, kLits), Calc(V(31), 1, 0, kLits | Kind(1))}));
    }
    ResizeCommonEventList(G().CommonEvents, G().CommonEvents.size());
  }
  std::vector<std::string> FirstLines() const {
    std::vector<std::string> lines;
    for (const auto& box : boxes) lines.push_back(box.line1);
    return lines;
  }
};

// Every kind of call that reaches itself again stops at the limit: the context at depth 501
// is refused once, and every caller goes on after its call.
TEST_F(CallsTest, SelfRecursionStopsAtTheLimitAndTheCallersGoOn) {
  struct Case {
    const char* what;
    Game_EventCommand call;
    std::string heading;
    std::string detail;  // empty: the location text
  };
  const Case cases[] = {
      {"by number", Cmd(210, {kCommon + 0, 0}), kTooDeep, "コモンイベント 0 [Self]"},
      {"relative", Cmd(210, {600100, 0}), kTooDeep, "コモンイベント 0 [Self]"},
      {"by name", Cmd(300, {0, 0}, 0, {"Self"}),
       "コモン挿入：500階層以上呼び出そうとしています！処理を見直してください。", ""},
  };
  for (const Case& c : cases) {
    SetVar(0, 0);
    boxes.clear();
    G().CommonEvents = {Event("Self", {c.call, Calc(V(0), 1, 0, kLits | Kind(1))})};
    G().CommonEventNameMap = {{"Self", 0}};
    Start({Cmd(210, {kCommon + 0, 0}), Calc(V(1), 7, 0, kLits)});
    RunToEnd(10);
    EXPECT_EQ(Var(0), 501) << c.what;  // depths 1..501 each ran to their end
    EXPECT_EQ(Var(1), 7) << c.what;
    ASSERT_EQ(boxes.size(), 1u) << c.what;
    EXPECT_EQ(boxes[0].line1, c.heading) << c.what;
    if (!c.detail.empty()) {
      EXPECT_EQ(boxes[0].line2, c.detail) << c.what;
    }
  }
}

// A map-event page that calls itself would otherwise nest until the stack runs out.
TEST_F(CallsTest, AMapEventPageCallingItselfStopsAtTheLimit) {
  Game_MapEventData definition;
  definition.id = 3;
  definition.pages[0].commands = Script({Cmd(210, {-1, 0}), Calc(V(0), 1, 0, kLits | Kind(1))});
  G().GameMap.mapData.events = {definition};
  G().GameMap.events.resize(1);
  G().GameMap.events[0].definition = definition;
  ctx.Clear();
  Start({Cmd(210, {3, 0})});
  ctx.eventId = 3;
  RunToEnd(10);
  EXPECT_EQ(Var(0), 501);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].line1, kTooDeep);
}

TEST_F(CallsTest, ArgumentsArePackedIntoTheCalleesSelfSlots) {
  NumberedEvents();
  SetVar(5, 9);
  SetStr(3, "abc");
  // Two numbers (7, variable 5), two texts: the first the command's own text, expanded; the
  // second from string variable 3.
  const int32_t word = 2 | (2 << 4) | (1 << 12);
  Start({Cmd(210, {kCommon + 4, word, 7, V(5), V(99), S(3)}, 0, {"", "<\\v[5]>", "unused"})});
  Frame();
  Game_Variables& vars = G().GameVariables;
  EXPECT_EQ(vars.GetNumber(Self(4, 0)), 7);
  EXPECT_EQ(vars.GetNumber(Self(4, 1)), 9);
  EXPECT_EQ(vars.GetNumber(Self(4, 2)), 0);
  EXPECT_EQ(vars.GetString(Self(4, 5)), "<9>");
  EXPECT_EQ(vars.GetString(Self(4, 6)), "abc");
  EXPECT_EQ(vars.GetString(Self(4, 7)), "");
  EXPECT_EQ(Var(30), 4);
  EXPECT_TRUE(boxes.empty());
}

// Counts and text flags come from the data: a word asking for more arguments than the
// command holds reads zeros and empty texts past its end.
TEST_F(CallsTest, ArgumentsPastTheEndOfTheCommandReadAsZeroAndEmpty) {
  NumberedEvents();
  G().GameVariables.SetNumber(Self(2, 3), 55);
  G().GameVariables.SetString(Self(2, 9), nullptr, "old");
  // Four numbers and five texts, all of them the command's own, from a command that holds
  // one number and no text.
  Start({Cmd(210, {kCommon + 2, 4 | (5 << 4) | (0x1F << 12), 6})});
  Frame();
  Game_Variables& vars = G().GameVariables;
  EXPECT_EQ(vars.GetNumber(Self(2, 0)), 6);
  EXPECT_EQ(vars.GetNumber(Self(2, 3)), 0);
  EXPECT_EQ(vars.GetString(Self(2, 9)), "");
  EXPECT_EQ(Var(30), 2);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(CallsTest, ReturnValuesReachTheCaller) {
  G().CommonEvents = {
      Event("number", {Calc(1600003, 42, 0, kLits)}, 3),
      Event("none", {Calc(1600003, 42, 0, kLits)}, -1),
  };
  SetVar(10, 5);
  SetVar(11, 5);
  // Return wanted, no arguments: the target is argument 3.
  Start({Cmd(210, {kCommon + 0, kWantReturn, V(10)}), Cmd(210, {kCommon + 1, kWantReturn, V(11)})});
  Frame();
  EXPECT_EQ(Var(10), 42);
  EXPECT_EQ(Var(11), 5);  // return slot -1 binds nothing
  EXPECT_EQ(ctx.returnVariable, 0);

  // With one number and one string argument the target follows them.
  SetVar(12, 0);
  Start({Cmd(210, {kCommon + 0, kWantReturn | 1 | (1 << 4), 8, S(1), V(12)})});
  Frame();
  EXPECT_EQ(Var(12), 42);
}

TEST_F(CallsTest, AReturnIntoThisEventsSelfVariableWithoutAnEventIsRefused) {
  G().CommonEvents = {Event("number", {Calc(1600003, 42, 0, kLits)}, 3)};
  ctx.eventId = -1;
  Start({Cmd(210, {kCommon + 0, kWantReturn, 1100002}), Calc(V(1), 1, 0, kLits)});
  Frame();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].line1,
            "マップEvのセルフ変数に格納しようとしましたが、呼出元マップEvがありませんでした => "
            "1100002");
  EXPECT_EQ(ctx.returnVariable, 0);
  EXPECT_EQ(Var(1), 1);  // the callee and the caller ran on
}

TEST_F(CallsTest, RelativeAndMissingCommonEvents) {
  struct Case {
    int32_t caller;  // commonEventId of the calling context
    int32_t value;
    int count;
    int32_t called;  // -1: nothing runs
  };
  const Case cases[] = {
      {5, 600100, 6, 5},  {5, 600098, 6, 3},  {5, 600090, 6, 0},       {2, 600900, 6, 5},
      {-1, 600101, 6, 0}, {5, 600100, 0, -1}, {0, kCommon + 6, 6, -1},
  };
  for (const Case& c : cases) {
    NumberedEvents(c.count);
    SetVar(30, -1);
    Start({Cmd(210, {c.value, 0})});
    ctx.commonEventId = c.caller;
    Frame();
    EXPECT_EQ(Var(30), c.called) << c.caller << " " << c.value << " " << c.count;
  }
  EXPECT_TRUE(boxes.empty());  // outside test play a missing event is not reported

  G().TestPlayMode = 1;
  Start({Cmd(210, {kCommon + 10, 0})});
  Frame();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].line1, kTestPlayOnly);
  EXPECT_EQ(boxes[0].line2, "存在しないコモンEv10を呼び出そうとしました");
}

TEST_F(CallsTest, CallsByNameExpandTheNameWhenAsked) {
  NumberedEvents();
  G().CommonEventNameMap = {{"E3", 3}, {"E4", 4}};
  SetVar(2, 4);
  SetVar(30, -1);
  Start({Cmd(300, {0, 0}, 0, {"E3"})});
  Frame();
  EXPECT_EQ(Var(30), 3);
  Start({Cmd(300, {0, kExpandName}, 0, {"E\\v[2]"})});
  Frame();
  EXPECT_EQ(Var(30), 4);
  // Unexpanded the name is not in the map: nothing runs and nothing is reported.
  Start({Cmd(300, {0, 0}, 0, {"E\\v[2]"}), Cmd(300, {0, 0}, 0, {"nobody"})});
  Frame();
  EXPECT_EQ(Var(31), 2);
  EXPECT_TRUE(boxes.empty());
}

class MapEventCallsTest : public CallsTest {
 protected:
  MapEventCallsTest() {
    Game_MapEventData definition;
    definition.id = 3;
    definition.pages.resize(2);
    definition.pages[0].commands = Script({Calc(V(40), 1, 0, kLits)});
    // The called page writes its own self variable: the child runs as event 3.
    definition.pages[1].commands = Script({Calc(V(40), 2, 0, kLits), Calc(1100004, 8, 0, kLits)});
    G().GameMap.mapData.events = {definition};
    G().GameMap.events.resize(1);
    G().GameMap.events[0].definition = definition;
    G().GameMap.events[0].commands = Script({Calc(V(40), 9, 0, kLits)});
  }
};

TEST_F(MapEventCallsTest, PagesRunInAChildAsTheirEvent) {
  Start({Cmd(210, {3, 1})});
  Frame();
  EXPECT_EQ(Var(40), 2);
  EXPECT_EQ(G().GameVariables.GetNumber(1000034, nullptr, map.mapId), 8);

  // -1: this event; a negative page: its active page.
  Start({Cmd(210, {-1, -1})});
  ctx.eventId = 3;
  Frame();
  EXPECT_EQ(Var(40), 9);

  // An empty active list still runs, as the end command alone.
  G().GameMap.events[0].commands.clear();
  Start({Cmd(210, {3, -1}), Calc(V(41), 1, 0, kLits)});
  Frame();
  EXPECT_EQ(Var(41), 1);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(MapEventCallsTest, MissingEventsAndPagesAreReportedInTestPlay) {
  G().TestPlayMode = 1;
  SetVar(9, INT32_MAX);  // a page number from the data must not overflow in the report
  Start({Cmd(210, {3, 2}), Cmd(210, {7, 0}), Cmd(210, {-1, 0}), Cmd(210, {3, V(9)})});
  ctx.eventId = -1;  // a common event started without a map event
  Frame();
  EXPECT_EQ(Var(40), 0);
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[0].line1, kTestPlayOnly);
  EXPECT_EQ(boxes[0].line2, "存在しないマップEv3,ページ3を呼び出そうとしました");
  EXPECT_EQ(boxes[1].line2, "存在しないマップEv7,ページ1を呼び出そうとしました");
  EXPECT_EQ(boxes[2].line2, "存在しないマップEv-1,ページ1を呼び出そうとしました");
  EXPECT_EQ(boxes[3].line2, "存在しないマップEv3,ページ-2147483648を呼び出そうとしました");
}

class CommonFileTest : public CallsTest {
 protected:
  CommonFileTest() {
    G().DataPath = folder.Path().string() + "/";
    std::vector<Game_CommonEvent> imported = {
        Event("Imported first", {Calc(V(20), 1, 0, kLits | Kind(1)), Calc(1600002, 5, 0, kLits)}),
        Event("Imported second", {}),
    };
    EXPECT_TRUE(WriteBytesToFile(folder.File("extra.common"), BuildCommonFile(imported, true)));
    NumberedEvents(3);
    G().GameVariables.Reset(3, std::vector<int32_t>{100});
  }
  TempFolder folder;
};

// The caller runs common event 0 in place while the import appends to the list that holds
// it; the list is sized so that appending must move it.
TEST_F(CommonFileTest, AFileImportedTwiceIsLoadedOnceAndItsFirstEventIsCalled) {
  G().CommonEvents[0].commands =
      Script({Cmd(300, {0, 0}, 0, {"extra.common"}), Cmd(300, {0, 0}, 0, {"extra.common"}),
              Calc(V(21), 1, 0, kLits)});
  G().CommonEvents.shrink_to_fit();
  ctx.Reset(true);
  ctx.RunCommonEventList(G().CommonEvents, 0);
  ctx.commonEventId = 0;
  Frame();
  EXPECT_EQ(Var(20), 2);
  EXPECT_EQ(Var(21), 1);
  ASSERT_EQ(G().CommonEvents.size(), 5u);
  EXPECT_EQ(G().CommonEvents[3].id, 3);
  EXPECT_EQ(G().ImportedCommonEventMap.at("extra.common"), 3);
  EXPECT_EQ(G().CommonEventNameMap.at("Imported second"), 4);
  // The new events have self variables of their own.
  EXPECT_EQ(G().GameVariables.GetNumber(Self(3, 2)), 5);
  EXPECT_EQ(G().GameVariables.commonSelfStrings.size(), 5u);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(CommonFileTest, AParallelContextIsRefused) {
  ctx.Reset(false);
  ctx.isParallel = 1;
  Start({Cmd(300, {0, 0}, 0, {"extra.common"}), Calc(V(21), 1, 0, kLits)});
  Frame();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].line1, kParallelImport);
  EXPECT_EQ(boxes[0].line3, "");
  EXPECT_EQ(G().CommonEvents.size(), 3u);
  EXPECT_TRUE(G().ImportedCommonEventMap.empty());
  EXPECT_EQ(Var(20), 0);
  EXPECT_EQ(Var(21), 1);
}

TEST_F(CommonFileTest, ImportsThatCannotBeCalled) {
  ctx.Reset(true);
  G().TestPlayMode = 1;
  // A missing file calls nothing; test play hears first that the feature is unsupported.
  Start({Cmd(300, {0, 0}, 0, {"missing.common"}), Calc(V(21), 1, 0, kLits)});
  Frame();
  EXPECT_EQ(G().CommonEvents.size(), 3u);
  EXPECT_EQ(Var(21), 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(
      boxes[0].line1,
      "【テストプレイ専用メッセージ】.commonファイル読み込み機能は2.00でサポート対象外になりま"
      "した。");

  // An entry left from a longer list of common events is not trusted: the file is read
  // again instead of calling past the end of the list.
  G().ImportedCommonEventMap["extra.common"] = 40;
  Start({Cmd(300, {0, 0}, 0, {"extra.common"})});
  Frame();
  EXPECT_EQ(Var(20), 1);
  EXPECT_EQ(G().ImportedCommonEventMap.at("extra.common"), 3);
}

// An error inside a called common event names the whole chain of callers in its location:
// the running event's caller first, out to the map event that started it.
TEST_F(CallsTest, AnErrorInsideNestedCallsNamesTheWholeChain) {
  G().CommonEvents.clear();
  G().CommonEvents.push_back(Event("A", {}));
  G().CommonEvents.push_back(Event("B", {Calc(V(1), 1, 0, kLits), Cmd(210, {kCommon + 2, 0})}));
  G().CommonEvents.push_back(Event("C", {Calc(V(5000), 1, 0, kLits)}));  // past the store
  ResizeCommonEventList(G().CommonEvents, G().CommonEvents.size());
  ctx.eventId = 3;
  Start({Calc(V(2), 1, 0, kLits), Cmd(210, {kCommon + 1, 0})});
  RunToEnd();
  ASSERT_FALSE(boxes.empty());
  const ErrorBoxRecord& box = boxes.back();
  const std::string all = box.line1 + "\n" + box.line2 + "\n" + box.line3;
  EXPECT_NE(all.find("<=[ Ev3 Common1 line1 <- Ev3  line1 ]"), std::string::npos) << all;
}

}  // namespace
