// The message and choice commands run through the real dispatcher against the real message
// and choice windows on the headless device: one frame is the contexts' updates, then the
// choice window's and the message window's, as the frame update orders them.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/gfx.h"
#include "platform/headless.h"
#include "presentation/choice_window.h"
#include "presentation/message_window.h"
#include "script_fixture.h"

namespace {

class FakeSystemValues : public SystemValueLink {
 public:
  std::map<int32_t, int32_t> numbers;
  std::map<int32_t, std::string> strings;
  int32_t GetSystemVariable(int32_t n) override { return numbers[n]; }
  void SetSystemVariable(int32_t n, int32_t value) override { numbers[n] = value; }
  std::string GetSystemString(int32_t n) override { return strings[n]; }
  void SetSystemString(int32_t n, const std::string& value) override { strings[n] = value; }
};

Game_EventCommand Message(const std::string& text, uint8_t indent = 0) {
  return Cmd(101, {}, indent, {text});
}
Game_EventCommand Choices(int32_t option, std::vector<std::string> texts, uint8_t indent = 0) {
  return Cmd(102, {option}, indent, std::move(texts));
}
// Option word: count, cancel value c (case c - 2), extra close options.
constexpr int32_t Option(int32_t count, int32_t cancel, int32_t extra = 0) {
  return count | cancel << 4 | extra << 8;
}
// Branch of a choice: case marker `stored`, then variable `var` = `value`.
std::vector<Game_EventCommand> ChoiceBranch(int32_t stored, int32_t var, int32_t value) {
  return {Cmd(402, {stored}), Calc(V(var), value, 0, kLits, 1)};
}

class MessageCommandsTest : public ScriptFixture {
 protected:
  MessageCommandsTest() {
    Gfx_SetGraphMode(640, 480, 32, 60);
    Gfx_SetDrawScreen(kGfxBackScreen);
    Game_FontCache& cache = G().FontCache;
    cache.DefaultFontName = "DejaVu Sans";
    cache.FontNames = {"DejaVu Sans", "IPAGothic", "DejaVu Sans", "DejaVu Sans"};
    cache.CharSets = {7, 7, 7, 7};
    cache.Clear();
    G().BasicData.settingWords[Game_BasicData::kWordVersion] = 320;
    G().GameSystem.typingSpeed = 3000;  // a whole line per frame
    for (Game_Text* text : {&message.text, &choices.text}) {
      text->Colors = {Gfx_MakeColor(255, 255, 255)};
      text->ColorListDirty = false;
    }
    InterpreterServices().systemLink = &system;
  }
  ~MessageCommandsTest() override { G().FontCache.Clear(); }

  // A fresh request record and an idle context (the windows are left as they are).
  void Fresh() {
    G().GameScreen = Game_Screen{};
    G().GameScreen.runState = 1;
    ctx.Reset(false);
  }
  // One frame: the contexts, then the windows; the input of the frame is then used up.
  void WindowFrame(std::vector<Game_Interpreter*> others = {}) {
    G().GameScreen.commandsThisFrame = 0;
    ctx.Update();
    for (Game_Interpreter* other : others) other->Update();
    choices.Update();
    message.Update();
    G().GameInput = Game_Input{};
  }
  // Frames until the choice window takes keys (open, typed out, no delay left).
  void UntilChoicesReady() {
    for (int i = 0;
         i < 60 && !(choices.open && choices.openDelay == 0 && choices.text.FullyShown()); ++i) {
      WindowFrame();
    }
    ASSERT_TRUE(choices.open);
  }
  void UntilMessageTyped() {
    for (int i = 0; i < 60 && !(message.open && message.text.FullyShown()); ++i) WindowFrame();
    ASSERT_TRUE(message.open);
  }
  // Starts the three-choice script: message, choices (one per case, then the end), and a
  // marker after the branch.
  void StartThreeChoices(int32_t option) {
    std::vector<Game_EventCommand> script = {Message("Pick one"),
                                             Choices(option, {"North", "East", "South"})};
    for (int32_t c : {2, 3, 4, 0, 1, 100, 101, 102}) {
      for (auto& command : ChoiceBranch(c, 1, c)) script.push_back(command);
    }
    script.push_back(Cmd(499));
    script.push_back(Calc(V(2), 7, 0, kLits));
    Start(script);
  }

