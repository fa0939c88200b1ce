/*
 * Builds the player and its followers, computes one axis of the view position, and moves the
 * followers along the player's trails each frame. Construct makes kFollowerCount follower
 * characters. RecordStep puts each step direction at the front of stepTrail, or into
 * partyStepDirection when the party moves together, and raises stepTaken. UpdateFollowers then
 * gives follower k the entry (k + 1) × spacing back, drops the oldest entry and clears the flags.
 * GatherParty stacks every follower on the player and refills the trail with empty steps. MayAct
 * gates input on movement, running commands, routes, messages and transitions.
 */
#include "map/game_player.h"

#include <algorithm>

#include "game_globals.h"
#include "map/game_map.h"

// The default constructor takes its settings from the global basic data.
Game_Player::Game_Player() : Game_Character() {
  Construct(G().BasicData);
}

Game_Player::Game_Player(const Game_BasicData& settings) : Game_Character(settings) {
  Construct(settings);
}

void Game_Player::Construct(const Game_BasicData& settings) {
  ApplyGameSettings(settings);
  SetGraphic(std::string());
  isPlayer = 1;
  slideAllowed = 1;
  // The party's chip value is applied by the first update (the system state is built
  // after the player).
  pageFlags.assign(1, 0);
  appliedBaseChip = -1;
  followers.clear();
  // Follower ids count down from -3: follower 0 is -3 and follower 4 is -7. Each is set to pass
  // through and flagged as a follower.
  for (int k = 0; k < kFollowerCount; ++k) {
    Game_Character& f = followers.emplace_back(settings);
    f.id = -3 - k;
    f.through = 1;
    f.isFollower = 1;
  }
}

// The far limit is applied before 0, so a negative far limit gives 0. For example, scroll 500 with
// far limit -64 gives 0.
int32_t ClampScroll(int64_t scroll, int64_t farLimit) {
  return static_cast<int32_t>(std::max<int64_t>(std::min(scroll, farLimit), 0));
}

int32_t CenteredViewPosition(int32_t cell, int32_t tileSize, int32_t viewSize, int32_t cameraOffset,
                             int32_t mapTiles, bool loops) {
  const int64_t t = tileSize;
  // For example, cell 10, tile 16, view 320 and offset 0 give 22 × 16 − 640 = −288. A non-looping
  // axis clamps this to 0.
  const int64_t v = (2 * int64_t{cell} + 2) * t - 2 * int64_t{viewSize} - 4 * int64_t{cameraOffset};
  if (loops) return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  // The far bound first, then 0: on a map smaller than the view the far bound is negative.
  return ClampScroll(v, 4 * (int64_t{mapTiles} * t - viewSize));
}

// Returns false while the player moves, the main interpreter holds commands, a temporary route
// runs or a message shows. During a transition it returns true only when neither the wait flag nor
// the start request is set.
bool Game_Player::MayAct() {
  const Game_Globals& g = G();
  const Game_Screen& s = g.GameScreen;
  if (IsMoving() || g.GameSystem.MainInterpreter.commands() || tempRouteActive ||
      s.messageShowing) {
    return false;
  }
  return !s.transitionActive || (!s.transitionWaitFlag && !s.transitionStartRequest);
}

void Game_Character::RecordStep(int32_t d) {
  Game_Player& p = G().GamePlayer;
  // When the party moves together, only the latest direction is kept. Otherwise the direction is
  // prepended, so index 0 is always the newest step.
  if (p.partyMovesTogether) {
    p.partyStepDirection = d;
  } else {
    stepTrail.insert(stepTrail.begin(), d);
  }
  stepTaken = 1;
}

void Game_Player::GatherParty() {
  for (Game_Character& f : followers) {
    f.x = x;
    f.y = y;
    f.realX = realX;
    f.realY = realY;
    f.pixelOffsetX = pixelOffsetX;
    f.pixelOffsetY = pixelOffsetY;
  }
  // The trail is filled with zeros. UpdateFollowers moves only on 1 to 9 except 5, so followers
  // stand still until real steps reach their index.
  stepTrail.assign(kGatheredTrailLength, 0);
  pixelTrailX.clear();
  pixelTrailY.clear();
}

