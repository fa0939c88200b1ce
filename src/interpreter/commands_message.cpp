// The message and choice commands: they hand their expanded texts to the message and choice
// windows through the screen request record and make the context wait; the window that
// closes releases the context and, for choices, stores the chosen case + 2 in the branch
// state of the choice command's indent, where the case markers read it. While any message
// or choice text is pending, every further message or choice command (from any context)
// runs again next frame.
#include <algorithm>
#include <cstddef>
#include <string>

#include "data/file_utils.h"
#include "data/text_utils.h"
#include "game_globals.h"
#include "interpreter/command_args.h"
#include "interpreter/interpreter.h"
#include "interpreter/text_codes.h"

namespace {

constexpr int32_t kShowChoicesCode = 102;
constexpr size_t kMaxChoices = 10;
// System variable 10: frames before the message window opens.
constexpr int32_t kMessageDelayVariable = 10;
// System strings 26 and 27: put before and after every message text.
constexpr int32_t kMessagePrefixString = 26;
constexpr int32_t kMessageSuffixString = 27;

bool TextPending(const Game_Screen& screen) {
  return !screen.pendingMessage.empty() || !screen.pendingChoices.empty();
}

Game_TextExpansion ExpansionFor(const Game_Interpreter& context) {
  Game_TextExpansion options;
  options.eventId = context.eventId;
  options.commonEventId = context.commonEventId;
  options.mapId = context.mapId;
  return options;
}

}  // namespace

bool Game_Interpreter::CmdShowMessage() {
  Game_Globals& g = G();
  Game_Screen& screen = g.GameScreen;
  if (TextPending(screen)) return false;
  const Game_EventCommand& command = *currentCommand();

  Game_TextExpansion options = ExpansionFor(*this);
  options.wrap = true;
  options.prefix = g.GameVariables.GetSystemString(kMessagePrefixString);
  options.suffix = g.GameVariables.GetSystemString(kMessageSuffixString);
  options.faceLine = true;
  std::string text = ExpandTextCodes(CommandString(command, 0), options);

  waitMessage = true;
  screen.messageState() = 1;
  screen.messageOwner = this;
  // An empty message still opens the window.
  screen.pendingMessage = text.empty() ? std::string(" ") : text;
  screen.messageDelay() = g.GameVariables.GetSystemVariable(kMessageDelayVariable);
  if (g.ClipBoard_Use >= 1 && g.MainText_to_ClipBoard >= 1) {
    CopyTextToClipboard(StripTextCodes(text));
  }
  screen.lastMessageText = std::move(text);
  screen.closeMessageRequest = false;
  advanceAfterMessage = true;

  // A choice command right after the message opens with it; the update then steps past it.
  const Game_EventCommand* next = CommandAt(pc + 1);
  if (next && next->Code() == kShowChoicesCode) {
    ++pc;
    screen.messageWithChoices() = true;
    screen.choicesClosedWithMessage() = false;
    if (!OpenChoices(*next)) screen.messageWithChoices() = false;
  }
  return true;
}

bool Game_Interpreter::CmdShowChoices() {
  Game_Screen& screen = G().GameScreen;
  if (TextPending(screen)) return false;
  screen.messageWithChoices() = false;
  screen.choicesClosedWithMessage() = false;
  OpenChoices(*currentCommand());
  return true;
}

bool Game_Interpreter::OpenChoices(Game_EventCommand command) {
  Game_Screen& screen = G().GameScreen;
  const int32_t option = CommandArg(command, 1);
  screen.closeChoicesRequest = false;
  screen.choiceCount = option & 0xF;
  for (std::string& text : screen.choiceTexts) text.clear();

  const Game_TextExpansion options = ExpansionFor(*this);
  bool anyText = false;
  const size_t count = std::min(command.strings.size(), kMaxChoices);
  for (size_t i = 0; i < count; ++i) {
    std::string text = ExpandTextCodes(command.strings[i], options);
    anyText = anyText || !text.empty();
    screen.pendingChoices += text;
    screen.pendingChoices += '\n';
    screen.choiceTexts[i] = std::move(text);
  }

  waitMessage = true;
  screen.choiceCancelCase() = ((option >> 4) & 0xF) - 2;
  screen.choiceOptions = (option >> 8) & 0xF;
  const int32_t indent = command.indent;
  screen.choiceIndent = indent;
  screen.choiceOwner = this;
  if (anyText) return true;

  // Nothing to show: answered at once as though cancelled; a message opened in the same
  // pass stays on screen while the context runs on.
  screen.closeChoicesRequest = true;
  screen.closeMessageRequest = false;
  screen.pendingChoices.clear();
  if (indent >= 0 && static_cast<size_t>(indent) < branchStates.size()) {
    branchStates[static_cast<size_t>(indent)] = screen.choiceCancelCase() + 2;
  }
  waitMessage = false;
  return false;
}
