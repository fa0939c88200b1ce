#include "demo/demo_save_point.h"

#include <string>

namespace {

constexpr int32_t kSaveLoad = 220;
constexpr int32_t kSave = 0;
constexpr int32_t kLoad = 1;

Game_EventCommand Make(std::vector<int32_t> args, std::vector<std::string> strings = {}) {
  Game_EventCommand c;
  c.args = std::move(args);
  c.strings = std::move(strings);
  return c;
}

Game_MapEventData Stone(int32_t id, const char* name, int x, int y, const char* graphic,
                        std::vector<Game_EventCommand> commands) {
  Game_MapEventData stone;
  stone.id = id;
  stone.name = name;
  stone.x = x;
  stone.y = y;
  Game_EventPage& page = stone.pages[0];
  page.graphicName = graphic;
  page.trigger = 0;              // action key
  commands.push_back(Make({}));  // becomes the end command when read
  page.commands = std::move(commands);
  return stone;
}

}  // namespace

std::vector<Game_MapEventData> DemoSavePointEvents(const char* graphic) {
  return {
      // Saved before the message, so the save holds no open window.
      Stone(kDemoSaveStoneEvent, "SaveStone", kDemoSaveStoneX, kDemoSaveStoneY, graphic,
            {Make({kSaveLoad, kSave, kDemoSaveSlot}),
             Make({101}, {"Your journey is saved.\nThe other stone brings you back here."})}),
      Stone(kDemoLoadStoneEvent, "LoadStone", kDemoLoadStoneX, kDemoLoadStoneY, graphic,
            {Make({101}, {"Back to where you saved your journey!"}),
             Make({kSaveLoad, kLoad, kDemoSaveSlot})}),
  };
}