void Game_Player::UpdateFollowers() {
  Game_Globals& g = G();
  const Game_System& system = g.GameSystem;
  const Game_Map& map = g.GameMap;
  // Both spacings are at least 1, and the pixel spacing is three times the step spacing. For
  // example, a spacing of 0 gives 1 and 1.
  const size_t sp = static_cast<size_t>(std::max<int32_t>(1, system.followerSpacing));
  const size_t pixelSp = static_cast<size_t>(std::max<int32_t>(1, 3 * system.followerSpacing));
  const int32_t cell = 2 * g.TileSize;
  for (size_t k = 0; k < followers.size(); ++k) {
    Game_Character& f = followers[k];
    if (system.followersEnabled) f.moveSpeed = moveSpeed;
    // A save may hold fewer chip values than followers: the missing ones use the party's.
    const int32_t chip = k < system.followerChipValues.size() ? system.followerChipValues[k] : -1;
    if (f.pageFlags.empty()) f.pageFlags.push_back(0);
    if (chip == -1) {
      f.pageFlags[0] = static_cast<uint8_t>(system.partyChipValue & 0xFF);
    } else if (chip <= -2) {
      f.pageFlags[0] = 0xFF;
    } else {
      f.pageFlags[0] = static_cast<uint8_t>(chip & 0xFF);
    }
    if (system.followersEnabled && stepTaken) {
      int32_t d = 0;
      if (partyMovesTogether) {
        d = partyStepDirection;
      } else if ((k + 1) * sp < stepTrail.size()) {
        d = stepTrail[(k + 1) * sp];
      }
      if (d >= 1 && d <= 9 && d != 5) f.StepInDirection(d, true);
    }
    if (system.followersEnabled && pixelTrailAdded) {
      bool have = false;
      int32_t dx = 0;
      int32_t dy = 0;
      if (partyMovesTogether) {
        // In together mode the newest pixel move is used, and only when the trail holds more than
        // one entry.
        if (pixelTrailX.size() > 1) {
          dx = pixelTrailX.front();
          dy = pixelTrailY.front();
          have = true;
        }
      } else {
        const size_t i = (k + 1) * pixelSp;
        if (i < pixelTrailX.size() && i < pixelTrailY.size()) {
          dx = pixelTrailX[i];
          dy = pixelTrailY[i];
          have = true;
        }
      }
      if (have) {
        f.ShiftByPixels(dx, dy);
        f.FaceVector(dx, dy);
      }
    }
    f.UpdateMovement();
    const int32_t w2 = 2 * map.GetWidth();
    const int32_t h2 = 2 * map.GetHeight();
    const bool arrived = !f.IsMoving();
    // Wrapping waits until the follower arrives. Adding w2 before the second modulo maps negatives
    // into range: w2 40 and x -1 give 39. realX is then rebuilt from the cell and the pixel
    // offset.
    if (arrived && map.loopHorizontal && w2 > 0 && (f.x < 0 || f.x >= w2)) {
      f.x = ((f.x % w2) + w2) % w2;
      f.realX = cell * f.x + 4 * f.pixelOffsetX;
    }
    if (arrived && map.loopVertical && h2 > 0 && (f.y < 0 || f.y >= h2)) {
      f.y = ((f.y % h2) + h2) % h2;
      f.realY = cell * f.y + 4 * f.pixelOffsetY;
    }
  }
  // The oldest entry is dropped once for each frame with a step, which offsets the one entry
  // RecordStep prepends.
  if (stepTaken && !partyMovesTogether && !stepTrail.empty()) stepTrail.pop_back();
  if (pixelTrailAdded && !partyMovesTogether) {
    // The pixel trails keep at most 18 × spacing entries, and at most one entry is dropped per
    // frame.
    const size_t keep =
        static_cast<size_t>(std::max<int64_t>(0, 18 * int64_t{system.followerSpacing}));
    if (pixelTrailX.size() > keep && !pixelTrailX.empty()) {
      pixelTrailX.pop_back();
      pixelTrailY.pop_back();
    }
  }
  // Both flags are cleared, so the next frame reacts only to new steps and pixel moves.
  stepTaken = 0;
  pixelTrailAdded = 0;
}
