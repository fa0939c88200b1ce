// A stage for events that start by themselves: common events written by our writer into a
// CommonEvent.dat and loaded back, a map file written by our writer and entered with
// Game_Map::Setup, the real map link, and frames run as the frame update runs them (map,
// main context, parallel common events).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "command_builders.h"
#include "data/common_event.h"
#include "data/map_data.h"
#include "game_globals.h"
#include "interpreter/common_event_runners.h"
#include "interpreter/interpreter.h"
#include "interpreter/interpreter_hooks.h"
#include "interpreter/interpreter_services.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "map/map_interpreter_link.h"
#include "platform/headless.h"
#include "writers/common_event_writer.h"
#include "writers/data_file_writer.h"
#include "writers/map_writer.h"

// The variable operation `target` = a + b (a and b literals or variable IDs).
inline Game_EventCommand Set(int32_t target, int32_t a, int32_t b = 0) {
  return Cmd(121, {target, a, b, 0});
}
// Appends the digit k to the decimal log in normal variable 1: V1 = V1 x 10, V1 += k.
inline std::vector<Game_EventCommand> LogDigit(int32_t k) {
  return {Cmd(121, {V(1), V(1), 10, 2 << 12}), Cmd(121, {V(1), k, 0, 1 << 8})};
}

// A common event of trigger kind `kind` whose condition is `variable` `op` `value`.
inline Game_CommonEvent Common(int kind, std::vector<Game_EventCommand> commands,
                               int32_t variable = V(0), int op = 0, int32_t value = 0) {
  Game_CommonEvent event;
  event.trigger = static_cast<uint8_t>((op << 4) | kind);
  event.conditionVariable = variable;
  event.conditionValue = value;
  event.commands = Script(std::move(commands));
  return event;
}

// A page started by `trigger` (0 action key, 1 automatic, 3 touch) that runs `commands`; it
// shows a graphic, so the player touches it from beside rather than by standing in it.
inline Game_EventPage Page(int trigger, std::vector<Game_EventCommand> commands) {
  Game_EventPage page;
  page.graphicName = "event.png";
  page.trigger = static_cast<uint8_t>(trigger);
  page.commands = Script(std::move(commands));
  return page;
}

inline Game_MapEventData MapEvent(int32_t id, int32_t tx, int32_t ty,
                                  std::vector<Game_EventPage> pages) {
  Game_MapEventData event;
  event.id = id;
  event.x = tx;
  event.y = ty;
  event.pages = std::move(pages);
  event.pageCount = static_cast<int32_t>(event.pages.size());
  return event;
}

class TriggerTest : public ::testing::Test {
 protected:
  TriggerTest() {
    static int counter = 0;
    folder_ = std::filesystem::temp_directory_path() /
              ("trigger_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::create_directories(folder_ / "BasicData");
    G().DataPath = folder_.string() + "/";
    G().UiLanguage = 0;  // messages are their Japanese keys
    G().TileSize = 16;
    G().BasicData.settingBytes.assign(40, 0);
    G().BasicData.settingBytes[8] = 1;  // characters step by whole tiles
    G().BasicData.settingWords.assign(40, 0);
    Headless_Start(Headless_Config{});
    ResetInterpreterServices();
    ResetInterpreterHooks();
    InterpreterServices().showErrorBox = [this](bool, const std::string& a, const std::string& b,
                                                const std::string&) {
      boxes.push_back(a + "|" + b);
    };
    InterpreterServices().gameDataVersion = [] { return 319; };
    InstallMapInterpreterLink();
    G().GameScreen.runState = 1;
  }
  ~TriggerTest() override {
    ResetInterpreterServices();
    ResetInterpreterHooks();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // Writes the common events into BasicData/CommonEvent.dat, loads them back into
  // CommonEvents, sizes the variables for them and resets the main context.
  void UseCommonEvents(std::vector<Game_CommonEvent> events) {
    Writer_CommonEventDat dat;
    dat.events = std::move(events);
    const std::string path = G().DataPath + "BasicData/CommonEvent.dat";
    ASSERT_TRUE(WriteBytesToFile(path, dat.Build()));
    ASSERT_EQ(LoadCommonEvents(path, G().CommonEvents), 1);
    const std::vector<int32_t> rows = {100};
    G().GameVariables.Reset(G().CommonEvents.size(), rows);
    main().Reset(true, G().CommonEvents);
  }

  // Writes a 10 x 8 map with these events as map 0 and enters it; the player stands on
  // cell (4, 4) facing up.
  void EnterMap(std::vector<Game_MapEventData> events) {
    Game_MapData data;
    data.mapInfo.width = 10;
    data.mapInfo.height = 8;
    data.AllocateLayers();
    for (int32_t& cell : data.layers[0]) cell = 0;
    data.events = std::move(events);
    ASSERT_TRUE(WriteBytesToFile(G().DataPath + "map0.mps", WriteMapFile(data)));
    Game_Database& db = G().SystemDatabase;
    db.dbKind = kDbKindSystem;
    db.typeData.resize(std::max<size_t>(db.typeData.size(), 4));
    // File name, music, sound, loop, panorama: music and sound left as they are.
    db.typeData[0].itemKinds = {2000, 1000, 1001, 1002, 1003, 2001, 2002, 2003};
    Game_DbData row;
    row.numberCells = {-2, -2, 0, -2};
    row.stringCells = {"map0.mps", "", "", ""};
    db.typeData[0].rows = {row};
    G().GameMap.tileSets = {Game_TileSet()};
    G().GameMap.tileSets[0].flagWords.assign(64, 0);
    G().GameMap.tileSets[0].tagBytes.assign(64, 0);
    ASSERT_TRUE(G().GameMap.Setup(0));
    G().GamePlayer = Game_Player(G().BasicData);
    G().GamePlayer.MoveTo(4, 4, 1);
    G().GamePlayer.direction = 8;
  }

  // One frame as the frame update runs it: the map, the main context, the parallel common
  // events.
  void Frame() {
    G().GameMap.Update();
    main().Update();
    UpdateParallelCommonEvents();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }

  Game_Interpreter& main() { return G().GameSystem.MainInterpreter; }
  Game_Event& Event(int32_t id) {
    const int32_t index = G().GameMap.mapData.FindEvent(id);
    EXPECT_GE(index, 0);
    return G().GameMap.events.at(static_cast<size_t>(index));
  }
  int32_t Var(int32_t n) { return G().GameVariables.GetNumber(V(n)); }
  void SetVar(int32_t n, int32_t value) {
    G().GameVariables.SetNumber(V(n), value);
    G().GameMap.refreshRequested = 1;
  }

  ScopedGlobals globals_;
  std::vector<std::string> boxes;

 private:
  std::filesystem::path folder_;
};
