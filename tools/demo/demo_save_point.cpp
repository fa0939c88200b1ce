#include "demo/demo_save_point.h"

#include <string>
#include <utility>

#include "demo/demo_art.h"
#include "demo/demo_game.h"
#include "writers/event_writer.h"

namespace {

constexpr int32_t kSaveLoad = 220;
constexpr int32_t kSave = 0;
constexpr int32_t kLoad = 1;
constexpr int32_t kReadSaveData = 221;
// String operation: the text of the command itself, read as a query ("<<GET_FILE_EXIST>>").
constexpr int32_t kReadFileQuery = 0x500;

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

// A sheet laid out like the characters' (6 x 4 cells), the same boulder in every cell: it
// looks alike from every side and does not step.
Demo_Canvas DrawStone(uint32_t mark) {
  constexpr int T = kDemoTileSize;
  Demo_Canvas c(6 * T, 4 * T);
  const uint32_t shade = DemoRgb(104, 104, 112), body = DemoRgb(150, 150, 158);
  const uint32_t light = DemoRgb(196, 196, 204);
  for (int cy = 0; cy < 4; ++cy) {
    for (int cx = 0; cx < 6; ++cx) {
      const int x0 = cx * T, y0 = cy * T;
      for (int y = -11; y <= 11; ++y) {
        for (int x = -13; x <= 13; ++x) {
          if (x * x * 121 + y * y * 169 > 121 * 169) continue;
          c.Set(x0 + 16 + x, y0 + 18 + y, y > 5 ? shade : body);
        }
      }
      c.Disc(x0 + 10, y0 + 13, 3, light);
      c.Fill(x0 + 15, y0 + 12, 3, 10, mark);  // the mark: a small cross
      c.Fill(x0 + 12, y0 + 15, 9, 3, mark);
    }
  }
  return c;
}

}  // namespace

bool WriteDemoStoneImages(std::string_view data, std::string& error) {
  const std::pair<const char*, Demo_Canvas> images[] = {
      {kDemoSaveStoneImage, DrawStone(DemoRgb(236, 196, 72))},
      {kDemoLoadStoneImage, DrawStone(DemoRgb(96, 160, 236))},
  };
  return WriteDemoImages(data, images, error);
}

std::vector<Game_MapEventData> DemoSavePointEvents() {
  constexpr int32_t kRandomBetween = 0x6000;  // variable operation: a number between the two
  constexpr int32_t kEqualsVariable = 2;      // number branch: ==, the right side a variable
  const std::string file = "Save/SaveData0" + std::to_string(kDemoSaveSlot) + ".sav";
  return {
      // Each save draws a number of its own into the game and so into the file; the number
      // read back from the file is this save's only when the file was written. (A count of
      // saves would not do: the first save after a new start has the count of the old file.)
      // A replay draws the numbers of its recording, so it shows what the game it plays
      // showed. Saved before the message, so the save holds no open window.
      Stone(
          kDemoSaveStoneEvent, "SaveStone", kDemoSaveStoneX, kDemoSaveStoneY, kDemoSaveStoneImage,
          {EventCommand({121, kDemoSaveNumberVariable, 1, 2000000000,
                         kDemoLiteralOperands | kRandomBetween}),
           EventCommand({kSaveLoad, kSave, kDemoSaveSlot}),
           EventCommand(
               {kReadSaveData, kDemoSaveCheckVariable, kDemoSaveSlot, kDemoSaveNumberVariable}),
           EventCommand({111, 1, kDemoSaveCheckVariable, kDemoSaveNumberVariable, kEqualsVariable}),
           EventCommand({401, 1}), EventCommand({101}, {kDemoSavedText}, 1), EventCommand({420, 0}),
           EventCommand({101}, {kDemoNotSavedText}, 1), EventCommand({499})}),
      // Asked to load, the stone looks for the file first; a load that works replaces the
      // game, so the message after it is seen only when the file could not be read.
      Stone(kDemoLoadStoneEvent, "LoadStone", kDemoLoadStoneX, kDemoLoadStoneY, kDemoLoadStoneImage,
            {EventCommand({122, kDemoSaveFoundString, kReadFileQuery, 0},
                          {"<<GET_FILE_EXIST>>" + file}),
             EventCommand({112, 1, kDemoSaveFoundString}, {"1"}), EventCommand({401, 1}),
             EventCommand({101}, {kDemoLoadText}, 1),
             EventCommand({kSaveLoad, kLoad, kDemoSaveSlot}, {}, 1),
             EventCommand({101}, {kDemoNotLoadedText}, 1), EventCommand({420, 0}),
             EventCommand({101}, {kDemoNoSaveText}, 1), EventCommand({499})}),
  };
}
