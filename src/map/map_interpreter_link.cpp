/*
 * Adapts the current map's events and the player's party to the interpreter's map-link interface,
 * so event commands can read and change a character's position, height, shadow, direction and
 * graphic through a Game_CharacterRef instead of the map types. CharacterOf resolves every
 * reference: a map-event reference goes through the map data's event lookup, party index 0 is the
 * player, and index k is follower k - 1. When a reference names no character, each getter answers
 * a neutral value (0, 255, false or an empty name) and each setter does nothing.
 * InstallMapInterpreterLink points the services at one static MapLink and sets both interpreter
 * hooks, so it must run before the interpreter uses them.
 */
#include "map/map_interpreter_link.h"

#include <algorithm>

#include "game_globals.h"
#include "interpreter/interpreter.h"
#include "interpreter/interpreter_hooks.h"
#include "interpreter/interpreter_services.h"
#include "map/game_map.h"
#include "map/game_player.h"

namespace {

// The index from FindEvent is also checked against the events vector, so a negative index or one
// past the list gives null instead of an out-of-range access.
Game_Event* FindMapEvent(int32_t eventId) {
  Game_Map& map = G().GameMap;
  const int32_t index = map.mapData.FindEvent(eventId);
  if (index < 0 || static_cast<size_t>(index) >= map.events.size()) return nullptr;
  return &map.events[static_cast<size_t>(index)];
}

class MapLink final : public InterpreterMapLink {
 public:
  int32_t CurrentMapId() const override { return G().GameMap.mapId; }
  bool HasMapEvent(int32_t eventId) const override { return FindMapEvent(eventId) != nullptr; }
  // Counts follower chip slots holding -1 or more, and reads at most kFollowerCount of them even
  // when the saved vector is longer; for example {5, -1, -2} counts 2, because only values below
  // -1 mean no follower.
  int32_t FollowerCount() const override {
    const auto& chips = G().GameSystem.followerChipValues;
    int32_t n = 0;
    for (size_t k = 0; k < chips.size() && k < kFollowerCount; ++k) {
      if (chips[k] >= -1) ++n;
    }
    return n;
  }

  int32_t HalfTileX(const Game_CharacterRef& who) const override { return Get(who, &C::x); }
  int32_t HalfTileY(const Game_CharacterRef& who) const override { return Get(who, &C::y); }
  int32_t Height(const Game_CharacterRef& who) const override { return Get(who, &C::lift); }
  // The shadow is kept in page flag 0; a character with no page flags answers 255.
  int32_t Shadow(const Game_CharacterRef& who) const override {
    const C* c = CharacterOf(who);
    return c && !c->pageFlags.empty() ? c->pageFlags[0] : 255;
  }
  int32_t Direction(const Game_CharacterRef& who) const override {
    const C* c = CharacterOf(who);
    return c ? c->direction : 0;
  }
  int32_t PixelOffsetX(const Game_CharacterRef& who) const override {
    return Get(who, &C::pixelOffsetX);
  }
  int32_t PixelOffsetY(const Game_CharacterRef& who) const override {
    return Get(who, &C::pixelOffsetY);
  }
  bool HasDiagonalGraphics(const Game_CharacterRef& who) const override {
    const C* c = CharacterOf(who);
    return c && c->diagonalGraphics;
  }
  bool DirectionFixed(const Game_CharacterRef& who) const override {
    const C* c = CharacterOf(who);
    return c && c->directionFix;
  }
  std::string GraphicName(const Game_CharacterRef& who) const override {
    const C* c = CharacterOf(who);
    return c ? c->graphicName : std::string();
  }

