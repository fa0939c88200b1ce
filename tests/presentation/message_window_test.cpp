// The message and choice windows driven frame by frame with scripted input.
#include <gtest/gtest.h>

#include "interpreter/interpreter.h"
#include "presentation/choice_window.h"
#include "presentation/message_window.h"
#include "text_fixture.h"

namespace texttest {
namespace {

class WindowTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    // The fixture pins this setting byte and the version word before each test, so every window
    // test starts from the same values.
    G().BasicData.settingBytes[11] = 0;
    G().BasicData.settingWords[Game_BasicData::kWordVersion] = 320;
    // Both windows get one white colour with the dirty flag cleared, so drawn text leaves ink that
    // InkCount can see.
    for (Game_Text* text : {&message.text, &choices.text}) {
      text->Colors = {Gfx_MakeColor(255, 255, 255)};
      text->ColorListDirty = false;
    }
  }
  // One frame: the choice window's update, the message window's, then both drawn.
  void Frame(int count = 1) {
    for (int i = 0; i < count; ++i) {
      choices.Update();
      message.Update();
      Gfx_ClearScreen();
      message.Draw();
      choices.Draw();
      // Input is reset after each frame, so a press set before Frame(n) lasts only for the first
      // of the n frames.
      G().GameInput = Game_Input{};
    }
  }
  Game_MessageWindow message;
  Game_ChoiceWindow choices;
  // The interpreter whose waitMessage flag the windows clear and whose branchStates the choice
  // window fills.
  Game_Interpreter owner;
};

TEST_F(WindowTest, MessageTypesPausesAndClosesOnConfirm) {
  Game_Screen& screen = G().GameScreen;
  G().GameSystem.typingSpeed = 120;  // 4 units per frame
  screen.pendingMessageDelay = 1;
  screen.pendingMessage = "Hello" + Token(15) + "World";
  screen.messageWaitState = 1;
  screen.messageOwner = &owner;
  owner.waitMessage = true;

  Frame();  // opens; the delay frame comes next
  EXPECT_TRUE(message.open);
  EXPECT_TRUE(screen.messageShowing);
  EXPECT_EQ(message.text.OriginX, 16.0f);
  EXPECT_EQ(message.text.OriginY, 304.0f);
  EXPECT_EQ(InkCount(), 0);
  Frame();  // the delay ends
  Frame();  // 4 units typed
  EXPECT_EQ(message.text.ShownCount, 4.0);
  EXPECT_GT(InkCount(), 0);
  // Three more frames bring the count to 16 units, past "Hello" to the token, where typing stops
  // and waits for a key with the text unfinished.
  Frame(3);
  EXPECT_TRUE(message.text.KeyWait);
  EXPECT_FALSE(message.text.FullyShown());
  Frame(5);  // paused: nothing more is typed
  EXPECT_TRUE(message.text.KeyWait);
  EXPECT_TRUE(message.cursorShown);
  G().GameInput.confirmPressed = true;
  Frame();
  EXPECT_FALSE(message.text.KeyWait);
  EXPECT_TRUE(message.open);  // confirm resumed, did not close
  Frame(4);
  EXPECT_TRUE(message.text.FullyShown());
  EXPECT_TRUE(owner.waitMessage);
  // With the text fully shown, cancel closes the window and resets the screen's message fields:
  // the owner stops waiting, the pending text empties, messageOwner goes null and messageWaitState
  // becomes -1.
  G().GameInput.cancelPressed = true;
  Frame();
  EXPECT_FALSE(message.open);
  EXPECT_FALSE(owner.waitMessage);
  EXPECT_TRUE(screen.pendingMessage.empty());
  EXPECT_EQ(screen.messageOwner, nullptr);
  EXPECT_EQ(screen.messageWaitState, -1);
}

TEST_F(WindowTest, ForceCloseMidTypingAndTheMouseOnlyWhenEnabled) {
  Game_Screen& screen = G().GameScreen;
  G().GameSystem.messageOpenDelay = 0;
  screen.pendingMessage = "A long message that types for a while";
  Frame(2);
  EXPECT_TRUE(message.open);
  // This press falls only on the first of the ten frames; the message still finishes typing within
  // them.
  G().GameInput.mouseLeftPressed = true;
  Frame(10);
  EXPECT_TRUE(message.text.FullyShown());
  G().GameInput.mouseLeftPressed = true;
  Frame();
  EXPECT_TRUE(message.open);  // mouse clicks are off
  G().GameSystem.mouseEnabled = 1;
  G().GameInput.mouseLeftPressed = true;
  Frame();
  EXPECT_FALSE(message.open);

  screen.pendingMessage = "Another long message";
  Frame(2);
  ASSERT_TRUE(message.open);
  // A close request shuts the window in one frame, even while the text is still typing.
  screen.closeMessageRequest = true;
  Frame();
  EXPECT_FALSE(message.open);
}

// Choice tests open a list through Show and read the stored result; the stored value is the chosen
// index plus 2.
class ChoiceTest : public WindowTest {
 protected:
  void Show(const std::string& texts, int count, int cancel) {
    Game_Screen& screen = G().GameScreen;
    screen.pendingChoices = texts;
    screen.choiceCount = count;
    screen.choiceCancelIndex = cancel;
    screen.choiceIndent = 3;
    screen.choiceOwner = &owner;
    owner.waitMessage = true;
    Frame(12);  // open delay of 4, then typing at 8 units per frame
    ASSERT_TRUE(choices.open);
    ASSERT_TRUE(choices.text.FullyShown());
  }
  // Show uses indent 3, and the indent selects the branchStates slot that receives the result.
  int32_t Result() const { return owner.branchStates[3]; }
};