  FakeSystemValues system;
  Game_MessageWindow message;
  Game_ChoiceWindow choices;
};

TEST_F(MessageCommandsTest, MessageAndChoicesOpenInOnePassAndTheSecondChoiceRunsItsBranch) {
  SetVar(1, -1);
  StartThreeChoices(Option(3, 1));
  Frame();
  const Game_Screen& screen = G().GameScreen;
  EXPECT_TRUE(ctx.waitMessage);
  EXPECT_EQ(ctx.pc, 2);  // past the message and the choice command
  EXPECT_EQ(screen.pendingMessage, "Pick one");
  EXPECT_EQ(screen.pendingChoices, "North\nEast\nSouth\n");
  EXPECT_TRUE(screen.choicesWithMessage);
  EXPECT_EQ(screen.messageOwner, &ctx);
  EXPECT_EQ(screen.choiceOwner, &ctx);
  EXPECT_EQ(screen.choiceTexts[1], "East");
  EXPECT_EQ(screen.choiceTexts[3], "");

  UntilChoicesReady();
  EXPECT_TRUE(message.open);
  G().GameInput.dirVerticalRepeat = 2;  // down: the second choice
  WindowFrame();
  G().GameInput.confirmPressed = true;
  WindowFrame();
  EXPECT_FALSE(ctx.waitMessage);
  EXPECT_EQ(ctx.branchStates[0], 3);
  EXPECT_TRUE(screen.pendingChoices.empty());
  EXPECT_EQ(screen.choiceOwner, nullptr);
  RunToEnd();
  EXPECT_EQ(Var(1), 3);
  EXPECT_EQ(Var(2), 7);
  EXPECT_FALSE(message.open);  // closed with its choices
  EXPECT_TRUE(screen.pendingMessage.empty());
}

struct KeyCase {
  const char* name;
  int32_t option;
  std::function<void(Game_Input&)> press;
  int32_t stored;  // -1: the window stays open
};

TEST_F(MessageCommandsTest, KeysAndOptionsGiveTheirBranchResults) {
  const KeyCase cases[] = {
      {"confirm first", Option(3, 1), [](Game_Input& in) { in.confirmPressed = true; }, 2},
      {"cancel as case 1", Option(3, 3), [](Game_Input& in) { in.cancelPressed = true; }, 3},
      {"cancel as case -2", Option(3, 0), [](Game_Input& in) { in.cancelPressed = true; }, 0},
      {"cancel off", Option(3, 1), [](Game_Input& in) { in.cancelPressed = true; }, -1},
      {"left", Option(3, 1, 1), [](Game_Input& in) { in.leftPressed = true; }, 100},
      {"right", Option(3, 1, 2), [](Game_Input& in) { in.rightPressed = true; }, 101},
      {"left not allowed", Option(3, 1, 2), [](Game_Input& in) { in.leftPressed = true; }, -1},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetVar(1, -1);
    StartThreeChoices(c.option);
    UntilChoicesReady();
    c.press(G().GameInput);
    WindowFrame();
    if (c.stored < 0) {
      EXPECT_TRUE(choices.open);
      EXPECT_TRUE(ctx.waitMessage);
      G().GameInput.confirmPressed = true;
      WindowFrame();
      EXPECT_EQ(ctx.branchStates[0], 2);
      continue;
    }
    EXPECT_FALSE(choices.open);
    EXPECT_EQ(ctx.branchStates[0], c.stored);
    RunToEnd();
    EXPECT_EQ(Var(1), c.stored);
    for (int i = 0; i < 3; ++i) WindowFrame();
  }
}

TEST_F(MessageCommandsTest, OptionWordDecoding) {
  struct Row {
    int32_t option, count, cancelCase, extra;
  } rows[] = {{Option(3, 1), 3, -1, 0},
              {Option(2, 0), 2, -2, 0},
              {Option(15, 15, 7), 15, 13, 7},
              {Option(4, 5, 4) | 0x7000, 4, 3, 4}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.option);
    Fresh();
    Start({Choices(row.option, {"a"})});
    Frame();
    const Game_Screen& screen = G().GameScreen;
    EXPECT_EQ(screen.choiceCount, row.count);
    EXPECT_EQ(screen.choiceCancelIndex, row.cancelCase);
    EXPECT_EQ(screen.choiceOptions, row.extra);
  }
}

