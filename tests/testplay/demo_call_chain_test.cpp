// The demo game in test play, headless: a parallel event of the garden calls a common event,
// which calls another one whose write lands past the variable store. The error box (confirmed
// inside its wait) names the whole chain of callers, in the error log and in the debug log.
#include <algorithm>
#include <string>

#include "demo/demo_game.h"
#include "testplay_fixture.h"
#include "writers/event_writer.h"

namespace demo_call_chain_test {

namespace {

constexpr int32_t kCallCommon = 500000;     // 210's target: common event n
constexpr int32_t kPastTheStore = 2900000;  // normal variable 900,000: no game has it
constexpr int32_t kOwnSelf0 = 1100000;
constexpr int32_t kLiterals = 0x4 | 0x8;
constexpr int32_t kOuter = 1;  // common events added after the demo's empty one
constexpr int32_t kInner = 2;

Game_CommonEvent CalledEvent(int32_t id, const char* name, Game_EventCommand command) {
  Game_CommonEvent event;
  event.id = id;
  event.name = name;
  event.commands = {std::move(command), Game_EventCommand{}};
  return event;
}

class DemoCallChainTest : public TestPlayGame {};

TEST_F(DemoCallChainTest, AnErrorInACalledCommonEventNamesEveryCaller) {
  std::string error;
  ASSERT_TRUE(BuildDemoGame(folder_.path(), error)) << error;
  Writer_GameFolder game = DemoGameData();
  game.commonEvents.resize(1);
  game.commonEvents.push_back(
      CalledEvent(kOuter, "Outer", EventCommandOf(210, {kCallCommon + kInner, 0})));
  game.commonEvents.push_back(
      CalledEvent(kInner, "Inner", EventCommandOf(121, {kPastTheStore, 1, 0, kLiterals})));

  // A parallel event of the garden: line 0 calls the outer event, line 1 ends its own run.
  std::vector<Game_MapEventData>& events = game.maps[0].map.events;
  int32_t id = 0;
  for (const Game_MapEventData& e : events) id = std::max(id, e.id + 1);
  Game_MapEventData caller;
  caller.id = id;
  caller.name = "Caller";
  caller.x = 1;
  caller.y = 1;
  caller.pages[0].trigger = 2;
  caller.pages[0].commands = {EventCommandOf(210, {kCallCommon + kOuter, 0}),
                              EventCommandOf(121, {kOwnSelf0, 1, 0, kLiterals}),
                              Game_EventCommand{}};
  Game_EventPage done;
  done.conditionOps[0] = 0x21;  // own self variable 0 equal to 1
  done.conditionIds[0] = kOwnSelf0;
  done.conditionValues[0] = 1;
  caller.pages.push_back(done);
  events.push_back(caller);

  // From the tenth message check of a pass on (only a modal wait gets that far), Enter is
  // down for two checks and up for two: the box pumps twice between its reads of the keys.
  std::map<std::pair<int, int>, Headless_PassInput> checks;
  for (int pass = 0; pass <= 60; ++pass) {
    for (int check = 10; check < 400; ++check) {
      if (check / 2 % 2 == 0) checks[{pass, check}].keys = {kKeyEnter};
    }
  }
  Start({"Test_Of_Main"}, {}, true, game, checks);
  Pass(60);
  EXPECT_FALSE(Headless_IsStuck());
  EXPECT_EQ(G().GameScreen.runState, 1);  // confirmed: the game goes on
  EXPECT_EQ(G().TestPlayMode, 1);

  const std::string ev = "Ev" + std::to_string(id);
  const std::string chain = "<=[ " + ev + " Common1 line0 <- " + ev + "  line0 ]";
  const std::string log = Harness_ReadFileText(Path("Game_ErrorLog.txt"));
  EXPECT_NE(log.find(chain), std::string::npos) << log;
  // Reported once: the run of the inner event ended with its error.
  EXPECT_EQ(log.find(chain, log.find(chain) + 1), std::string::npos) << log;
  EXPECT_NE(G().DebugLogText.find(chain), std::string::npos) << G().DebugLogText;
}

}  // namespace

}  // namespace demo_call_chain_test
