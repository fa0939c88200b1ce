#include "demo/demo_house.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "data/event_page.h"
#include "demo/demo_art.h"
#include "demo/demo_game.h"
#include "writers/database_writer.h"
#include "writers/event_writer.h"

namespace {

constexpr int32_t kNumber = 1000;
constexpr uint32_t kDemoPotClay = DemoRgb(196, 100, 60);
constexpr uint32_t kDemoPotRim = DemoRgb(160, 78, 46);

// Transfer of the player to tile (x, y) of `map`, crossfading from the old screen.
Game_EventCommand TransferPlayer(int32_t map, int32_t x, int32_t y) {
  constexpr int32_t kPlayer = -1;
  constexpr int32_t kCrossfade = 1 << 4;
  return EventCommand({130, kPlayer, x, y, map, kCrossfade});
}

// The fog layer shown from now on (system variable 61): the garden's mist, or none indoors.
Game_EventCommand SetFog(int32_t number) {
  constexpr int32_t kFogNumber = 9000061;
  return EventCommand({121, kFogNumber, number, 0, kDemoLiteralOperands});
}

// An event without a graphic that starts when the player steps on it: the mist of the map
// it leads to, then the transfer.
Game_MapEventData Doorway(int32_t id, const char* name, int x, int y, Game_EventCommand fog,
                          Game_EventCommand transfer) {
  Game_MapEventData door;
  door.id = id;
  door.name = name;
  door.x = x;
  door.y = y;
  Game_EventPage& page = door.pages[0];
  page.trigger = 3;  // player touch
  page.commands = {std::move(fog), std::move(transfer),
                   EventCommand({})};  // the empty one ends the list
  return door;
}

// The book: the three plant counts read by row name into variables 1 to 3 and shown; then,
// the first time only, the flowerpot falls off the shelf (it leaves the shelf, its shards lie
// on the floor) and the room shakes sideways while the gardener's guest reads of it.
Game_MapEventData Book() {
  Game_MapEventData book;
  book.id = kDemoBookEvent;
  book.name = "Book";
  book.x = kDemoBookX;
  book.y = kDemoBookY;
  Game_EventPage& page = book.pages[0];
  page.trigger = 0;  // action key
  constexpr int32_t kReadUserDbByRowName = 1 << 12 | 2 << 8 | 1 << 17;
  constexpr int32_t kShakeSideways = 3 | 2 << 4 | 1 << 8;  // amplitude 8, speed 4
  constexpr int32_t kEqualsLiteral = 2 | 0x10;             // number branch: == a literal
  const char* plants[] = {"Roses", "Tulips", "Lilies"};
  page.commands.clear();
  for (int32_t i = 0; i < 3; ++i) {
    page.commands.push_back(
        EventCommand({250, kDemoPlantsType, 0, 0, kReadUserDbByRowName, kDemoPlantVariable + i},
                     {"", "", plants[i], ""}));
  }
  page.commands.push_back(EventCommand(
      {101}, {"The gardener's plants:\nRoses \\v[1]   Tulips \\v[2]   Lilies \\v[3]"}));
  const std::vector<Game_EventCommand> fall = {
      EventCommand({111, 1, kDemoPotFallenVariable, 0, kEqualsLiteral}),
      EventCommand({401, 1}),
      EventCommand({121, kDemoPotFallenVariable, 1, 0, kDemoLiteralOperands}, {}, 1),
      EventCommand({280, kShakeSideways, kDemoShakeFrames}, {}, 1),
      EventCommand({101}, {"Crash! A flowerpot fell off the shelf."}, 1),
      EventCommand({499}),
      EventCommand({}),  // becomes the end command when read
  };
  page.commands.insert(page.commands.end(), fall.begin(), fall.end());
  return book;
}

// The flowerpot on the shelf (its first page) and its shards on the floor below (the second
// page of the other event), shown by whether it has fallen.
Game_MapEventData PotEvent(int32_t id, const char* name, int y, const char* standing,
                           const char* fallen) {
  Game_MapEventData event;
  event.id = id;
  event.name = name;
  event.x = kDemoPotX;
  event.y = y;
  // Option byte 0 names the base chip drawn under a character: none here, neither on the
  // shelf nor on the floor has a shadow at its feet.
  constexpr uint8_t kNoBaseChip = 0xFF;
  event.pages[0].graphicName = standing;
  event.pages[0].options[0] = kNoBaseChip;
  Game_EventPage down;
  down.graphicName = fallen;
  down.options[0] = kNoBaseChip;
  down.conditionOps[0] = 0x21;  // active, equal
  down.conditionIds[0] = kDemoPotFallenVariable;
  down.conditionValues[0] = 1;
  event.pages.push_back(down);
  return event;
}

// A sheet laid out like the characters' (6 x 4 cells), the same picture in every cell.
Demo_Canvas Sheet(const std::function<void(Demo_Canvas&, int, int)>& draw) {
  constexpr int T = kDemoTileSize;
  Demo_Canvas c(6 * T, 4 * T);
  for (int cy = 0; cy < 4; ++cy) {
    for (int cx = 0; cx < 6; ++cx) draw(c, cx * T, cy * T);
  }
  return c;
}

// A clay pot of flowers, standing on the upper board of the shelf.
void DrawPot(Demo_Canvas& c, int x0, int y0) {
  c.Disc(x0 + 12, y0 + 5, 3, DemoRgb(60, 140, 64));
  c.Disc(x0 + 20, y0 + 5, 3, DemoRgb(60, 140, 64));
  c.Disc(x0 + 16, y0 + 3, 3, DemoRgb(236, 96, 112));
  c.Fill(x0 + 9, y0 + 7, 14, 2, kDemoPotRim);
  c.Fill(x0 + 10, y0 + 9, 12, 6, kDemoPotClay);
  c.Fill(x0 + 11, y0 + 9, 2, 6, DemoRgb(222, 140, 96));  // lit side
}

// The pot broken on the floor: shards, spilt earth and the flower.
void DrawShards(Demo_Canvas& c, int x0, int y0) {
  c.Disc(x0 + 16, y0 + 24, 6, DemoRgb(92, 64, 40));  // earth
  c.Fill(x0 + 5, y0 + 22, 6, 4, kDemoPotClay);
  c.Fill(x0 + 21, y0 + 25, 7, 3, kDemoPotClay);
  c.Fill(x0 + 12, y0 + 28, 5, 3, kDemoPotRim);
  c.Fill(x0 + 19, y0 + 18, 4, 3, kDemoPotClay);
  c.Disc(x0 + 14, y0 + 20, 2, DemoRgb(60, 140, 64));
  c.Disc(x0 + 17, y0 + 19, 2, DemoRgb(236, 96, 112));
}

void DrawHouse(Game_MapData& map) {
  map.mapInfo.width = kDemoHouseWidth;
  map.mapInfo.height = kDemoHouseHeight;
  map.AllocateLayers();
  for (int x = 0; x < kDemoHouseWidth; ++x) {
    for (int y = 0; y < kDemoHouseHeight; ++y) {
      const int rx = x - kDemoRoomLeft, ry = y - kDemoRoomTop;
      const bool room = rx >= 0 && ry >= 0 && rx < kDemoRoomWidth && ry < kDemoRoomHeight;
      const bool wall = rx == 0 || ry == 0 || rx == kDemoRoomWidth - 1 || ry == kDemoRoomHeight - 1;
      map.Cell(0, x, y) = !room ? kDemoGrass : wall ? kDemoWall : kDemoPath;
    }
  }
  map.Cell(0, kDemoExitX, kDemoExitY) = kDemoPath;
  // The bookshelf in the back wall, the book in its middle.
  for (int x = kDemoBookX - 1; x <= kDemoBookX + 1; ++x) map.Cell(0, x, kDemoBookY) = kDemoShelf;
}

}  // namespace

