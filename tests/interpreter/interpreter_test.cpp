// Interpreter contexts: clearing, ending a run, skipping to an indent, character references,
// and the links that must never name a context that is gone.
#include "interpreter/interpreter.h"
#include "interpreter_fixture.h"

namespace {

// Builds one command per pair, with the code as its only argument and the pair's indent; every
// list in these tests ends with a code -1 command written out by hand.
std::vector<Game_EventCommand> List(std::initializer_list<std::pair<int32_t, uint8_t>> codes) {
  std::vector<Game_EventCommand> list;
  for (auto [code, indent] : codes) {
    Game_EventCommand c;
    c.args = {code};
    c.indent = indent;
    list.push_back(c);
  }
  return list;
}

// Map events 3 and 7 exist on the fake map, so FindCharacter can resolve them; any other ID, such
// as 50, finds nothing.
class ContextTest : public InterpreterFixture {
 protected:
  ContextTest() {
    map.events[3] = FakeCharacter{};
    map.events[7] = FakeCharacter{};
    G().GameVariables.Reset(20, std::vector<int32_t>{100});
  }
};

TEST_F(ContextTest, ClearKeepsDeepBranchStatesAndTheOtherFields) {
  Game_Interpreter ctx;
  ctx.Reset(true);
  // Each slot holds its index plus one, so a slot that Clear left alone is told apart from one it
  // zeroed: slot 50 still reads 51.
  for (int i = 0; i < kBranchStateCount; ++i) ctx.branchStates[i] = i + 1;
  ctx.pc = 9;
  ctx.callDepth = 2;
  ctx.waitScroll = true;
  ctx.moveWaitTarget = 5;
  ctx.isParallel = 1;
  ctx.advanceAfterMessage = false;
  ctx.eventId = 3;
  ctx.waitFrames = 4;
  ctx.loopIndents = {1};
  ctx.loopCounters = {2};
  ctx.returnVariable = 2000000;
  // A child is added so that Clear has a non-empty children list to empty.
  ctx.AddChild();
  ctx.Clear();
  // Clear zeroes only the first 50 branch states (0 to 49); from slot 50 on, the values survive.
  EXPECT_EQ(ctx.branchStates[0], 0);
  EXPECT_EQ(ctx.branchStates[49], 0);
  EXPECT_EQ(ctx.branchStates[50], 51);
  EXPECT_EQ(ctx.branchStates[499], 500);
  EXPECT_EQ(ctx.eventId, -1);
  EXPECT_EQ(ctx.commonEventId, -1);
  EXPECT_EQ(ctx.mapId, 0);
  EXPECT_EQ(ctx.waitFrames, 0);
  EXPECT_TRUE(ctx.children.empty());
  EXPECT_TRUE(ctx.loopIndents.empty() && ctx.loopCounters.empty());
  EXPECT_EQ(ctx.returnVariable, 0);
  // Left as they were.
  EXPECT_EQ(ctx.pc, 9);
  EXPECT_EQ(ctx.callDepth, 2);
  // isMain was set by Reset(true), and Clear does not touch it.
  EXPECT_TRUE(ctx.isMain);
  EXPECT_TRUE(ctx.waitScroll);
  EXPECT_EQ(ctx.moveWaitTarget, 5);
  EXPECT_EQ(ctx.isParallel, 1);
  EXPECT_FALSE(ctx.advanceAfterMessage);
}

TEST_F(ContextTest, TheMainContextCopiesTheAutomaticCommonEvents) {
  std::vector<Game_CommonEvent> events(4);
  events[1].trigger = 0x21;  // kind 1 with a condition in the high bits
  events[1].name = "auto";
  // Events 1 and 3 carry kind 1 in the low bits; event 2 carries kind 2.
  events[3].trigger = 0x01;
  events[2].trigger = 0x02;
  Game_Interpreter main;
  main.Reset(true, events);
  // Two events are copied, in index order, so the first copy is event 1, "auto"; event 2 is not
  // taken.
  ASSERT_EQ(main.autoCommonEvents.size(), 2u);
  EXPECT_EQ(main.autoCommonEvents[0].name, "auto");
  Game_Interpreter other;
  // A context that is not main copies none of them, even from the same list.
  other.Reset(false, events);
  EXPECT_TRUE(other.autoCommonEvents.empty());
}

struct EndRunCase {
  const char* name;
  bool main;
  int32_t depth;
  bool resetPending;
  bool fixed;
  int32_t before;
  int32_t expectedDirection;
  int32_t expectedEventId;
};

// The stored direction (4) comes back only for a main context at depth 0, with no reset pending,
// no direction fix and a non-zero stored value. eventId drops to -1 except at depth 1, outside
// main, or with a reset pending.
TEST_F(ContextTest, EndRunGivesTheTurnedEventItsDirectionBack) {
  const EndRunCase cases[] = {
      {"main", true, 0, false, false, 4, 4, -1},
      {"child keeps eventId", true, 1, false, false, 4, 8, 3},
      {"not main", false, 0, false, false, 4, 8, 3},
      {"reset pending", true, 0, true, false, 4, 8, 3},
      {"direction fix", true, 0, false, true, 4, 8, -1},
      {"no stored direction", true, 0, false, false, 0, 8, -1},
  };
  for (const EndRunCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeCharacter& event = map.events[3];
    event = FakeCharacter{};
    event.direction = 8;
    event.turned = true;
    event.fixed = c.fixed;
    event.before = c.before;
    G().GameScreen.resetPending = c.resetPending;
    Game_Interpreter ctx;
    ctx.Reset(c.main);
    ctx.callDepth = c.depth;
    auto list = List({{101, 0}, {-1, 0}});
    ctx.RunInPlace(list);
    ctx.eventId = 3;
    ctx.loopIndents = {0};
    ctx.loopCounters = {3};
    // In every case EndRun drops the list, sets pc to -1 and empties both loop stacks, whatever it
    // does with the direction.
    ctx.EndRun();
    EXPECT_EQ(ctx.commands(), nullptr);
    EXPECT_EQ(ctx.pc, -1);
    EXPECT_TRUE(ctx.loopIndents.empty() && ctx.loopCounters.empty());
    EXPECT_EQ(event.direction, c.expectedDirection);
    EXPECT_EQ(ctx.eventId, c.expectedEventId);
  }
}

TEST_F(ContextTest, SkipToSameIndentStopsBeforeTheNextCommandOfTheIndent) {
  // Indexes 0 to 5 have indents 0, 1, 2, 1, 0, 0; the last command is the end command.
  auto list = List({{111, 0}, {101, 1}, {101, 2}, {0, 1}, {499, 0}, {-1, 0}});
  Game_Interpreter ctx;
  ctx.Reset(false);
  ctx.RunInPlace(list);
  // From pc 0 (indent 0), the next indent-0 command is at index 4, so pc stops one before it, at
  // 3, and the call returns true.
  EXPECT_TRUE(ctx.SkipToSameIndent());
  EXPECT_EQ(ctx.pc, 3);
  // From index 1 (indent 1), the next indent-1 command is at 3, so pc stops at 2.
  ctx.pc = 1;
  ctx.SkipToSameIndent();
  EXPECT_EQ(ctx.pc, 2);
  // No later command of indent 2: the search stays in the list, on its end command.
  auto broken = List({{101, 2}, {101, 0}, {-1, 0}});
  ctx.RunInPlace(broken);
  ctx.SkipToSameIndent();
  EXPECT_EQ(ctx.pc, 2);
}

TEST_F(ContextTest, CharacterReferences) {
  using K = Game_CharacterRef::Kind;
  Game_Interpreter ctx;
  ctx.Reset(false);
  ctx.eventId = 7;
  // -1 names this context's map event (eventId 7), -2 to -7 name party members 0 to 5, and -8 is
  // out of range. A positive ID names a map event only while it is on the map.
  EXPECT_EQ(ctx.FindCharacter(-1), (Game_CharacterRef{K::MapEvent, 7}));
  EXPECT_EQ(ctx.FindCharacter(-2), (Game_CharacterRef{K::PartyMember, 0}));
  EXPECT_EQ(ctx.FindCharacter(-3), (Game_CharacterRef{K::PartyMember, 1}));
  EXPECT_EQ(ctx.FindCharacter(-7), (Game_CharacterRef{K::PartyMember, 5}));
  EXPECT_EQ(ctx.FindCharacter(-8), std::nullopt);
  EXPECT_EQ(ctx.FindCharacter(3), (Game_CharacterRef{K::MapEvent, 3}));
  EXPECT_EQ(ctx.FindCharacter(50), std::nullopt);
  // The reference is read through the variable IDs first.
  G().GameVariables.SetNumber(2000001, -2);
  EXPECT_EQ(ctx.FindCharacter(2000001), (Game_CharacterRef{K::PartyMember, 0}));
  // A common event started without a map event has no "this event"; one called from map
  // event 3 names it.
  ctx.eventId = -1;
  ctx.commonEventId = 4;
  EXPECT_EQ(ctx.FindCharacter(-1), std::nullopt);
  ctx.eventId = 3;
  EXPECT_EQ(ctx.FindCharacter(-1), (Game_CharacterRef{K::MapEvent, 3}));
  map.events.erase(3);
  EXPECT_EQ(ctx.FindCharacter(-1), std::nullopt);
}

TEST_F(ContextTest, CopiesAndMovesKeepTheirLinksInside) {
  // A vector of one context, so the later growth reallocates and moves every element.
  std::vector<Game_Interpreter> runners(1);
  Game_Interpreter& first = runners[0];
  first.Reset(false);
  first.RunOwnCopy(List({{101, 0}, {102, 0}, {-1, 0}}));
  first.currentCommandIndex = 1;
  Game_Interpreter& child = first.AddChild();
  child.RunOwnCopy(List({{103, 0}, {-1, 0}}));
  child.AddChild();
  // The message window's owner is the child, so the test can see that a pointer into a moved
  // context is redirected.
  G().GameScreen.messageOwner = &runners[0].children[0];

  // Growth moves every context: the lists, the parents and the window's owner follow.
  for (int i = 0; i < 20; ++i) runners.emplace_back();
  Game_Interpreter& moved = runners[0];
  EXPECT_EQ(moved.commands(), &moved.ownCommands);
  EXPECT_EQ(moved.currentCommand(), moved.CommandAt(1));
  EXPECT_EQ(moved.children[0].parent, &moved);
  EXPECT_EQ(moved.children[0].children[0].parent, &moved.children[0]);
  EXPECT_EQ(G().GameScreen.messageOwner, &moved.children[0]);

  // A copy runs its own list and owns its children; destroying the source leaves it whole.
  auto copy = std::make_unique<Game_Interpreter>(moved);
  // Clearing the vector destroys the source tree; the copy must hold no pointer into it.
  runners.clear();
  EXPECT_EQ(copy->commands(), &copy->ownCommands);
  EXPECT_EQ(copy->currentCommand(), copy->CommandAt(1));
  EXPECT_EQ(copy->children[0].parent, copy.get());
  EXPECT_EQ(copy->children[0].commands(), &copy->children[0].ownCommands);
  EXPECT_EQ(copy->children[0].children[0].parent, &copy->children[0]);
  EXPECT_EQ(copy->CommandAt(1)->Code(), 102);
  // The window's owner was destroyed with the source: nothing names it any more.
  EXPECT_EQ(G().GameScreen.messageOwner, nullptr);

  // Move assignment: the same for a context that already existed.
  Game_Interpreter target;
  // The screen names the source before the move; afterwards it must name the target.
  G().GameScreen.runningInterpreter = copy.get();
  target = std::move(*copy);
  EXPECT_EQ(target.commands(), &target.ownCommands);
  EXPECT_EQ(target.currentCommand()->Code(), 102);
  EXPECT_EQ(target.children[0].parent, &target);
  EXPECT_EQ(G().GameScreen.runningInterpreter, &target);
  // The moved-from context runs nothing.
  EXPECT_EQ(copy->commands(), nullptr);
}

TEST_F(ContextTest, ACommonEventRunInPlaceSurvivesAppendedCommonEvents) {
  std::vector<Game_CommonEvent> events(2);
  events[1].commands = List({{101, 0}, {102, 0}, {-1, 0}});
  Game_Interpreter ctx;
  ctx.Reset(false);
  // The context keeps a reference to common event 1 that is found again through the vector, not a
  // pointer into its storage.
  ctx.RunCommonEventList(events, 1);
  ctx.currentCommandIndex = 1;
  for (int i = 0; i < 50; ++i) events.emplace_back();  // the list moves
  EXPECT_EQ(ctx.commands(), &events[1].commands);
  EXPECT_EQ(ctx.currentCommand()->Code(), 102);
  events.resize(1);  // the common event is gone: nothing is run
  EXPECT_EQ(ctx.commands(), nullptr);
  EXPECT_EQ(ctx.currentCommand(), nullptr);
}

// Destroying a context clears every screen pointer that names it.
TEST_F(ContextTest, ADestroyedContextIsForgottenByTheScreen) {
  auto ctx = std::make_unique<Game_Interpreter>();
  G().GameScreen.runningInterpreter = ctx.get();
  G().GameScreen.choiceOwner = ctx.get();
  ctx.reset();
  EXPECT_EQ(G().GameScreen.runningInterpreter, nullptr);
  EXPECT_EQ(G().GameScreen.choiceOwner, nullptr);
}

TEST_F(ContextTest, AContextWithAnOpenTextInputLeavesItsPrefixInTheTarget) {
  {
    Game_Interpreter ctx;
    ctx.textInput = 12;
    ctx.textInputTarget = 3000002;
    ctx.textInputText = "Name: ";
    G().GameScreen.textInputActive = 1;
    Game_Interpreter copy(ctx);  // a copy never owns the input field
    EXPECT_EQ(copy.textInput, 0);
  }
  // Leaving the scope destroyed ctx, the only context with the field open. Its prefix went into
  // string 3000002, the screen's input flag dropped to 0 and the result reads -1.
  EXPECT_EQ(G().GameVariables.GetString(3000002), "Name: ");
  EXPECT_EQ(G().GameScreen.textInputActive, 0);
  EXPECT_EQ(G().TextInputResult, -1);
}

}  // namespace
