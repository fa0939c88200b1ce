#include "demo/demo_screen.h"

#include <string>
#include <utility>
#include <vector>

#include "data/event_page.h"
#include "demo/demo_game.h"
#include "writers/event_writer.h"

namespace {

constexpr int32_t kAddTo = 0x100;
constexpr int32_t kOwnSelf0 = 1100000;
constexpr int32_t kRightIsLiteral = 0x10;
constexpr int32_t kEqual = 2;
constexpr int32_t kPlainFade = -1;

int32_t ToneWord(int32_t red, int32_t green, int32_t blue) {
  return red | (green << 8) | (blue << 16);
}

// Runs once when the game starts: the first frame is still black, and the transition
// dissolves that black into the garden.
Game_MapEventData Opening() {
  Game_MapEventData e;
  e.id = kDemoOpeningEvent;
  e.name = "Opening";
  e.x = 1;
  e.y = 5;
  Game_EventPage& page = e.pages[0];
  page.trigger = 2;  // parallel
  page.commands = {
      EventCommand({160, kPlainFade, kDemoOpeningFrames}), EventCommand({162, 0}),
      EventCommand({121, kOwnSelf0, 1, 0, kDemoLiteralOperands}),
      EventCommand({}),  // becomes the end command when read
  };
  Game_EventPage done;  // taken once self variable 0 is 1: nothing more to do
  done.conditionOps[0] = 0x21;
  done.conditionIds[0] = kOwnSelf0;
  done.conditionValues[0] = 1;
  e.pages.push_back(done);
  return e;
}

}  // namespace

void AddDemoScreen(Writer_GameFolder& game) {
  std::vector<Game_MapEventData>& events = game.maps[0].map.events;
  for (Game_MapEventData& e : events) {
    if (e.id != kDemoGardenerEvent) continue;
    auto& commands = e.pages[0].commands;
    // At the end of the talk (before the end command): the second talk brings the evening.
    const std::vector<Game_EventCommand> evening = {
        EventCommand({121, kDemoTalksVariable, 1, 0, kDemoLiteralOperands | kAddTo}),
        EventCommand({111, 1, kDemoTalksVariable, 2, kRightIsLiteral | kEqual}),
        EventCommand({401, 1}),
        EventCommand({151, ToneWord(105, 85, 70), kDemoEveningFrames}, {}, 1),
        EventCommand({499}),
    };
    commands.insert(commands.end() - 1, evening.begin(), evening.end());
  }
  events.push_back(Opening());
}