TEST_F(MessageCommandsTest, ForcedCloseFromAnotherContext) {
  // With option 4 the forced close answers 100 (stored 102); without it, the choice under
  // the cursor.
  for (int32_t extra : {4, 0}) {
    SCOPED_TRACE(extra);
    SetVar(1, -1);
    StartThreeChoices(Option(3, 1, extra));
    UntilChoicesReady();
    G().GameInput.dirVerticalRepeat = 2;
    WindowFrame();
    Game_Interpreter parallel;
    parallel.Reset(false);
    parallel.RunOwnCopy(Script({Cmd(104)}));
    WindowFrame({&parallel});
    EXPECT_FALSE(choices.open);
    RunToEnd();
    EXPECT_EQ(Var(1), extra == 4 ? 102 : 3);
    for (int i = 0; i < 3; ++i) WindowFrame();
  }
}

TEST_F(MessageCommandsTest, EmptyChoicesAnswerAtOnceAsCancelled) {
  SetStr(1, "");
  SetVar(1, -1);
  std::vector<Game_EventCommand> script = {Choices(Option(2, 3), {"", "\\s[1]"})};
  for (int32_t c : {2, 3}) {
    for (auto& command : ChoiceBranch(c, 1, c)) script.push_back(command);
  }
  script.push_back(Cmd(499));
  Start(script);
  Frame();
  const Game_Screen& screen = G().GameScreen;
  EXPECT_FALSE(ctx.waitMessage);
  EXPECT_TRUE(screen.pendingChoices.empty());
  EXPECT_EQ(ctx.commands(), nullptr);  // ran on to its end in the same frame
  EXPECT_EQ(Var(1), 3);

  // With a message: the message stays on screen, not bound to the choices.
  Start({Message("Hi"), Choices(Option(2, 3), {})});
  Frame();
  EXPECT_FALSE(ctx.waitMessage);
  EXPECT_EQ(screen.pendingMessage, "Hi");
  EXPECT_FALSE(screen.choicesWithMessage);
  EXPECT_EQ(ctx.branchStates[0], 3);
}

TEST_F(MessageCommandsTest, EmptyMessageWrapDelayFaceAndClipboard) {
  Start({Message("\\s[1]")});
  Frame();
  const Game_Screen& screen = G().GameScreen;
  EXPECT_EQ(screen.pendingMessage, " ");
  EXPECT_EQ(screen.lastMessageText, "");
  EXPECT_TRUE(ctx.waitMessage);
  UntilMessageTyped();
  G().GameInput.confirmPressed = true;
  WindowFrame();
  EXPECT_FALSE(ctx.waitMessage);
  RunToEnd();

  system.numbers[10] = 7;
  system.strings[26] = "[";
  system.strings[27] = "]";
  G().ClipBoard_Use = 1;
  G().MainText_to_ClipBoard = 1;
  SetVar(3, 42);
  Start({Message("@5\n\\c[2]Hi \\v[3]")});
  Frame();
  EXPECT_EQ(system.numbers[0], 5);  // the face
  EXPECT_EQ(screen.pendingMessageDelay, 7);
  EXPECT_EQ(screen.pendingMessage, "[" + std::string("\x01\x06\x02\x0E\x0E\x10\x01", 7) + "Hi 42]");
  EXPECT_EQ(screen.lastMessageText, screen.pendingMessage);
  EXPECT_EQ(Headless_Clipboard(), "[Hi 42]");
}

