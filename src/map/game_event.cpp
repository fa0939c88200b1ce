/*
 * Runs a map event's page logic on top of the shared character. Refresh picks the active page from
 * the page conditions, and ApplyAppearance copies that page's graphic, movement settings and
 * option bits into the character fields. The page's trigger then decides whether a parallel
 * interpreter context is made or a start is requested. pageIndex tracks the page whose commands
 * are loaded and appliedPageIndex the page whose appearance is shown; they differ after Refresh
 * runs with appearanceOnly set. The step overrides go through EventStep, which tests contact with
 * the player at the target cell before stepping.
 */
#include "map/game_event.h"

#include <algorithm>
#include <utility>

#include "game_globals.h"
#include "interpreter/interpreter_services.h"
#include "map/character_geometry.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "map/map_interpreter_link.h"
#include "map/map_settings.h"

namespace {

// Bits of options[4] in a page's move route, read by the constructor and ApplyAppearance.
constexpr uint8_t kBitStepAnime = 0x01;
constexpr uint8_t kBitWalkAnime = 0x02;
constexpr uint8_t kBitDirectionFix = 0x04;
constexpr uint8_t kBitThrough = 0x08;
constexpr uint8_t kBitOnTop = 0x10;
constexpr uint8_t kBitHalfCell = 0x20;
constexpr uint8_t kBitHalfUp = 0x40;
constexpr uint8_t kBitHalfLeft = 0x80;

}  // namespace

Game_Event::Game_Event(int32_t mapId, Game_MapEventData definition)
    : mapId(mapId), definition(std::move(definition)) {
  const Game_Globals& g = G();
  id = this->definition.id;
  through = 1;
  // Tile coordinates are clamped to half the cell limit because MoveTo with unit 0 doubles them
  // into cells. The half-up and half-left bits of the first page then move the cell back one: tile
  // y 5 becomes cell 9, not 10.
  MoveTo(std::clamp(this->definition.x, -kMaxCharacterCell / 2, kMaxCharacterCell / 2),
         std::clamp(this->definition.y, -kMaxCharacterCell / 2, kMaxCharacterCell / 2), 0);
  if (!this->definition.pages.empty()) {
    const uint8_t bits = this->definition.pages.front().moveRoute.options[4];
    const int32_t cell = 2 * g.TileSize;
    if (bits & kBitHalfUp) {
      y = 2 * std::clamp(this->definition.y, -kMaxCharacterCell / 2, kMaxCharacterCell / 2) - 1;
      realY = cell * y;
    }
    if (bits & kBitHalfLeft) {
      x = 2 * std::clamp(this->definition.x, -kMaxCharacterCell / 2, kMaxCharacterCell / 2) - 1;
      realX = cell * x;
    }
  }
  Refresh(0);
}

void Game_Event::Refresh(int32_t appearanceOnly) {
  Game_Globals& g = G();
  int32_t a = -1;
  if (!erased) {
    Game_Variables& vars = g.GameVariables;
    const auto read = [&vars](int32_t v) { return vars.GetNumber(v); };
    // Scanning from the last page down means the highest-numbered page whose conditions hold wins;
    // an erased event keeps a at -1, no page.
    for (int32_t i = static_cast<int32_t>(definition.pages.size()) - 1; i >= 0; --i) {
      if (definition.pages[static_cast<size_t>(i)].CheckConditions(id, read)) {
        a = i;
        break;
      }
    }
  }
  // Nothing to do when the chosen page is both loaded and shown.
  if (a == pageIndex && a == appliedPageIndex) return;

  bool taken = false;
  // With appearanceOnly nonzero, the loaded page, trigger and commands stay as they were and only
  // the appearance follows a; a of -1 then resets the appearance through ApplyAppearance's
  // out-of-range branch.
  if (appearanceOnly == 0 && a != pageIndex) {
    if (a >= 0) {
      page = definition.pages[static_cast<size_t>(a)];
      pageIndex = a;
      startRequested = 0;
      taken = true;
    } else {
      pageIndex = -1;
      startRequested = 0;
      appliedPageIndex = -1;
      tileGraphic = -1;
      SetGraphic(std::string());
      SetOverlayGraphic(std::string(), 1);
      through = 1;
      moveType = 0;
      trigger = 0;
      commands.clear();
      pageInterpreter.clear();
      return;
    }
  }
  if (a != appliedPageIndex) ApplyAppearance(a);
  if (!taken) return;

  trigger = page.trigger;
  commands = page.commands;
  pageInterpreter.clear();
  // Trigger 2 gets one non-main parallel interpreter context. Trigger 4 requests a start only when
  // the player is in contact at the current cell, the event can be overlapped, is not jumping, has
  // commands and no erase runs. Trigger 1 requests a start whenever there are commands and no
  // erase.
  if (trigger == 2) {
    Game_Interpreter& context = pageInterpreter.emplace_back();
    context.isMain = false;
    context.callDepth = 0;
    context.Clear();
    context.isParallel = 1;
  } else if (trigger == 4) {
    if (!MainInterpreterBusy() && ContactAt(x, y) && CanTouchByOverlap() && jumpCount <= 0 &&
        HasCommands() && eraseDuration == -1) {
      startRequested = 1;
    }
  } else if (trigger == 1) {
    if (HasCommands() && eraseDuration == -1) startRequested = 1;
  }
}

