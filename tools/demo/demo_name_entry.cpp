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
      commands[i] = EventCommand({101}, {"Before you go: what is your name?"}, indent);
      commands.insert(
          commands.begin() + static_cast<std::ptrdiff_t>(i) + 1,
          {EventCommand({122, kDemoNameString, kTypedText | kMayCancel, kLongestName}, {}, indent),
           EventCommand({101},
                        {"Take care on your way, \\c[2]\\s[0]\\c[0]!\n"
                         "My book of plants is in the house up north."},
                        indent)});
      return;
    }
  }
}
