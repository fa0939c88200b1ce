// Event command 122, the string operation: sets, appends, cuts lines and characters off a
// source variable, searches, removes, replaces, strips tokens, reads and writes files,
// lists folders, answers queries and opens the text-input field; the result goes to a
// variable through a last expansion of the operand.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "catalogue/catalogue.h"
#include "data/text_utils.h"
#include "game_globals.h"
#include "interpreter/command_args.h"
#include "interpreter/event_location.h"
#include "interpreter/interpreter.h"
#include "interpreter/interpreter_hooks.h"
#include "interpreter/string_operation.h"
#include "platform/chars.h"
#include "platform/font.h"
#include "platform/inp.h"
#include "presentation/font_cache.h"

namespace {

// The option word's low four bits pick the source; bit 0x10 makes args[1] a variable whose number
// is the target ID; the operation sits in the bits of 0x40F00, so two operations use bit 0x40000.
constexpr int32_t kSourceMask = 0xF;
constexpr int32_t kIndirectTarget = 0x10;
constexpr int32_t kOperationMask = 0x40F00;
constexpr int32_t kInputMayCancel = 0x1000;
constexpr int32_t kInputStartsWithTarget = 0x2000;

// kTyped reads nothing itself: it opens the text-input field and leaves the operand empty.
enum Source : int32_t { kString0 = 0, kVariable = 1, kVariableIndirect = 2, kTyped = 3 };

// Values are the option word masked with kOperationMask, so 0x40000 and 0x40100 lie outside the
// 0xF00 nibble.
enum Operation : int32_t {
  kSet = 0x000,
  kAppend = 0x100,
  kFirstLine = 0x200,
  kCutFirstLine = 0x300,
  kCutFirstCharacter = 0x400,
  kReadFile = 0x500,
  kWriteFile = 0x600,
  kListFolder = 0x700,
  kRemoveAll = 0x800,
  kReplaceAll = 0x900,
  kBefore = 0xA00,
  kAfter = 0xB00,
  kBase64 = 0xE00,
  kAppendToo = 0xF00,
  kStripTokens = 0x40000,
  kCutLastCharacter = 0x40100,
};

// Operations that start from the target's text; all others start empty.
bool StartsFromTarget(int32_t operation) {
  switch (operation) {
    case kAppend:
    case kWriteFile:
    case kRemoveAll:
    case kReplaceAll:
    case kBefore:
    case kAfter:
    case kAppendToo:
      return true;
    default:
      return false;
  }
}

// Any masked value not listed here is run as kSet, e.g. 0x40A00 sets the target.
bool IsKnown(int32_t operation) {
  switch (operation) {
    case kSet:
    case kAppend:
    case kFirstLine:
    case kCutFirstLine:
    case kCutFirstCharacter:
    case kReadFile:
    case kWriteFile:
    case kListFolder:
    case kRemoveAll:
    case kReplaceAll:
    case kBefore:
    case kAfter:
    case kBase64:
    case kAppendToo:
    case kStripTokens:
    case kCutLastCharacter:
      return true;
    default:
      return false;
  }
}

// The bytes of the character or token at `i`. A token spans at least two bytes, so a loop
// that cuts characters off a text always makes progress; a byte that starts no character
// counts as one (`valid` false). Never past the text's end.
size_t CharacterLength(std::string_view text, size_t i, bool& valid) {
  // Precondition: i < text.size(); 65001 is the UTF-8 code page, so the lead byte gives the
  // length.
  valid = true;
  const size_t left = text.size() - i;
  if (text[i] == '\x01') return std::min(left, std::max<size_t>(2, TextTokenSize(text, i)));
  const int n = Char_GetCharBytes(static_cast<unsigned char>(text[i]), 65001);
  if (n <= 0) {
    valid = false;
    return 1;
  }
  return std::min(left, static_cast<size_t>(n));
}

// Only the operand is cleaned this way; the target's text keeps its carriage returns.
void RemoveCarriageReturns(std::string& text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
}

}  // namespace

