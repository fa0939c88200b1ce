// A game made by our writers and run in-process on the headless device, for the commands that
// act on the map, the party, the databases and files: two maps (map 0 of 20 x 15 tiles, the
// start at tile 2, 3, and map 1 of 10 x 8), two map events on map 0 and a user-database
// type. Tests change `game` before Start, run command lists in the main context as a map
// event or a common event, and read the error boxes it reported (recorded, never waited on).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/data_report.h"
#include "data/event_page.h"
#include "demo/demo_art.h"
#include "game_globals.h"
#include "harness/running_game.h"
#include "interpreter/interpreter.h"
#include "interpreter/interpreter_services.h"
#include "platform/headless.h"
#include "writers/database_writer.h"
#include "writers/game_folder_writer.h"

struct WorldBox {
  std::string line1, line2, line3;
};

inline Game_EventCommand WorldCmd(int32_t code, std::vector<int32_t> args = {},
                                  std::vector<std::string> strings = {}, uint8_t indent = 0) {
  Game_EventCommand command;
  command.args = {code};
  command.args.insert(command.args.end(), args.begin(), args.end());
  command.strings = std::move(strings);
  command.indent = indent;
  return command;
}

class WorldTest : public ::testing::Test {
 protected:
  // Map events of map 0.
  static constexpr int32_t kEventA = 3;  // at tile 5, 5
  static constexpr int32_t kEventB = 7;  // at tile 8, 4

  WorldTest() : folder_("world"), running_(folder_.path()) {
    game = Writer_GameFolder::Minimal();
    Writer_GameMap second;
    second.fileName = "MapData/Map001.mps";
    second.map.mapInfo.width = 10;
    second.map.mapInfo.height = 8;
    second.map.AllocateLayers();
    game.maps.push_back(std::move(second));
    // No map music: the map rows leave the sounds as they are.
    game.systemDatabase.typeData[0].rows[0].numberCells.assign(6, -2);
    game.maps[0].map.events = {Event(kEventA, 5, 5), Event(kEventB, 8, 4)};
    // Base chips by text (type 9): row 0 names no image, so characters have no shadow.
    Game_Database layout;
    AddDatabaseType(layout, "BaseChips", {2000}, 1);
    game.systemDatabase.typeData[9] = layout.typeData[0];
    game.systemDatabase.types[9] = layout.types[0];
    // System-database types 13 to 15: 100 normal variables and one spare set.
    AddDatabaseType(game.systemDatabase, "Type13", {1000}, 1);
    AddDatabaseType(game.systemDatabase, "Variables", {1000}, 100);
    AddDatabaseType(game.systemDatabase, "SpareVariables1", {1000}, 1);
  }
  // An error box that was not recorded would have waited for a key until the headless
  // device gave up.
  void TearDown() override { EXPECT_FALSE(Headless_IsStuck()) << "an error box waited"; }
  ~WorldTest() override {
    ResetInterpreterServices();
    SetDataReportSink(nullptr);
  }

  static Game_MapEventData Event(int32_t id, int32_t x, int32_t y) {
    Game_MapEventData event;
    event.id = id;
    event.name = "Event" + std::to_string(id);
    event.x = x;
    event.y = y;
    return event;
  }

  // Writes the game, starts it (on a device with `config`) and runs passes until the start
  // map is entered.
  void Start(const Headless_Config& config = Headless_Config{}) {
    ASSERT_TRUE(game.Write(folder_.path()));
    for (const std::string& name : images) {
      const Demo_Look look{DemoRgb(90, 60, 30), DemoRgb(50, 90, 190), DemoRgb(30, 60, 150)};
      const std::string path = folder_.path() + "/" + game.dataFolder + name;
      std::filesystem::create_directories(std::filesystem::path(path).parent_path());
      ASSERT_TRUE(DrawDemoCharacter(look).Save(path)) << path;
    }
    ASSERT_TRUE(running_.Start(config)) << running_.error();
    Record();
    Pass(2);
    ASSERT_EQ(G().GameMap.mapId, 0);
  }
  // Error boxes of the interpreter and of the databases are recorded from here on.
  void Record() {
    InterpreterServices().showErrorBox = [this](bool, const std::string& a, const std::string& b,
                                                const std::string& c) {
      boxes.push_back({a, b, c});
    };
    SetDataReportSink([this](const Game_DataReport& r) {
      const auto line = [&](size_t i) { return i < r.lines.size() ? r.lines[i] : std::string(); };
      boxes.push_back({line(0), line(1), line(2)});
    });
  }
  void Pass(int count = 1) {
    for (int i = 0; i < count; ++i) running_.Pass();
  }
  Game_Interpreter& Main() { return G().GameSystem.MainInterpreter; }
  // The main context runs `commands` (the end command appended) as map event `eventId` of
  // the current map, or as common event `commonEventId` when that is not negative.
  void Begin(std::vector<Game_EventCommand> commands, int32_t eventId = kEventA,
             int32_t commonEventId = -1) {
    commands.push_back(WorldCmd(-1));
    Game_Interpreter& main = Main();
    main.Clear();
    main.RunOwnCopy(std::move(commands));
    main.mapId = G().GameMap.mapId;
    main.eventId = commonEventId >= 0 ? -1 : eventId;
    main.commonEventId = commonEventId;
  }
  // Begin, then passes until the run has ended (at most `limit`); the passes run.
  int Run(std::vector<Game_EventCommand> commands, int32_t eventId = kEventA,
          int32_t commonEventId = -1, int limit = 200) {
    Begin(std::move(commands), eventId, commonEventId);
    int passes = 0;
    while (Main().commands() && passes < limit) {
      Pass();
      ++passes;
    }
    return passes;
  }
  Game_Event& EventOf(int32_t id) {
    Game_Map& map = G().GameMap;
    return map.events.at(static_cast<size_t>(map.mapData.FindEvent(id)));
  }
  int32_t Var(int32_t n) { return G().GameVariables.GetNumber(2000000 + n); }
  void SetVar(int32_t n, int32_t value) { G().GameVariables.SetNumber(2000000 + n, value); }
  const std::string& folder() const { return folder_.path(); }

  Writer_GameFolder game;
  // Character sheets written into the data folder at Start (names relative to it).
  std::vector<std::string> images;
  std::vector<WorldBox> boxes;

 private:
  Harness_TempFolder folder_;
  Harness_RunningGame running_;
};