  // Goes through MoveTo with the other coordinate unchanged, not through a write to x.
  void SetHalfTileX(const Game_CharacterRef& who, int32_t value) override {
    if (C* c = CharacterOf(who)) c->MoveTo(value, c->y, 1);
  }
  void SetHalfTileY(const Game_CharacterRef& who, int32_t value) override {
    if (C* c = CharacterOf(who)) c->MoveTo(c->x, value, 1);
  }
  void SetHeight(const Game_CharacterRef& who, int32_t value) override {
    if (C* c = CharacterOf(who)) c->lift = value;
  }
  // Page flag 0 is created when the list is empty so that index 0 exists; appliedBaseChip is set
  // to -1 here and in SetGraphic.
  void SetShadow(const Game_CharacterRef& who, uint8_t value) override {
    C* c = CharacterOf(who);
    if (!c) return;
    if (c->pageFlags.empty()) c->pageFlags.push_back(0);
    c->pageFlags[0] = value;
    c->appliedBaseChip = -1;
  }
  void SetDirection(const Game_CharacterRef& who, int32_t value) override {
    if (C* c = CharacterOf(who)) c->direction = static_cast<int16_t>(value);
  }
  void ShiftByPixels(const Game_CharacterRef& who, int32_t dx, int32_t dy) override {
    if (C* c = CharacterOf(who)) c->ShiftByPixels(dx, dy);
  }
  // Only map events are refreshed; a party reference is ignored. appearanceOnly is passed on as 1
  // or 0.
  void Refresh(const Game_CharacterRef& who, bool appearanceOnly) override {
    if (who.kind != Game_CharacterRef::Kind::MapEvent) return;
    if (Game_Event* e = FindMapEvent(who.index)) e->Refresh(appearanceOnly ? 1 : 0);
  }
  void SetGraphic(const Game_CharacterRef& who, const std::string& name) override {
    if (C* c = CharacterOf(who)) {
      c->SetGraphic(name);
      c->appliedBaseChip = -1;
    }
  }
  // Member 0 sets the party chip value. Members 1..kFollowerCount set followerChipValues[member -
  // 1] and grow the vector with -1; for example member 3 on a one-entry vector gives {x, -1,
  // value}, and FollowerCount then counts the new middle slot as present. Any other member is
  // ignored.
  void StorePartyShadow(int32_t member, int32_t value) override {
    Game_System& system = G().GameSystem;
    if (member == 0) {
      system.partyChipValue = static_cast<int16_t>(value);
      return;
    }
    if (member < 1 || member > kFollowerCount) return;
    auto& chips = system.followerChipValues;
    if (chips.size() < static_cast<size_t>(member)) chips.resize(static_cast<size_t>(member), -1);
    chips[static_cast<size_t>(member) - 1] = value;
  }

  Game_Character* Character(const Game_CharacterRef& who) override { return CharacterOf(who); }

  // The turn-to-player state lives on the event (facedPlayer, savedDirection); an unknown event id
  // answers false, or direction 0.
  bool TurnedToPlayer(int32_t eventId) const override {
    const Game_Event* e = FindMapEvent(eventId);
    return e && e->facedPlayer;
  }
  void ClearTurnedToPlayer(int32_t eventId) override {
    if (Game_Event* e = FindMapEvent(eventId)) e->facedPlayer = 0;
  }
  int32_t DirectionBeforeTurn(int32_t eventId) const override {
    const Game_Event* e = FindMapEvent(eventId);
    return e ? e->savedDirection : 0;
  }

 private:
  using C = Game_Character;
  // Reads an int field through a member pointer, so the half-tile, height and pixel-offset getters
  // share one null check; 0 when `who` names no character.
  static int32_t Get(const Game_CharacterRef& who, int32_t C::*field) {
    const C* c = CharacterOf(who);
    return c ? c->*field : 0;
  }
};

}  // namespace

// Party index 0 is the player; index k >= 1 is followers[k - 1]. Negative indexes and those past
// the follower list give null.
Game_Character* CharacterOf(const Game_CharacterRef& who) {
  if (who.kind == Game_CharacterRef::Kind::MapEvent) return FindMapEvent(who.index);
  Game_Player& p = G().GamePlayer;
  if (who.index == 0) return &p;
  const int32_t k = who.index - 1;
  if (k < 0 || static_cast<size_t>(k) >= p.followers.size()) return nullptr;
  return &p.followers[static_cast<size_t>(k)];
}

// A context that still has commands is busy, so the call does nothing until it is idle.
void StartTriggeredEvent(Game_Interpreter& context) {
  if (!context.commands()) context.StartTriggeredEvent();
}

void InstallMapInterpreterLink() {
  // The static instance outlives every caller of the services; installing again points at the same
  // object.
  static MapLink link;
  InterpreterServices().mapLink = &link;
  Game_InterpreterHooks& hooks = InterpreterHooks();
  hooks.startTriggeredEvent = StartTriggeredEvent;
  // True only when the member resolves to a character whose tempRouteActive is nonzero; a member
  // that does not exist answers false.
  hooks.partyRunsTemporaryRoute = [](int32_t member) {
    const Game_Character* c = CharacterOf({Game_CharacterRef::Kind::PartyMember, member});
    return c != nullptr && c->tempRouteActive != 0;
  };
}

// Busy means the main context holds a command list, whether or not it is at the start of it.
bool MainInterpreterBusy() {
  return G().GameSystem.MainInterpreter.commands() != nullptr;
}