void Game_Event::ApplyAppearance(int32_t a) {
  Game_Globals& g = G();
  appliedPageIndex = a;
  if (a < 0 || static_cast<size_t>(a) >= definition.pages.size()) {
    tileGraphic = -1;
    SetGraphic(std::string());
    SetOverlayGraphic(std::string(), 1);
    through = 1;
    moveType = 0;
    return;
  }
  const Game_EventPage& p = definition.pages[static_cast<size_t>(a)];
  const auto& route = p.moveRoute.options;
  const uint8_t bits = route[4];
  tileGraphic = p.graphicNumber;
  // With KeepSavedAppearance set, the sheet, animation flags, opacity, blend and speeds keep their
  // current values; tile number, direction, pattern, route and option bits still come from the
  // page.
  if (!g.KeepSavedAppearance) {
    SetGraphic(p.graphicName);
    walkAnime = (bits & kBitWalkAnime) ? 1 : 0;
    stepAnime = (bits & kBitStepAnime) ? 1 : 0;
    opacity = p.appearance[2];
    blendMode = p.appearance[3];
    moveType = route[0];
    animSpeed = route[1];
    moveSpeed = route[2];
    moveFrequency = route[3];
  }
  const int16_t pageDir = p.appearance[0];
  const int16_t pagePattern = p.appearance[1];
  // Before data version 317 the page direction is compared with the previous page's direction and
  // the pattern with standPattern; from 317 on they are compared with the current direction and
  // pattern, so an event that has turned is turned back whenever the appearance is reapplied.
  if (GameDataVersion() < 317) {
    if (pageDir != pageDirection) {
      direction = pageDirection = pageDir;
      savedDirection = 0;
    }
    if (standPattern != pagePattern) standPattern = pattern = pagePattern;
  } else {
    if (pageDir != direction) {
      direction = pageDirection = pageDir;
      savedDirection = 0;
    }
    if (pattern != pagePattern) standPattern = pattern = pagePattern;
  }
  // While a temporary route runs, the page route goes into savedRoute so the running route is not
  // replaced.
  if (tempRouteActive) {
    savedRoute = p.moveRoute;
    savedRouteIndex = 0;
  } else {
    moveRoute = p.moveRoute;
    routeIndex = 0;
  }
  eraseRemaining = -1;
  eraseDuration = -1;
  halfCellAllowance = (bits & kBitHalfCell) ? 1 : 0;
  directionFix = (bits & kBitDirectionFix) ? 1 : 0;
  through = (bits & kBitThrough) ? 1 : 0;
  alwaysOnTop = (bits & kBitOnTop) ? 1 : 0;
  pageFlags = p.options;
  if (pageFlags.empty()) pageFlags.push_back(0);
  // Two cells per step when whole-tile steps are set, since a cell is half a tile.
  stepSize = map_settings::WholeTileSteps(g.BasicData) ? 2 : 1;
}

// Ranges come from options 1 and 2 of the loaded page and are 0 without a page or with fewer than
// three options.
int32_t Game_Event::RangeX() const {
  return pageIndex >= 0 && page.options.size() >= 3 ? page.options[1] : 0;
}

int32_t Game_Event::RangeY() const {
  return pageIndex >= 0 && page.options.size() >= 3 ? page.options[2] : 0;
}

bool Game_Event::HasCommands() const {
  return std::any_of(commands.begin(), commands.end(),
                     [](const Game_EventCommand& c) { return c.Code() != kEndOfCommandList; });
}

void Game_Event::RequestStart() {
  if (HasCommands() && eraseDuration == -1) startRequested = 1;
}

