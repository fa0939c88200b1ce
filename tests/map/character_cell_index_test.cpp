// The map's event loop tests steps against a cell index instead of scanning every event:
// the same frames run through Game_Map::Update and through a plain loop of event updates
// (which scans) must leave every character in the same place.
#include <gtest/gtest.h>

#include <vector>

#include "map_events_fixture.h"

namespace {

constexpr int32_t kXOfEvent = 9100000;  // + 10 * id + 2: an event's cell column

struct Place {
  int32_t x, y, direction;
  bool operator==(const Place&) const = default;
};

class CellIndex : public MapEventsTest {
 protected:
  // The frame either way: the map's own update (indexed) or its events updated one by one
  // outside it (the scan).
  void Frame(bool indexed) {
    if (indexed) {
      map().Update();
      return;
    }
    if (map().refreshRequested) map().RefreshEvents();
    for (Game_Event& e : map().events) e.Update();
  }
  std::vector<Place> Places() {
    std::vector<Place> places;
    for (const Game_Event& e : map().events) places.push_back({e.x, e.y, e.direction});
    return places;
  }
  // A fixed sequence of numbers for the random steps.
  void FillRandoms(size_t count) {
    randoms.clear();
    uint32_t s = 12345;
    for (size_t i = 0; i < count; ++i) {
      s = s * 1103515245u + 12345u;
      randoms.push_back(s >> 8);
    }
  }
};

// A crowd on a small looping map with walls: walkers with and without graphics, walkers
// that may stand half a cell lower, and a player in their way.
TEST_F(CellIndex, CrowdWalksAsTheScanWalks) {
  G().BasicData.settingWords.assign(40, 8);
  std::vector<std::vector<Place>> runs[2];
  for (const bool indexed : {false, true}) {
    MakeMap(12, 12);
    map().loopHorizontal = 1;
    map().loopVertical = 1;
    for (int32_t i = 0; i < 6; ++i) Wall(i * 2 + 1, (i * 3) % 12);
    for (int32_t i = 0; i < 30; ++i) {
      const bool shown = i % 5 != 0;
      Game_EventPage p = Page(shown ? "a.png" : "", 0, i % 3 == 0 ? 0x20 : 0, false);
      p.moveRoute.options[0] = 2;  // random movement
      p.moveRoute.options[3] = 1;
      AddEvent(i + 1, (i % 6) * 2, (i / 6) * 2, {p});
    }
    PlacePlayer(23, 23);
    FillRandoms(30 * 400);
    std::vector<std::vector<Place>>& run = runs[indexed ? 1 : 0];
    for (int f = 0; f < 300; ++f) {
      Frame(indexed);
      run.push_back(Places());
    }
  }
  ASSERT_EQ(runs[0].size(), runs[1].size());
  int moved = 0;
  for (size_t f = 0; f < runs[0].size(); ++f) {
    ASSERT_EQ(runs[0][f], runs[1][f]) << "frame " << f;
    if (f > 0 && runs[0][f] != runs[0][f - 1]) ++moved;
  }
  EXPECT_GT(moved, 100);  // the crowd did walk
}

// An event placed by another's route (through the variable of its column) blocks a walker
// later in the same frame, though the index filed it elsewhere when the frame began.
TEST_F(CellIndex, PlacementDuringTheFrameBlocksAtOnce) {
  for (const bool indexed : {false, true}) {
    MakeMap(10, 10);
    Game_EventPage mover = Page("a.png", 0, 0, false);
    mover.moveRoute.options[0] = 1;  // its page route
    mover.moveRoute.options[5] = 0;
    Game_MoveCommand place;
    place.code = 28;  // variable := variable
    place.args = {kXOfEvent + 10 * 3 + 2, 10};  // a literal: right beside the walker's target
    mover.moveRoute.commands = {place};
    Game_EventPage walker = Page("a.png", 0, 0, false);
    walker.moveRoute.options[0] = 1;
    Game_MoveCommand right;
    right.code = 2;  // a step right
    walker.moveRoute.commands = {right};
    Game_Event& m = AddEvent(1, 0, 0, {mover});
    Game_Event& w = AddEvent(2, 4, 4, {walker});
    AddEvent(3, 0, 4, {Page("a.png", 0, 0, false)});  // on the walker's row, out of its way
    PlacePlayer(18, 18);
    m.stopCount = w.stopCount = 1000;
    Frame(indexed);
    EXPECT_EQ(map().events[2].x, 10) << indexed;
    EXPECT_EQ(w.x, 8) << "the walker stays: " << indexed;
  }
}

}  // namespace
