#include "demo/demo_name_entry.h"

#include <string>
#include <utility>
#include <vector>

#include "demo/demo_game.h"
#include "writers/event_writer.h"

namespace {

constexpr int32_t kTypedText = 3;
constexpr int32_t kMayCancel = 0x1000;
constexpr int32_t kLongestName = 8;
// The string branch's condition word: the string variable, compared (operator 0) for
// equality with the command's own text.
constexpr int32_t kTextEquals = 0 << 28;
constexpr const char* kBookHint = "My book of plants is in the house up north.";

}  // namespace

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
      commands[i] = EventCommand({101}, {"Before you go: what is your name?"}, indent);
      // A name left untold (Escape, or Enter on an empty field) gets a farewell of its own.
      commands.insert(
          commands.begin() + static_cast<std::ptrdiff_t>(i) + 1,
          {EventCommand({122, kDemoNameString, kTypedText | kMayCancel, kLongestName}, {}, indent),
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
