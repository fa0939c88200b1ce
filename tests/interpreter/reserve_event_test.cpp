// Command 211: a common event reserved for the main context (absolute or relative to the
// running common event) or a map event asked to start.
#include <ostream>
#include <string>

#include "trigger_fixture.h"

namespace {

struct ReserveCase {
  int32_t commonEventCount;
  int32_t runningCommonEvent;
  int32_t n;
  int32_t reserved;  // -1: nothing reserved
};

// Readable case names in test listings: "of8_in5_600100".
void PrintTo(const ReserveCase& c, std::ostream* out) {
  *out << "of" << c.commonEventCount << "_in" << c.runningCommonEvent << "_" << c.n;
}

class ReserveTest : public TriggerTest, public ::testing::WithParamInterface<ReserveCase> {
 protected:
  // Runs command 211 with n in a context that runs common event `running`.
  void Reserve(int32_t running, int32_t n, int32_t page = 0) {
    Game_Interpreter context;
    context.Reset(false);
    context.RunOwnCopy(Script({Cmd(211, {n, page})}));
    context.commonEventId = running;
    G().GameScreen.commandsThisFrame = 0;
    context.Update();
    EXPECT_EQ(context.commands(), nullptr);  // the run went on to its end
  }
};

}  // namespace

TEST_P(ReserveTest, ReservesACommonEvent) {
  const ReserveCase& c = GetParam();
  G().CommonEvents.resize(static_cast<size_t>(c.commonEventCount));
  G().TestPlayMode = 1;
  Reserve(c.runningCommonEvent, c.n);
  EXPECT_EQ(G().GameScreen.reservedCommonEvent, c.reserved);
  // Only an absolute reservation past the list is reported (in test play).
  const bool pastTheList = c.n >= 500000 && c.n < 600000 && c.reserved == -1;
  EXPECT_EQ(boxes.size(), pastTheList ? 1u : 0u);
  if (pastTheList && !boxes.empty()) {
    const std::string expected = "【テストプレイ専用エラー】存在しないコモンEv" +
                                 std::to_string(c.n - 500000) + "を呼び出そうとしました";
    EXPECT_NE(boxes[0].find(expected), std::string::npos) << boxes[0];
  }
}

INSTANTIATE_TEST_SUITE_P(
    Reservations, ReserveTest,
    ::testing::Values(ReserveCase{8, 5, 600100, 5},   // this common event itself
                      ReserveCase{8, 5, 600102, 7},   // two further on
                      ReserveCase{8, 5, 600090, 0},   // 5 - 10 clamps to the first
                      ReserveCase{8, 5, 600200, 7},   // clamps to the last
                      ReserveCase{8, -1, 600101, 0},  // a map event: -1 + 1
                      ReserveCase{8, 5, 500003, 3},   // absolute
                      ReserveCase{8, 5, 599999, -1},  // absolute past the list: dropped
                      ReserveCase{8, 5, 500009, -1},
                      ReserveCase{0, 5, 600100, -1}),  // no common events: nothing
    [](const ::testing::TestParamInfo<ReserveCase>& info) {
      const ReserveCase& c = info.param;
      return "of" + std::to_string(c.commonEventCount) + "_in" +
             (c.runningCommonEvent < 0 ? std::string("MapEvent")
                                       : std::to_string(c.runningCommonEvent)) +
             "_" + std::to_string(c.n);
    });

TEST_F(TriggerTest, ReservationAsksAMapEventToStartOnlyWhenItCan) {
  UseCommonEvents({Common(0, {})});
  // Event 4 has two pages, the second holding while V4 == 1; event 6 has nothing to run.
  Game_EventPage second = Page(0, {Cmd(121, {V(3), 1, 0, 1 << 8})});
  second.conditionOps[0] = 0x21;
  second.conditionIds[0] = V(4);
  second.conditionValues[0] = 1;
  EnterMap({MapEvent(4, 1, 1, {Page(0, {Cmd(121, {V(3), 10, 0, 1 << 8})}), second}),
            MapEvent(6, 3, 1, {Page(0, {})})});
  Game_Interpreter context;
  context.Reset(false);
  const auto reserve = [&](int32_t event, int32_t page) {
    Event(4).startRequested = 0;
    Event(6).startRequested = 0;
    context.RunOwnCopy(Script({Cmd(211, {event, page})}));
    G().GameScreen.commandsThisFrame = 0;
    context.Update();
  };

  reserve(4, 1);  // page value below the page count
  EXPECT_EQ(Event(4).startRequested, 1);
  reserve(4, 2);  // not below the page count
  EXPECT_EQ(Event(4).startRequested, 0);
  reserve(6, 0);  // its page runs nothing
  EXPECT_EQ(Event(6).startRequested, 0);
  reserve(77, 0);  // not on the map
  Event(4).StartErase(30);
  reserve(4, 0);  // being erased
  EXPECT_EQ(Event(4).startRequested, 0);
  EXPECT_TRUE(boxes.empty());

  // The page value is read through the variables; the main context then runs the event.
  Event(4).eraseDuration = -1;
  G().GameVariables.SetNumber(V(8), 0);
  reserve(4, V(8));
  ASSERT_EQ(Event(4).startRequested, 1);
  Frame();
  EXPECT_EQ(Var(3), 10);
}
