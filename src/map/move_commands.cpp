/*
 * Carries out one move-route command on a character and sorts every code into the group that tells
 * the route runner how to go on. Execute switches on the code: steps and the random and
 * toward-player moves go through the page event when one is given, otherwise through the
 * character; turns honour directionFix through the helpers; settings write character fields or
 * game variables. GroupOf must agree with that switch, or a route would stall on a command or skip
 * one.
 */
#include "map/move_commands.h"

#include <algorithm>

#include "game_globals.h"
#include "interpreter/interpreter_services.h"
#include "map/character_geometry.h"
#include "map/game_event.h"
#include "map/game_map.h"

namespace move_commands {

namespace {

// Database type passed to SystemDatabase.GetString for code 44, with the row read from a variable
// and field 0.
constexpr int32_t kGraphicDatabaseType = 8;

// Reads game variable a; most commands pass their arguments through this, so a0 and a1 are
// variable IDs there, while codes 29 to 31 use a0 as a literal.
int32_t V(int32_t a) {
  return G().GameVariables.GetNumber(a);
}

// Does nothing under a fixed direction; otherwise turns and sets stopCount back to 0.
void FaceStraight(Game_Character& c, int32_t d) {
  if (c.directionFix) return;
  c.direction = static_cast<int16_t>(d);
  c.stopCount = 0;
}

void FaceDiagonalTurn(Game_Character& c, int32_t d) {
  if (c.directionFix) return;
  c.FaceDiagonal(d);
  c.stopCount = 0;
}

// The stand pattern always changes; the walking pattern follows only when GameDataVersion is 306
// or more.
void SetPattern(Game_Character& c, int16_t p) {
  c.standPattern = p;
  if (GameDataVersion() >= 306) c.pattern = p;
}

// The step of code 0 .. 7 (and 19) in direction d.
void Step(Game_Character& c, Game_Event* pageEvent, int32_t d, bool turnFirst) {
  if (pageEvent) {
    pageEvent->EventStep(d, turnFirst);
  } else {
    c.StepInDirection(d, turnFirst);
  }
}

}  // namespace

// Codes 53 and 54 sit among the setting numbers but step the character, so they are movement.
Group GroupOf(int32_t code) {
  if ((code >= 0 && code <= 7) || (code >= 16 && code <= 21) || code == 53 || code == 54) {
    return Group::Movement;
  }
  if ((code >= 8 && code <= 15) || (code >= 22 && code <= 27)) return Group::Turn;
  return Group::Setting;
}

void Execute(Game_Character& c, Game_Event* pageEvent, int32_t code, int32_t a0, int32_t a1) {
  // Code n steps in kMoveDirections[n]; for example code 5 gives direction 3, and 8..11 and 12..15
  // index the face tables by code minus 8 and minus 12.
  static constexpr int32_t kMoveDirections[8] = {2, 4, 6, 8, 1, 3, 7, 9};
  static constexpr int32_t kFaceDirections[4] = {2, 4, 6, 8};
  static constexpr int32_t kFaceDiagonals[4] = {1, 3, 7, 9};
  Game_Globals& g = G();
  switch (code) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
      Step(c, pageEvent, kMoveDirections[code], true);
      break;
    case 8:
    case 9:
    case 10:
    case 11:
      FaceStraight(c, kFaceDirections[code - 8]);
      break;
    case 12:
    case 13:
    case 14:
    case 15:
      FaceDiagonalTurn(c, kFaceDiagonals[code - 12]);
      break;
    case 16:
      if (pageEvent) {
        pageEvent->StepRandom();
      } else {
        c.StepRandom();
      }
      break;
    case 17:
      if (pageEvent) {
        pageEvent->StepTowardPlayer();
      } else {
        c.StepTowardPlayer();
      }
      break;
    case 18:
      c.StepAwayFromPlayer();
      break;
    case 19:
      // Steps in the current direction without turning first.
      Step(c, pageEvent, c.direction, false);
      break;
    case 20:
      c.StepBackward();
      break;
    case 21:
      c.Jump(V(a0), V(a1));
      break;
    case 22:
      c.TurnRight();
      break;
    case 23:
      c.TurnLeft();
      break;
    case 24:
      // An odd random number turns left, an even one right.
      if (DrawRandom() % 2 == 1) {
        c.TurnLeft();
      } else {
        c.TurnRight();
      }
      break;
    case 25: {
      const int32_t dirs = character_geometry::MovementDirections();
      // With a direction count other than 4 or 8 nothing is drawn and nothing turns.
      if (dirs != 8 && dirs != 4) break;
      // Drawn even under a fixed direction, so the sequence of numbers stays the same.
      const uint32_t r = DrawRandom() & (dirs == 8 ? 7u : 3u);
      // With 4 directions r is 0..3 and picks 8, 6, 4, 2; with 8, r of 4..7 picks a diagonal, for
      // example r = 6 gives 7.
      static constexpr int32_t kStraight[4] = {8, 6, 4, 2};
      if (r < 4) {
        FaceStraight(c, kStraight[r]);
      } else {
        FaceDiagonalTurn(c, kFaceDiagonals[r - 4]);
      }
      break;
    }
    case 26:
      c.FaceTowardPlayer();
      break;
    case 27:
      c.FaceAwayFromPlayer();
      break;
    case 28:
      // Variable a0 is the target ID itself, not read; it receives the value of variable a1.
      g.GameVariables.SetNumber(a0, V(a1));
      g.GameMap.refreshRequested = 1;
      break;
    case 29:
      // Only the low 16 bits of the literal are kept: 0x10005 becomes 5.
      c.moveSpeed = static_cast<int16_t>(a0 & 0xFFFF);
      break;
    case 30:
      c.moveFrequency = static_cast<int16_t>(a0 & 0xFFFF);
      break;
    case 31:
      c.animSpeed = static_cast<int16_t>(a0 & 0xFFFF);
      break;
    case 32:
      c.stepAnime = 1;
      break;
    case 33:
      c.stepAnime = 0;
      break;
    case 34:
      c.walkAnime = 1;
      break;
    case 35:
      c.walkAnime = 0;
      break;
    case 36:
      c.directionFix = 1;
      break;
    case 37:
      c.directionFix = 0;
      break;
    case 38:
      c.through = 1;
      break;
    case 39:
      c.through = 0;
      break;
    case 40:
      c.alwaysOnTop = 1;
      break;
    case 41:
      c.alwaysOnTop = 0;
      break;
    case 44:
      c.SetGraphic(g.SystemDatabase.GetString(kGraphicDatabaseType, V(a0), 0));
      break;
    case 45:
      // A variable holding 300 gives opacity 255, and -5 gives 0.
      c.opacity = static_cast<int16_t>(std::clamp(V(a0), 0, 255));
      break;
    case 46:
      // Plays only when a map sound port exists.
      if (Game_MapSoundPort* port = MapSoundPort()) port->Play(2, V(a0), 1, 0, -1);
      break;
    case 47:
      c.routeWait = V(a0);
      break;
    case 48:
      c.stepSize = 1;
      break;
    case 49:
      c.stepSize = 2;
      break;
    case 50:
      SetPattern(c, 0);
      break;
    case 51:
      SetPattern(c, 1);
      break;
    case 52:
      SetPattern(c, 2);
      break;
    case 53:
      c.StepToward(true, V(a0), 0);
      break;
    case 54:
      c.StepToward(false, V(a0), V(a1));
      break;
    case 55: {
      // Wraps like the machine's addition instead of overflowing.
      const uint32_t sum = static_cast<uint32_t>(V(a0)) + static_cast<uint32_t>(V(a1));
      // For example 0x7FFFFFFF plus 1 is stored as INT32_MIN.
      g.GameVariables.SetNumber(a0, static_cast<int32_t>(sum));
      g.GameMap.refreshRequested = 1;
      break;
    }
    case 56:
      SetPattern(c, 3);
      break;
    case 57:
      SetPattern(c, 4);
      break;
    case 58:
      c.lift = V(a0);
      break;
    default:
      break;  // 42, 43 and codes above 58: nothing
  }
}

}  // namespace move_commands
