// A tiny map in memory (plain chips, all open unless a test sets flags), scripted random
// numbers, a recording error box and helpers to place map events with pages.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "data/event_page.h"
#include "data/map_data.h"
#include "game_globals.h"
#include "interpreter/interpreter_hooks.h"
#include "interpreter/interpreter_services.h"
#include "map/game_event.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "map/map_interpreter_link.h"

struct RecordedBox {
  std::string line1, line2, line3;
};

class MapEventsTest : public ::testing::Test {
 protected:
  MapEventsTest() {
    G().UiLanguage = 0;  // messages are their Japanese keys
    G().TileSize = 16;
    G().BasicData.settingBytes.assign(40, 0);
    G().BasicData.settingBytes[2] = 8;  // eight movement directions
    G().BasicData.settingWords.assign(40, 0);
    ResetInterpreterServices();
    ResetInterpreterHooks();
    auto& s = InterpreterServices();
    s.showErrorBox = [this](bool, const std::string& a, const std::string& b,
                            const std::string& c) {
      boxes.push_back({a, b, c});
    };
    s.nextRandom = [this]() -> uint32_t {
      if (randoms.empty()) return 0;
      const uint32_t r = randoms.front();
      randoms.pop_front();
      return r;
    };
    s.gameDataVersion = [this] { return dataVersion; };
    InstallMapInterpreterLink();
    MakeMap(8, 8);
    player() = Game_Player(G().BasicData);
  }
  ~MapEventsTest() override {
    ResetInterpreterServices();
    ResetInterpreterHooks();
  }

  Game_Map& map() { return G().GameMap; }
  Game_Player& player() { return G().GamePlayer; }

  // w x h tiles of chip 0 (tile id 32), every flag word 0: all open.
  void MakeMap(int32_t w, int32_t h) {
    Game_Map& m = map();
    m.mapId = 1;
    m.mapData = Game_MapData();
    m.mapData.mapInfo.width = w;
    m.mapData.mapInfo.height = h;
    m.mapData.AllocateLayers();
    for (int32_t& cell : m.mapData.layers[0]) cell = 0;
    m.tileFlags.assign(64, 0);
    m.tileTags.assign(64, 0);
    m.events.clear();
    m.events.reserve(32);  // tests keep references to the events they add
  }
  // Chip `chip` with `flags` on tile (tx, ty) of layer 0.
  void PutTile(int32_t tx, int32_t ty, int32_t chip, int32_t flags) {
    map().mapData.layers[0][static_cast<size_t>(tx) * map().GetHeight() + ty] = chip;
    map().tileFlags[static_cast<size_t>(chip) + 32] = flags;
  }
  // A wall (all four sides blocked) on tile (tx, ty).
  void Wall(int32_t tx, int32_t ty) { PutTile(tx, ty, 1, 0xF); }

  // A page with a graphic (or none), trigger, option bits and one command when `withCommands`.
  static Game_EventPage Page(const std::string& graphic, int trigger, uint8_t bits = 0,
                             bool withCommands = true) {
    Game_EventPage p;
    p.graphicName = graphic;
    p.trigger = static_cast<uint8_t>(trigger);
    p.moveRoute.options[4] = bits;
    p.commands.clear();
    if (withCommands) {
      Game_EventCommand c;
      c.args = {101};
      p.commands.push_back(c);
    }
    Game_EventCommand end;
    end.args = {kEndOfCommandList};
    p.commands.push_back(end);
    return p;
  }
  // Adds a map event at tile (tx, ty) with these pages and returns it.
  Game_Event& AddEvent(int32_t id, int32_t tx, int32_t ty, std::vector<Game_EventPage> pages) {
    Game_MapEventData d;
    d.id = id;
    d.x = tx;
    d.y = ty;
    d.pages = std::move(pages);
    d.pageCount = static_cast<int32_t>(d.pages.size());
    map().mapData.events.push_back(d);
    map().events.emplace_back(map().mapId, d);
    return map().events.back();
  }
  // Places the player on cell (x, y), standing.
  void PlacePlayer(int32_t x, int32_t y) { player().MoveTo(x, y, 1); }
  // Frames of the player's update until it stands still (at most 100).
  void Settle(Game_Character& c) {
    for (int i = 0; i < 100 && c.IsMoving(); ++i) c.UpdateMovement();
  }

  std::vector<RecordedBox> boxes;
  std::deque<uint32_t> randoms;
  int32_t dataVersion = 319;

 private:
  ScopedGlobals globals_;
};
