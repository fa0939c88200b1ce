#include "demo/demo_house.h"

#include <string>
#include <vector>

#include "data/event_page.h"
#include "demo/demo_game.h"
#include "writers/database_writer.h"
#include "writers/event_writer.h"

namespace {

constexpr int32_t kNumber = 1000;

// Transfer of the player to tile (x, y) of `map`, crossfading from the old screen.
Game_EventCommand TransferPlayer(int32_t map, int32_t x, int32_t y) {
  constexpr int32_t kPlayer = -1;
  constexpr int32_t kCrossfade = 1 << 4;
  return EventCommand({130, kPlayer, x, y, map, kCrossfade});
}

// The fog layer shown from now on (system variable 61): the garden's mist, or none indoors.
Game_EventCommand SetFog(int32_t number) {
  constexpr int32_t kFogNumber = 9000061;
  constexpr int32_t kLiterals = 0x4 | 0x8;
  return EventCommand({121, kFogNumber, number, 0, kLiterals});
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

// The book: the three plant counts read by row name into variables 1 to 3 and shown; then a
// flowerpot falls off the shelf and the screen shakes sideways.
Game_MapEventData Book() {
  Game_MapEventData book;
  book.id = kDemoBookEvent;
  book.name = "Book";
  book.x = kDemoBookX;
  book.y = kDemoBookY;
  Game_EventPage& page = book.pages[0];
  page.trigger = 0;  // action key
  constexpr int32_t kReadUserDbByRowName = 1 << 12 | 2 << 8 | 1 << 17;
  constexpr int32_t kShakeSideways = 3 | 3 << 4 | 1 << 8;  // amplitude 8, speed 8
  const char* plants[] = {"Roses", "Tulips", "Lilies"};
  page.commands.clear();
  for (int32_t i = 0; i < 3; ++i) {
    page.commands.push_back(
        EventCommand({250, kDemoPlantsType, 0, 0, kReadUserDbByRowName, kDemoPlantVariable + i},
                     {"", "", plants[i], ""}));
  }
  page.commands.push_back(EventCommand(
      {101}, {"The gardener's plants:\nRoses \\v[1]   Tulips \\v[2]   Lilies \\v[3]"}));
  page.commands.push_back(EventCommand({280, kShakeSideways, 30}));
  page.commands.push_back(EventCommand({101}, {"Crash! A flowerpot fell off the shelf."}));
  page.commands.push_back(EventCommand({}));  // becomes the end command when read
  return book;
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
                      Book()};
  game.maps.push_back(std::move(house));

  AddDatabaseType(game.userDatabase, "Plants", {kNumber}, 3);
  Game_DbType& plants = game.userDatabase.types[kDemoPlantsType];
  plants.dataNames = {"Roses", "Tulips", "Lilies"};
  plants.itemNames = {"Count"};
  for (size_t i = 0; i < 3; ++i) {
    game.userDatabase.typeData[kDemoPlantsType].rows[i].numberCells = {kDemoPlantCounts[i]};
  }
}