void Game_Event::StartErase(int32_t frames) {
  eraseDuration = std::max(frames, 0);
  eraseRemaining = eraseDuration;
  eraseOpacity = opacity;
}

// Horizontally the player must be within the range plus one cell, since a character covers two
// cells: with range 0 and ex 10, player x 9 to 11 counts. The player's half-cell allowance widens
// the top edge by one; the bottom edge widens too only when this event lacks that allowance.
bool Game_Event::ContactAt(int32_t ex, int32_t ey) const {
  const Game_Player& p = G().GamePlayer;
  const int64_t rx = RangeX();
  const int64_t ry = RangeY();
  const int64_t c = p.halfCellAllowance ? 1 : 0;
  const int64_t c2 = halfCellAllowance ? 0 : c;
  return p.y >= ey - ry - c && p.y - c2 <= ey + ry && p.x >= ex - rx - 1 && p.x <= ex + rx + 1;
}

// The ranges come from the map's event with this id, not from this object, and contact is tested
// at the target cell (tx, ty). Unlike Refresh, a start is requested only when the event cannot be
// overlapped.
void Game_Event::CheckContactAfterStep(int32_t tx, int32_t ty) {
  if (MainInterpreterBusy()) return;
  const Game_Map& map = G().GameMap;
  const int32_t index = map.mapData.FindEvent(id);
  if (index < 0 || static_cast<size_t>(index) >= map.events.size()) return;
  const Game_Event& chosen = map.events[static_cast<size_t>(index)];
  const Game_Player& p = G().GamePlayer;
  const int64_t rx = chosen.RangeX();
  const int64_t ry = chosen.RangeY();
  const int64_t c = p.halfCellAllowance ? 1 : 0;
  const bool hit =
      p.y >= ty - ry - c && p.y - c <= ty + ry && p.x >= tx - rx - 1 && p.x <= tx + rx + 1;
  if (trigger == 4 && hit && jumpCount <= 0 && !CanTouchByOverlap() && HasCommands() &&
      eraseDuration == -1) {
    startRequested = 1;
  }
}

// An event with a graphic and no through flag is never overlappable; otherwise its own cell must
// be passable.
bool Game_Event::CanTouchByOverlap() const {
  const bool noGraphic = tileGraphic == -1 && graphicName.empty();
  if (!noGraphic && !through) return false;
  const int32_t step = map_settings::WholeTileSteps(G().BasicData) ? 2 : 1;
  return G().GameMap.IsPassable(x, y, 0, step, false);
}

void Game_Event::EventStep(int32_t d, bool turnFirst) {
  const auto [ox, oy] = character_geometry::Offset(d);
  if (ox == 0 && oy == 0) return;
  // A blocked step, or any event with a range, tests contact at the target cell first;
  // StepInDirection runs either way.
  if (!CanMove(x, y, d) || RangeX() != 0 || RangeY() != 0) {
    CheckContactAfterStep(x + stepSize * ox, y + stepSize * oy);
  }
  StepInDirection(d, turnFirst);
}

void Game_Event::StepDown(bool turnFirst) {
  EventStep(2, turnFirst);
}
void Game_Event::StepLeft(bool turnFirst) {
  EventStep(4, turnFirst);
}
void Game_Event::StepRight(bool turnFirst) {
  EventStep(6, turnFirst);
}
void Game_Event::StepUp(bool turnFirst) {
  EventStep(8, turnFirst);
}
void Game_Event::StepDownLeft(bool turnFirst) {
  EventStep(1, turnFirst);
}
void Game_Event::StepDownRight(bool turnFirst) {
  EventStep(3, turnFirst);
}
void Game_Event::StepUpLeft(bool turnFirst) {
  EventStep(7, turnFirst);
}
void Game_Event::StepUpRight(bool turnFirst) {
  EventStep(9, turnFirst);
}

void Game_Event::StepRandom() {
  const int32_t dirs = character_geometry::MovementDirections();
  if (dirs != 8 && dirs != 4) return;
  // The mask picks one of all eight entries, or one of the first four straight directions in
  // four-direction mode.
  const uint32_t r = DrawRandom() & (dirs == 8 ? 7u : 3u);
  static constexpr int32_t kDirections[8] = {2, 4, 6, 8, 1, 3, 7, 9};
  EventStep(kDirections[r], false);
}

void Game_Event::StepForward() {
  EventStep(direction, false);
}