TEST_F(ChoiceTest, CursorWrapsAndConfirmStoresTheCase) {
  Show("One\nTwo\nThree\nFour\nFive", 5, -1);
  EXPECT_EQ(choices.cursor, 0);
  EXPECT_EQ(G().GameScreen.choiceCursorShown, 0);
  // A repeat of 8 moves up and 2 moves down, both wrapping: up from 0 goes to 4, down from 4 goes
  // to 0, and the next down lands on 1.
  G().GameInput.dirVerticalRepeat = 8;
  Frame();
  EXPECT_EQ(choices.cursor, 4);
  G().GameInput.dirVerticalRepeat = 2;
  Frame();
  EXPECT_EQ(choices.cursor, 0);
  G().GameInput.dirVerticalRepeat = 2;
  Frame();
  G().GameInput.cancelPressed = true;  // cancel is not allowed here
  Frame();
  EXPECT_TRUE(choices.open);
  G().GameInput.confirmPressed = true;
  Frame();
  EXPECT_FALSE(choices.open);
  EXPECT_EQ(Result(), 1 + 2);
  EXPECT_FALSE(owner.waitMessage);
  EXPECT_EQ(G().GameScreen.choiceIndent, -1);
}

TEST_F(ChoiceTest, ZeroHeightLinesAreSkipped) {
  // Line 1 holds only a height-0 token and a pen move, so it has height 0.
  const std::string empty = Token(4, Digits(0, 2) + "\x01") + Token(29, Digits(5000, 2) + "\x01");
  Show("One\n" + empty + "\nThree", 3, -1);
  ASSERT_EQ(choices.text.LineHeights[1], 0);
  G().GameInput.dirVerticalRepeat = 2;
  Frame();
  EXPECT_EQ(choices.cursor, 2);
  G().GameInput.dirVerticalRepeat = 8;
  Frame();
  EXPECT_EQ(choices.cursor, 0);
}

TEST_F(ChoiceTest, CancelAndConfirmInOneFrameKeepTheConfirmedChoice) {
  Show("One\nTwo\nThree", 3, 2);
  G().GameInput.dirVerticalRepeat = 2;
  Frame();
  // Both keys in one frame: confirm wins, so cursor 1 stores 3 rather than cancel index 2 stored
  // as 4.
  G().GameInput.confirmPressed = true;
  G().GameInput.cancelPressed = true;
  Frame();
  EXPECT_EQ(Result(), 1 + 2);
}

TEST_F(ChoiceTest, CancelGivesTheCancelCase) {
  Show("One\nTwo\nThree", 3, 2);
  G().GameInput.cancelPressed = true;
  Frame();
  EXPECT_EQ(Result(), 2 + 2);
}

TEST_F(ChoiceTest, TheMousePicksALine) {
  G().GameSystem.mouseEnabled = 1;
  Show("One\nTwo\nThree", 3, -1);
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  ASSERT_TRUE(choices.ChoiceRect(2, x1, y1, x2, y2));
  G().GameInput.mouseX = (x1 + x2) / 2;
  G().GameInput.mouseY = (y1 + y2) / 2;
  G().GameInput.mouseLeftPressed = true;
  Frame();
  EXPECT_EQ(Result(), 2 + 2);
}

TEST_F(ChoiceTest, NextCursorIsClampedAndACountBelowOneCancels) {
  // A next cursor of 7 with three choices is clamped to the last index, 2, and is then consumed,
  // which resets it to 0.
  G().GameSystem.nextChoiceCursor = 7;
  Show("One\nTwo\nThree", 3, -1);
  EXPECT_EQ(choices.cursor, 2);
  EXPECT_EQ(G().GameSystem.nextChoiceCursor, 0);
  G().GameInput.confirmPressed = true;
  Frame();

  Game_Screen& screen = G().GameScreen;
  screen.pendingChoices = "One";
  // A count below one closes without opening and stores the cancel index, 1 + 2 = 3.
  screen.choiceCount = 0;
  screen.choiceCancelIndex = 1;
  screen.choiceIndent = 3;
  screen.choiceOwner = &owner;
  Frame();
  EXPECT_FALSE(choices.open);
  EXPECT_EQ(Result(), 1 + 2);
}

TEST_F(WindowTest, AttachedChoicesWaitForTheMessageAndCloseItWithThem) {
  Game_Screen& screen = G().GameScreen;
  G().GameSystem.messageOpenDelay = 0;
  screen.pendingMessage = "Pick";
  screen.messageWaitState = 1;
  screen.messageOwner = &owner;
  // With choices attached, the choice list opens only after the message, and confirming it closes
  // both; indent 0 sends the result to branchStates[0].
  screen.choicesWithMessage = true;
  screen.pendingChoices = "Yes\nNo";
  screen.choiceCount = 2;
  screen.choiceCancelIndex = -1;
  screen.choiceIndent = 0;
  screen.choiceOwner = &owner;
  owner.waitMessage = true;
  Frame(2);
  EXPECT_TRUE(message.open);
  EXPECT_FALSE(choices.open);
  G().GameInput.confirmPressed = true;  // ignored by the message with choices attached
  Frame(20);
  EXPECT_TRUE(message.open);
  EXPECT_TRUE(choices.open);
  G().GameInput.confirmPressed = true;
  Frame();
  EXPECT_FALSE(choices.open);
  EXPECT_FALSE(message.open);
  EXPECT_EQ(owner.branchStates[0], 0 + 2);
}

}  // namespace
}  // namespace texttest
