#include "demo/demo_save_point.h"
#include "writers/event_writer.h"

#include <string>

namespace {

constexpr int32_t kSaveLoad = 220;
constexpr int32_t kSave = 0;
constexpr int32_t kLoad = 1;

Game_MapEventData Stone(int32_t id, const char* name, int x, int y, const char* graphic,
                        std::vector<Game_EventCommand> commands) {
  Game_MapEventData stone;
  stone.id = id;
  stone.name = name;
  stone.x = x;
  stone.y = y;
  Game_EventPage& page = stone.pages[0];
  page.graphicName = graphic;
  page.trigger = 0;                      // action key
  commands.push_back(EventCommand({}));  // becomes the end command when read
  page.commands = std::move(commands);
  return stone;
}

}  // namespace

std::vector<Game_MapEventData> DemoSavePointEvents(const char* graphic) {
  return {
      // Saved before the message, so the save holds no open window.
      Stone(
          kDemoSaveStoneEvent, "SaveStone", kDemoSaveStoneX, kDemoSaveStoneY, graphic,
          {EventCommand({kSaveLoad, kSave, kDemoSaveSlot}),
           EventCommand({101}, {"Your journey is saved.\nThe other stone brings you back here."})}),
      Stone(kDemoLoadStoneEvent, "LoadStone", kDemoLoadStoneX, kDemoLoadStoneY, graphic,
            {EventCommand({101}, {"Back to where you saved your journey!"}),
             EventCommand({kSaveLoad, kLoad, kDemoSaveSlot})}),
  };
}