bool Game_Interpreter::CmdStringOperation() {
  const Game_EventCommand& command = *currentCommand();
  Game_Globals& g = G();
  const int32_t option = CommandArg(command, 2);
  const int32_t source = option & kSourceMask;
  int32_t operation = option & kOperationMask;
  // Unknown combinations fall back to a plain set instead of doing nothing.
  if (!IsKnown(operation)) operation = kSet;
  const int32_t sourceId = CommandArg(command, 3);
  // Without a fifth argument the file helpers get no encoding.
  const std::optional<int32_t> encoding =
      command.args.size() >= 5 ? std::optional<int32_t>(command.args[4]) : std::nullopt;

  // The typed text waits for any other open field before anything is read.
  if (source == kTyped && g.GameScreen.textInputActive) return false;

  // With the indirect bit, args[1] is read as a number and that number is the variable ID written
  // at the end.
  const int32_t target =
      option & kIndirectTarget ? ReadNumber(CommandArg(command, 1)) : CommandArg(command, 1);
  std::string current = StartsFromTarget(operation) ? ReadString(target) : std::string();
  std::string operand;
  switch (source) {
    case kString0:
      operand = ExpandCommandText(*this, CommandString(command, 0));
      break;
    case kVariable:
      operand = ReadString(sourceId);
      break;
    // A number slot holds the ID of the string variable to read; any other ID is read directly.
    case kVariableIndirect:
      operand = g.GameVariables.IsNumberSlot(sourceId) ? ReadString(ReadNumber(sourceId))
                                                       : ReadString(sourceId);
      break;
    case kTyped:
      OpenTextInput(target, option, current);
      // The typed text is not in hand yet, so the command writes an empty result to the target
      // now.
      current.clear();
      break;
    default:
      break;
  }

  // Where the cutting operations hand back what they cut away.
  const auto giveBack = [&](const std::string& rest, bool byNumberSlot) {
    if (source == kVariable) {
      WriteString(sourceId, rest);
    } else if (source == kVariableIndirect) {
      WriteString(byNumberSlot ? ReadNumber(sourceId) : sourceId, rest);
    }
  };
  // True when sourceId cannot be read as text; the rest then goes to the ID held in its number.
  const auto indirectByText = [&] {
    return source == kVariableIndirect && ReadString(sourceId) == "<<ERROR>>";
  };

  switch (operation) {
    case kFirstLine:
    case kCutFirstLine: {
      RemoveCarriageReturns(operand);
      // With "ab\ncd", p is 2: the target gets "ab" and a cut gives back "cd"; without a newline
      // the whole operand is kept and the rest is empty.
      const int32_t p = FindInCodedText(operand, "\n", 0);
      if (operation == kCutFirstLine) {
        giveBack(p < 0 ? std::string() : operand.substr(static_cast<size_t>(p) + 1),
                 source == kVariableIndirect && g.GameVariables.IsNumberSlot(sourceId));
      }
      if (p >= 0) operand.resize(static_cast<size_t>(p));
      break;
    }
    case kCutFirstCharacter: {
      size_t n = 0;
      if (!operand.empty()) {
        bool valid = true;
        n = CharacterLength(operand, 0, valid);
        // An invalid lead byte is still cut as one byte after the error is reported.
        if (!valid) {
          ReportError(LookupMessageUtf8("【文字列操作】処理に失敗しました。ファイル読み込み時の"
                                        "文字コードが違う可能性があります(内部処理はUTF-8)"),
                      operand, FormatEventLocation());
        }
      }
      giveBack(operand.substr(n), indirectByText());
      operand.resize(n);
      break;
    }
    case kCutLastCharacter: {
      size_t start = 0;
      // The loop ends with `start` at the last character's first byte: "abc" gives back "ab" and
      // keeps "c"; an empty operand gives back "".
      for (size_t i = 0; i < operand.size();) {
        start = i;
        bool valid = true;
        i += CharacterLength(operand, i, valid);
      }
      giveBack(operand.substr(0, start), indirectByText());
      operand.erase(0, start);
      break;
    }
    case kStripTokens:
      // Only the stripped operand reaches the target.
      current.clear();
      operand = StripTextCodes(operand);
      break;
    // The operand is cleared afterwards so the final step appends nothing.
    case kRemoveAll: {
      // Each search starts again at the beginning, so a match formed by a removal goes too.
      for (int32_t p = FindInCodedText(current, operand, 0); p >= 0;
           p = FindInCodedText(current, operand, 0)) {
        current.erase(static_cast<size_t>(p), operand.size());
      }
      operand.clear();
      break;
    }
    case kReplaceAll: {
      const std::string replacement = ExpandCommandText(*this, CommandString(command, 1));
      int32_t p = FindInCodedText(current, operand, 0);
      while (p >= 0) {
        // The search resumes after the inserted text, so a replacement that contains the operand
        // is not replaced again: "aa" with "a" to "ab" gives "abab".
        current.replace(static_cast<size_t>(p), operand.size(), replacement);
        const int64_t next = int64_t{p} + static_cast<int64_t>(replacement.size());
        // Stops rather than pass a position that no longer fits the search's 32-bit index.
        if (next > INT32_MAX) break;
        p = FindInCodedText(current, operand, static_cast<int32_t>(next));
      }
      operand.clear();
      break;
    }
    case kBefore:
    case kAfter: {
      RemoveCarriageReturns(operand);
      // For "key=val" and "=", kBefore keeps "key" and kAfter keeps "val".
      const int32_t p = FindInCodedText(current, operand, 0);
      if (p < 0) {
        current = "<<NotFound>>";
      } else if (operation == kBefore) {
        current.resize(static_cast<size_t>(p));
      } else {
        current.erase(0, static_cast<size_t>(p) + operand.size());
      }
      operand.clear();
      break;
    }
    case kReadFile: {
      // A query answer takes precedence over a file; with neither, the target is left unchanged.
      string_operation::Outcome answer = string_operation::AnswerQuery(*this, operand);
      if (!answer) answer = string_operation::ReadTextFile(operand, encoding);
      if (!answer) return true;
      operand = std::move(*answer);
      break;
    }
    case kBase64: {
      string_operation::Outcome answer = string_operation::ReadFileAsBase64(operand);
      if (!answer) return true;
      operand = std::move(*answer);
      break;
    }
    // The target's text is written to the file named by the operand; the target itself is not
    // written.
    case kWriteFile:
      string_operation::WriteTextFile(operand, current, encoding);
      return true;
    case kListFolder: {
      string_operation::Outcome answer = string_operation::ListFolder(operand);
      if (!answer) return true;
      operand = std::move(*answer);
      break;
    }
    default:  // set and append: the final step does it
      break;
  }

  // The operand is expanded once more here; a number slot gets the leading integer, so "42abc"
  // stores 42.
  current += ExpandCommandText(*this, operand);
  if (g.GameVariables.IsNumberSlot(target)) {
    WriteNumber(target, ParseLeadingInt(current));
  } else {
    WriteString(target, current);
  }
  return true;
}

