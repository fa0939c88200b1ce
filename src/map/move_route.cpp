// The two route runners: Game_Character::RunMoveRoute (the player's route and every
// temporary route) and Game_Event::RunPageRoute (a map event's page route).
#include <string>

#include "catalogue/catalogue.h"
#include "game_globals.h"
#include "interpreter/event_location.h"
#include "interpreter/interpreter_services.h"
#include "map/game_event.h"
#include "map/move_commands.h"

namespace {

constexpr uint8_t kRouteRepeat = 0x01;
constexpr uint8_t kRouteSkip = 0x02;

void ReportSelfVariable(const char* key) {
  ReportError(LookupMessageUtf8(key), std::string(), FormatEventLocation());
}

// The relative variable IDs of a route argument made this character's own.
int32_t RewriteArgument(const Game_Character& c, int32_t a) {
  const bool party = c.isPlayer || c.isFollower;
  const bool selfVariable = a >= 1100000 && a <= 1199999;
  // Party members have no self variables: an extended one would decode as a system
  // variable, so both ranges are refused alike.
  const bool extended = a >= 9190000 && a <= 9199999;
  if ((selfVariable || extended) && party) {
    ReportSelfVariable("[動作指定]主人公あるいは仲間に対してはセルフ変数を利用できません。");
    return 0;
  }
  if (selfVariable) return 1000000 + 10 * c.id + a % 10;
  if (extended) return 9100000 + 10 * c.id + a % 10;
  if (a >= 1600000 && a <= 1699999) {
    ReportSelfVariable("[動作指定]ではコモンセルフ変数を利用できません。");
    return 0;
  }
  return a;
}

void RunRoute(Game_Character& c, Game_Event* pageEvent) {
  const Game_Globals& g = G();
  if (pageEvent || !g.GameSystem.routeNoWait) {
    if (c.jumpCount > 0 || c.IsMoving()) return;
  }
  const int32_t n = static_cast<int32_t>(c.moveRoute.commands.size());
  if (c.routeIndex < 0 || c.routeIndex > n) return;
  for (;;) {
    if (c.routeWait > 0) return;
    if (c.routeIndex == n) {
      if (c.moveRoute.options[5] & kRouteRepeat) {
        c.routeIndex = 0;
      } else {
        if (c.tempRouteActive) {
          c.tempRouteActive = 0;
          c.moveRoute = c.savedRoute;
          c.routeIndex = c.savedRouteIndex;
          c.savedRoute.commands.clear();
        }
        c.stopCount = 0;
      }
      return;
    }
    const Game_MoveCommand& command = c.moveRoute.commands[static_cast<size_t>(c.routeIndex)];
    const int32_t code = command.code;
    const int32_t a0 = RewriteArgument(c, command.args.size() > 0 ? command.args[0] : 0);
    const int32_t a1 = RewriteArgument(c, command.args.size() > 1 ? command.args[1] : 0);
    const uint8_t flags = c.moveRoute.options[5];
    // `command` may not be read after this: a command can replace the route.
    move_commands::Execute(c, pageEvent, code, a0, a1);
    switch (move_commands::GroupOf(code)) {
      case move_commands::Group::Movement:
        if ((flags & kRouteSkip) || c.IsMoving() || c.jumpCount > 0) ++c.routeIndex;
        return;
      case move_commands::Group::Turn:
        ++c.routeIndex;
        return;
      case move_commands::Group::Setting:
        ++c.routeIndex;
        if (c.routeIndex > n) return;
        break;
    }
  }
}

}  // namespace

void Game_Character::RunMoveRoute() {
  RunRoute(*this, nullptr);
}

void Game_Event::RunPageRoute() {
  RunRoute(*this, this);
}
