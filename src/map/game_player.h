// Game_Player: the character the player steers, with the five followers that walk behind it
// on the step trail. One instance, G().GamePlayer. Follower k (k = 0 .. 4) has id -3 - k.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "map/game_character.h"

struct Game_BasicData;

inline constexpr int kFollowerCount = 5;
// Entries of the step trail after the party gathers.
inline constexpr int kGatheredTrailLength = 100;

// One byte per trigger kind 0 .. 4: 1 = that kind may start.
using Game_TriggerFlags = std::array<uint8_t, 5>;

class Game_Player : public Game_Character {
 public:
  Game_Player();
  explicit Game_Player(const Game_BasicData& settings);

  // One frame: input (actionPass), movement, followers, view and touches (movePass), then
  // the action key (actionPass).
  void Update(int32_t actionPass, int32_t movePass);
  void UpdateFollowers();
  // Every follower onto the player; the trail becomes 100 empty steps.
  void GatherParty();
  // Whether the player may act on input this frame.
  bool MayAct();
  // The event the player faces (and across a counter): starts the first match.
  bool CheckEventsAhead(const Game_TriggerFlags& flags);

  // The party part of a save (measuring and writing pass alike): the player's record, five
  // followers, the party flags and the step trails.
  bool WritePartySaveData(Game_SaveCursor& cursor) const;
  // Reads the part of the cursor's format version; false (overrun) when it ends early.
  // Exactly five followers remain, whatever count the save gives.
  bool ReadPartySaveData(Game_SaveCursor& cursor);

  uint8_t movedThisFrame = 0;
  uint8_t partyMovesTogether = 0;
  int32_t partyStepDirection = 0;
  std::vector<Game_Character> followers;

 private:
  void Construct(const Game_BasicData& settings);
  void FollowView(int32_t oldRealX, int32_t oldRealY);
  void WrapAfterArrival();
};

// The events on the player's own cell whose trigger is enabled: each is started.
bool CheckEventsAtPlayer(const Game_TriggerFlags& flags);
// The events of trigger 3 or 4 that a step or pixel move toward (x, y) touches.
bool CheckTouchEvents(int32_t x, int32_t y, int32_t direction);
// The view clamp of a non-looping axis: not beyond the far edge, then not below 0 (a map
// smaller than the screen gives 0).
int32_t ClampScroll(int64_t scroll, int64_t farLimit);
// The view position (quarter pixels) of one axis that centres a character at half-tile
// `cell`: (2 x cell + 2) x tileSize - 2 x viewSize - 4 x cameraOffset, kept within the map
// (0 .. 4 x (mapTiles x tileSize - viewSize), 0 on a map smaller than the view) unless the
// axis loops.
int32_t CenteredViewPosition(int32_t cell, int32_t tileSize, int32_t viewSize, int32_t cameraOffset,
                             int32_t mapTiles, bool loops);