void AddDemoHouse(Writer_GameFolder& game) {
  // The front of the house on the garden map: three tiles of wall with the door below the
  // middle one.
  Game_MapData& garden = game.maps[0].map;
  for (int x = kDemoDoorX - 1; x <= kDemoDoorX + 1; ++x) {
    for (int y = kDemoDoorY - 2; y <= kDemoDoorY; ++y) garden.Cell(0, x, y) = kDemoWall;
  }
  garden.Cell(0, kDemoDoorX, kDemoDoorY) = kDemoPath;
  constexpr int32_t kNoFog = -1, kGardenMist = 0;
  garden.events.push_back(Doorway(kDemoDoorEvent, "Door", kDemoDoorX, kDemoDoorY, SetFog(kNoFog),
                                  TransferPlayer(kDemoHouseMap, kDemoInsideX, kDemoInsideY)));

  Writer_GameMap house;
  house.fileName = "MapData/Map001.mps";
  DrawHouse(house.map);
  house.map.mapInfo.tileSetNumber = game.maps[0].map.mapInfo.tileSetNumber;
  house.map.events = {Doorway(kDemoExitEvent, "Exit", kDemoExitX, kDemoExitY, SetFog(kGardenMist),
                              TransferPlayer(0, kDemoOutsideX, kDemoOutsideY)),
                      Book(), PotEvent(kDemoPotEvent, "Pot", kDemoBookY, kDemoPotImage, ""),
                      PotEvent(kDemoShardsEvent, "Shards", kDemoBookY + 1, "", kDemoShardsImage)};
  game.maps.push_back(std::move(house));

  AddDatabaseType(game.userDatabase, "Plants", {kNumber}, 3);
  Game_DbType& plants = game.userDatabase.types[kDemoPlantsType];
  plants.dataNames = {"Roses", "Tulips", "Lilies"};
  plants.itemNames = {"Count"};
  for (size_t i = 0; i < 3; ++i) {
    game.userDatabase.typeData[kDemoPlantsType].rows[i].numberCells = {kDemoPlantCounts[i]};
  }
}

bool WriteDemoHouseImages(std::string_view data, std::string& error) {
  const std::pair<const char*, Demo_Canvas> images[] = {
      {kDemoPotImage, Sheet(DrawPot)},
      {kDemoShardsImage, Sheet(DrawShards)},
  };
  return WriteDemoImages(data, images, error);
}