TEST_F(MessageCommandsTest, NoClipboardUnlessBothSettingsAskForIt) {
  G().ClipBoard_Use = 1;
  G().MainText_to_ClipBoard = 1;
  Start({Message("first")});
  Frame();
  ASSERT_EQ(Headless_Clipboard(), "first");
  Fresh();
  G().ClipBoard_Use = 0;
  Start({Message("second")});
  Frame();
  EXPECT_EQ(G().GameScreen.pendingMessage, "second");
  EXPECT_EQ(Headless_Clipboard(), "first");
}

TEST_F(MessageCommandsTest, ASecondContextWaitsWhileAnyTextIsPending) {
  Game_Interpreter parallel;
  parallel.Reset(false);
  parallel.RunOwnCopy(Script({Message("second"), Calc(V(5), 1, 0, kLits)}));
  Start({Message("first")});
  WindowFrame({&parallel});
  const Game_Screen& screen = G().GameScreen;
  EXPECT_EQ(screen.pendingMessage, "first");
  EXPECT_EQ(parallel.pc, 0);  // runs the message command again next frame
  EXPECT_FALSE(parallel.waitMessage);
  for (int i = 0; i < 5; ++i) WindowFrame({&parallel});
  EXPECT_EQ(parallel.pc, 0);
  UntilMessageTyped();
  G().GameInput.confirmPressed = true;
  WindowFrame({&parallel});  // the window closes after the contexts ran
  EXPECT_TRUE(screen.pendingMessage.empty());
  WindowFrame({&parallel});
  EXPECT_EQ(screen.pendingMessage, "second");
  EXPECT_EQ(screen.messageOwner, &parallel);
  EXPECT_EQ(Var(5), 0);

  // Pending choices alone hold a message back too.
  Fresh();
  G().GameScreen.pendingChoices = "x\n";
  Start({Message("third")});
  Frame();
  EXPECT_EQ(ctx.pc, 0);
  EXPECT_TRUE(G().GameScreen.pendingMessage.empty());
}

TEST_F(MessageCommandsTest, AtMostTenChoicesAreTaken) {
  std::vector<std::string> texts;
  for (int i = 0; i < 12; ++i) texts.push_back("c" + std::to_string(i));
  Start({Choices(Option(15, 1), texts)});
  Frame();
  const Game_Screen& screen = G().GameScreen;
  EXPECT_EQ(screen.pendingChoices, "c0\nc1\nc2\nc3\nc4\nc5\nc6\nc7\nc8\nc9\n");
  EXPECT_EQ(screen.choiceTexts[9], "c9");
}

TEST_F(MessageCommandsTest, AnOwnerDestroyedWhileItsMessageShowsIsForgotten) {
  {
    Game_Interpreter parallel;
    parallel.Reset(false);
    parallel.RunOwnCopy(Script({Message("bye"), Choices(Option(2, 1), {"a", "b"})}));
    WindowFrame({&parallel});
    ASSERT_EQ(G().GameScreen.choiceOwner, &parallel);
  }
  EXPECT_EQ(G().GameScreen.messageOwner, nullptr);
  EXPECT_EQ(G().GameScreen.choiceOwner, nullptr);
  UntilChoicesReady();
  G().GameInput.confirmPressed = true;
  WindowFrame();  // closes without writing through the freed context
  EXPECT_FALSE(choices.open);
  EXPECT_TRUE(G().GameScreen.pendingChoices.empty());
}

}  // namespace