// Marks the field active and sets the result to 1 before the field is made.
void Game_Interpreter::OpenTextInput(int32_t target, int32_t option, const std::string& current) {
  Game_Globals& g = G();
  g.GameScreen.textInputActive = 1;
  g.TextInputResult = 1;

  const std::vector<int8_t>& bytes = g.BasicData.settingBytes;
  // Smooth type 2 is used when setting byte 14 is absent or zero, else type 0.
  const bool smooth = bytes.size() <= 14 || bytes[14] == 0;
  Font_SetDefaultSize(g.ScreenScale * g.GameSystem.messageFontSize);
  Font_SetDefault(g.GameSystem.fontNames.empty() ? std::string() : g.GameSystem.fontNames[0], -1);
  Font_SetDefaultThickness(GetFontThickness());
  Font_SetDefaultType(smooth ? 2 : 0);
  Inp_RefreshIme();

  // Older and code-page games count bytes, so their limits allow half as much again.
  int64_t maximum = ReadNumber(CommandArg(*currentCommand(), 3));
  // The length comes from args[3], the same argument as sourceId: 10 becomes 15 for such games,
  // then the result is kept within 4 to 5000.
  if (GameDataVersion() < 230 || g.BasicData.isUtf8 == 0) maximum = maximum * 3 / 2;
  maximum = std::clamp<int64_t>(maximum, 4, 5000);

  const bool mayCancel = (option & kInputMayCancel) != 0;
  textInput = Inp_MakeTextInput(static_cast<int>(maximum), mayCancel ? 1 : 0, 0, 0, 0, 0);
  // Holds the inverse of the cancel flag passed to the field.
  textInputNoCancel = mayCancel ? 0 : 1;
  Inp_ActivateTextInput(textInput);
  if (option & kInputStartsWithTarget) {
    // The target's text is shown with each "\x01\x02\x01" sequence turned into a backslash.
    Inp_SetTextInputString(textInput, ReplaceAll(ReadString(target), "\x01\x02\x01", "\\"));
  }
  // The target ID and the starting text are stored on the interpreter with the field.
  textInputTarget = target;
  textInputText = current;
}
