#include "demo/demo_name_entry.h"

#include <string>
#include <utility>
#include <vector>

#include "demo/demo_game.h"
#include "demo/demo_pictures.h"
#include "interpreter/variable_ids.h"
#include "writers/event_writer.h"

namespace {

constexpr int32_t kTypedText = 3;
constexpr int32_t kMayCancel = 0x1000;
constexpr int32_t kLongestName = 8;
// The field's place: system variables 40 and 41.
constexpr int32_t kFieldXVariable = varid::kSystemVariables + 40;
constexpr int32_t kFieldYVariable = varid::kSystemVariables + 41;
// The string branch's condition word: the string variable, compared (operator 0) for
// equality with the command's own text.
constexpr int32_t kTextEquals = 0 << 28;
constexpr const char* kBookHint = "My book of plants is in the house up north.";

}  // namespace

std::string DemoNameQuestion() {
  return "Before you go: what is your name?\n(" + std::to_string(kLongestName) +
         " letters at most)";
}

void AddDemoNameEntry(Writer_GameFolder& game) {
  for (Game_MapEventData& event : game.maps[0].map.events) {
    if (event.id != kDemoGardenerEvent) continue;
    std::vector<Game_EventCommand>& commands = event.pages[0].commands;
    for (size_t i = 0; i < commands.size(); ++i) {
      const Game_EventCommand& c = commands[i];
      if (c.args.empty() || c.args[0] != 101 || c.strings.empty() ||
          c.strings[0] != "Take care on your way!") {
        continue;
      }
      const uint8_t indent = c.indent;
      const auto inner = static_cast<uint8_t>(indent + 1);
      // The question stands on the panel where his words do, with the field under it, for
      // as long as the field is open (a message would have to close before the field opens).
      commands[i] = DemoShowTextPicture(kDemoQuestionPicture, DemoNameQuestion(), kDemoQuestionX,
                                        kDemoQuestionY, indent);
      // A name left untold (Escape, or Enter on an empty field) gets a farewell of its own.
      commands.insert(
          commands.begin() + static_cast<std::ptrdiff_t>(i) + 1,
          {EventCommand({121, kFieldXVariable, kDemoNameFieldX, 0, kDemoLiteralOperands}, {},
                        indent),
           EventCommand({121, kFieldYVariable, kDemoNameFieldY, 0, kDemoLiteralOperands}, {},
                        indent),
           EventCommand({122, kDemoNameString, kTypedText | kMayCancel, kLongestName}, {}, indent),
           DemoErasePicture(kDemoQuestionPicture, indent),
           EventCommand({112, 1, kDemoNameString | kTextEquals}, {""}, indent),
           EventCommand({401, 1}, {}, indent),
           EventCommand({101}, {"Take care on your way!\n" + std::string(kBookHint)}, inner),
           EventCommand({420, 0}, {}, indent),
           EventCommand({101},
                        {"Take care on your way, \\c[2]\\s[0]\\c[0]!\n" + std::string(kBookHint)},
                        inner),
           EventCommand({499}, {}, indent)});
      return;
    }
  }
}
