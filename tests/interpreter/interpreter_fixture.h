// A headless stage for the variable store and the contexts: fresh globals, a recording error
// box, a scriptable random source and data version, a small map with events and a party.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "data/data_report.h"
#include "data/database.h"
#include "game_globals.h"
#include "interpreter/interpreter_services.h"

// Plain state that FakeMap's overrides read and write directly; the defaults are shadow 255 and
// direction 2.
struct FakeCharacter {
  int32_t halfX = 0, halfY = 0, height = 0, shadow = 255, direction = 2;
  int32_t offsetX = 0, offsetY = 0;
  bool diagonal = false, fixed = false, turned = false;
  int32_t before = 0;
  std::string graphic;
};

// Answers every map query from in-memory records, so tests set positions, graphics and turning by
// assigning fields and check the writes the same way.
class FakeMap : public InterpreterMapLink {
 public:
  int32_t mapId = 4;
  std::map<int32_t, FakeCharacter> events;
  std::array<FakeCharacter, 6> party;  // 0 the player, 1..5 followers
  // FollowerCount returns this as set, regardless of how many party entries are filled.
  int32_t followers = 2;
  // Counts Refresh calls only; which character and the flag are not recorded.
  int refreshes = 0;
  // One (member, value) pair per StorePartyShadow call, in call order.
  std::vector<std::array<int32_t, 2>> storedShadows;

  // map::at and array::at throw std::out_of_range for an event id not in events or an index past
  // 5, so touching a missing character fails the test instead of creating one.
  FakeCharacter& Of(const Game_CharacterRef& who) {
    return who.kind == Game_CharacterRef::Kind::MapEvent ? events.at(who.index)
                                                         : party.at(who.index);
  }
  const FakeCharacter& Of(const Game_CharacterRef& who) const {
    return who.kind == Game_CharacterRef::Kind::MapEvent ? events.at(who.index)
                                                         : party.at(who.index);
  }

  int32_t CurrentMapId() const override { return mapId; }
  bool HasMapEvent(int32_t id) const override { return events.count(id) != 0; }
  int32_t FollowerCount() const override { return followers; }
  int32_t HalfTileX(const Game_CharacterRef& w) const override { return Of(w).halfX; }
  int32_t HalfTileY(const Game_CharacterRef& w) const override { return Of(w).halfY; }
  int32_t Height(const Game_CharacterRef& w) const override { return Of(w).height; }
  int32_t Shadow(const Game_CharacterRef& w) const override { return Of(w).shadow; }
  int32_t Direction(const Game_CharacterRef& w) const override { return Of(w).direction; }
  int32_t PixelOffsetX(const Game_CharacterRef& w) const override { return Of(w).offsetX; }
  int32_t PixelOffsetY(const Game_CharacterRef& w) const override { return Of(w).offsetY; }
  bool HasDiagonalGraphics(const Game_CharacterRef& w) const override { return Of(w).diagonal; }
  bool DirectionFixed(const Game_CharacterRef& w) const override { return Of(w).fixed; }
  std::string GraphicName(const Game_CharacterRef& w) const override { return Of(w).graphic; }
  void SetHalfTileX(const Game_CharacterRef& w, int32_t v) override { Of(w).halfX = v; }
  void SetHalfTileY(const Game_CharacterRef& w, int32_t v) override { Of(w).halfY = v; }
  void SetHeight(const Game_CharacterRef& w, int32_t v) override { Of(w).height = v; }
  void SetShadow(const Game_CharacterRef& w, uint8_t v) override { Of(w).shadow = v; }
  void SetDirection(const Game_CharacterRef& w, int32_t v) override { Of(w).direction = v; }
  void ShiftByPixels(const Game_CharacterRef& w, int32_t dx, int32_t dy) override {
    Of(w).offsetX += dx;
    Of(w).offsetY += dy;
  }
  void Refresh(const Game_CharacterRef&, bool) override { ++refreshes; }
  void SetGraphic(const Game_CharacterRef& w, const std::string& name) override {
    Of(w).graphic = name;
  }
  void StorePartyShadow(int32_t member, int32_t value) override {
    storedShadows.push_back({member, value});
  }
  // These three use events.at directly, so they apply only to map events.
  bool TurnedToPlayer(int32_t id) const override { return events.at(id).turned; }
  void ClearTurnedToPlayer(int32_t id) override { events.at(id).turned = false; }
  int32_t DirectionBeforeTurn(int32_t id) const override { return events.at(id).before; }
};

struct ErrorBoxRecord {
  std::string line1, line2, line3;
};

class InterpreterFixture : public ::testing::Test {
 protected:
  // The hooks capture this, so they read the fixture's current members on each call.
  InterpreterFixture() {
    G().UiLanguage = 0;  // messages in Japanese, their own keys
    ResetInterpreterServices();
    auto& s = InterpreterServices();
    // The bool is dropped; only the three lines are recorded, in order.
    s.showErrorBox = [this](bool, const std::string& a, const std::string& b,
                            const std::string& c) {
      boxes.push_back({a, b, c});
    };
    // Read at each call, so a test may change randomValue or dataVersion after construction.
    s.nextRandom = [this] { return randomValue; };
    s.gameDataVersion = [this] { return dataVersion; };
    s.mapLink = &map;
    // Keeps at most the first three report lines; any missing ones stay empty strings.
    SetDataReportSink([this](const Game_DataReport& r) {
      ErrorBoxRecord rec;
      if (r.lines.size() > 0) rec.line1 = r.lines[0];
      if (r.lines.size() > 1) rec.line2 = r.lines[1];
      if (r.lines.size() > 2) rec.line3 = r.lines[2];
      dbReports.push_back(rec);
    });
  }
  // Services are reset and the sink cleared so no hook that captured this outlives the fixture.
  ~InterpreterFixture() override {
    ResetInterpreterServices();
    SetDataReportSink(nullptr);
  }

  ScopedGlobals globals;
  FakeMap map;
  std::vector<ErrorBoxRecord> boxes;
  std::vector<ErrorBoxRecord> dbReports;
  uint32_t randomValue = 1;
  int32_t dataVersion = 319;
};
