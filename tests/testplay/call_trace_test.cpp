// The call trace of nested event contexts, both ways, and as the error location shows it.
#include <gtest/gtest.h>

#include <string>

#include "game_globals.h"
#include "interpreter/event_location.h"
#include "interpreter/interpreter.h"
#include "interpreter/interpreter_services.h"
#include "testplay/call_trace.h"

namespace {

// outer (map event 3 at line 12) called common event 40 (at line 7), which called common
// event 41 (at line 2) from map event 3.
struct Chain {
  Chain() {
    outer.Reset(true);
    outer.eventId = 3;
    outer.pc = 12;
    Game_Interpreter& m = outer.AddChild();
    m.eventId = 3;
    m.commonEventId = 40;
    m.pc = 7;
    Game_Interpreter& i = m.AddChild();
    i.eventId = 3;
    i.commonEventId = 41;
    i.pc = 2;
  }
  Game_Interpreter& middle() { return outer.children.front(); }
  Game_Interpreter& inner() { return middle().children.front(); }
  Game_Interpreter outer;
};

TEST(CallTrace, BothWaysAlongAChain) {
  Chain chain;
  const std::string up = "Ev3 Common41 line2 <- \r\nEv3 Common40 line6 <- \r\nEv3  line11";
  const std::string down = "Ev3  line11 -> \r\nEv3 Common40 line6 -> \r\nEv3 Common41 line2";
  EXPECT_EQ(FormatCallTrace(&chain.inner(), true), up);
  EXPECT_EQ(FormatCallTrace(&chain.middle(), true), "Ev3 Common40 line6 <- \r\nEv3  line11");
  for (const Game_Interpreter* start : {&chain.outer, &chain.middle(), &chain.inner()}) {
    EXPECT_EQ(FormatCallTrace(start, false), down);
  }
}

TEST(CallTrace, NullAndSingleContexts) {
  EXPECT_EQ(FormatCallTrace(nullptr, true), "");
  EXPECT_EQ(FormatCallTrace(nullptr, false), "");
  struct Case {
    int32_t eventId, commonEventId, pc;
    const char* line;
  };
  const Case cases[] = {
      {3, -1, 12, "Ev3  line12"},
      {-1, 40, 7, "Common40 line7"},
      {3, 40, 7, "Ev3 Common40 line7"},
      {-1, -1, 0, " line0"},
  };
  for (const Case& c : cases) {
    Game_Interpreter context;
    context.Reset(true);
    context.eventId = c.eventId;
    context.commonEventId = c.commonEventId;
    context.pc = c.pc;
    EXPECT_EQ(FormatCallTrace(&context, true), c.line);
    EXPECT_EQ(FormatCallTrace(&context, false), c.line);
  }
}

// The error location of a called common event names its callers on one line.
TEST(CallTrace, TheErrorLocationShowsTheCallersOnOneLine) {
  ScopedGlobals globals;
  ResetInterpreterServices();
  Chain chain;
  G().GameScreen.runningInterpreter = &chain.inner();
  const std::string location = FormatEventLocation();
  const std::string callers = "       <=[ Ev3 Common40 line6 <- Ev3  line11 ]";
  ASSERT_GE(location.size(), callers.size());
  EXPECT_EQ(location.substr(location.size() - callers.size()), callers) << location;
  G().GameScreen.runningInterpreter = nullptr;
}

}  // namespace
