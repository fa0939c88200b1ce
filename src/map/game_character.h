// Game_Character: everything that stands or walks on the map (the player, the followers,
// every map event). Units: cells are half tiles; the fine position (realX, realY) is in
// quarter pixels, so one cell is 2T quarter pixels (T = the tile size); screen positions
// are pixels. A character at cell x covers cells x and x + 1. Directions are numpad
// numbers (2 down, 4 left, 6 right, 8 up, 1/3/7/9 diagonals).
//
// Copies are member-wise, except that a copy never takes over the sprite that draws the
// original (snapshots and copies start without one).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/event_command.h"

class Game_CharacterSprite;
class Game_SaveCursor;
struct Game_BasicData;

// The drawing sprite of a character: set by the sprite, not owned. A copy starts empty; a
// move hands it over.
class Game_SpriteLink {
 public:
  Game_SpriteLink() = default;
  Game_SpriteLink(const Game_SpriteLink&) {}
  Game_SpriteLink& operator=(const Game_SpriteLink&) {
    sprite_ = nullptr;
    return *this;
  }
  Game_SpriteLink(Game_SpriteLink&& other) noexcept : sprite_(other.sprite_) {
    other.sprite_ = nullptr;
  }
  Game_SpriteLink& operator=(Game_SpriteLink&& other) noexcept {
    sprite_ = other.sprite_;
    other.sprite_ = nullptr;
    return *this;
  }
  Game_SpriteLink& operator=(Game_CharacterSprite* sprite) {
    sprite_ = sprite;
    return *this;
  }
  Game_CharacterSprite* get() const { return sprite_; }

 private:
  Game_CharacterSprite* sprite_ = nullptr;
};

// Valid range of moveSpeed and animSpeed: indexes of seven-entry tables.
inline constexpr int kSpeedTableSize = 7;
// Cells farther out than any loadable map, so that fine positions (2T per cell, T up to 48)
// stay within int32; positions from files are clamped to this range.
inline constexpr int32_t kMaxCharacterCell = 10000000;
// Pixel offsets from files are kept within this many pixels.
inline constexpr int32_t kMaxPixelOffset = 4096;

class Game_Character {
 public:
  // The defaults, then ApplyGameSettings with the given Game.dat settings. The first form
  // reads G().BasicData (not usable while the globals themselves are being built).
  Game_Character();
  explicit Game_Character(const Game_BasicData& settings);
  virtual ~Game_Character() = default;
  Game_Character(const Game_Character&) = default;
  Game_Character& operator=(const Game_Character&) = default;
  Game_Character(Game_Character&&) noexcept = default;
  Game_Character& operator=(Game_Character&&) noexcept = default;

  // Re-reads the Game.dat settings this record depends on.
  void ApplyGameSettings(const Game_BasicData& settings);
  void ApplyGameSettings();

  // Picks the appearance again; nothing here (map events override it).
  virtual void Refresh(int32_t appearanceOnly) {}

  // Whether the fine position lags behind the cell; also stored in `moving`.
  bool IsMoving();

  // Screen pixel positions on the current map (G().GameMap): the centre, the feet (with the
  // jump arc and the lift) and the sorting line of drawing (the argument is not used), each
  // with the character's own shake; the map's shake is added once, by the sprite.
  int32_t GetScreenX(bool wrap) const;
  int32_t GetScreenY(bool wrap) const;
  int32_t GetSortY(bool unused = false) const;

  // One frame of the base update: jump progress, sliding toward the cell, effect timers,
  // the character shake, the walking animation and the movement history. Allocates nothing.
  void UpdateMovement();
  // One frame of movement of the fine position toward the cell.
  void SlideToCell();

  // Sets the sheet and its layout by the name: "T.png" 1, "TX.png" 2, "$.png" -1, else 0
  // (upper- or lower-case extension; later tests win).
  void SetGraphic(const std::string& name);
  // Overlay slot 1..5 (clamped): the list grows to the slot, the slot takes the name, and
  // trailing empty names are dropped.
  void SetOverlayGraphic(const std::string& name, int32_t slot);

  // The character's part of a save (always the newest layout; measuring and writing pass
  // alike) and its reader for the cursor's format version. The reader returns false with
  // the cursor's overrun set when the part ends early or a count cannot fit; the fields
  // read so far stay changed.
  bool WriteSaveData(Game_SaveCursor& cursor) const;
  bool ReadSaveData(Game_SaveCursor& cursor);

  // Steps, jumps and turns (character_steps.cpp, character_turns.cpp). A step only changes
  // the cell; UpdateMovement slides the fine position after it. turnFirst: face the step's
  // direction before testing it. None reports whether it moved.
  //
  // Whether the character may step from cell (x, y) in direction d (0: stand there).
  bool CanMove(int32_t x, int32_t y, int32_t d) const;
  // Places the character: unit 0 tiles, 1 half tiles; beyond the right or bottom edge an
  // error box, then (tiles) the position is clamped.
  void MoveTo(int32_t x, int32_t y, int32_t unit);
  void StepDown(bool turnFirst);
  void StepLeft(bool turnFirst);
  void StepRight(bool turnFirst);
  void StepUp(bool turnFirst);
  void StepDownLeft(bool turnFirst);
  void StepDownRight(bool turnFirst);
  void StepUpLeft(bool turnFirst);
  void StepUpRight(bool turnFirst);
  // The step of numpad direction d (1..9 but 5); others take no step.
  void StepInDirection(int32_t d, bool turnFirst);
  void StepRandom();
  void StepTowardPlayer();
  // Toward a character (a: -2 the player, -3 - k follower k, 0.. a map event id) or, when
  // toCharacter is false, toward tile (a, b).
  void StepToward(bool toCharacter, int32_t a, int32_t b);
  void StepAwayFromPlayer();
  void StepBackward();
  // dx, dy in steps (times stepSize).
  void Jump(int32_t dx, int32_t dy);
  void TurnRight();
  void TurnLeft();
  void FaceTowardPlayer();
  void FaceAwayFromPlayer();
  void FaceVector(int32_t dx, int32_t dy);
  // Sets the direction of diagonal d (1, 3, 7, 9) by the diagonal facing rule.
  void FaceDiagonal(int32_t d);
  // Pixel movement by (dx, dy) pixels, with the view follow of the player.
  void ShiftByPixels(int32_t dx, int32_t dy);
  // Every step of the player records its direction for the followers.
  void RecordStep(int32_t d);
  // One frame of `moveRoute` (move_route.cpp).
  void RunMoveRoute();
  // Whether a sheet or a tile is set.
  bool HasGraphic() const { return !graphicName.empty() || tileGraphic != -1; }

  // The speed-table entry (quarter pixels per frame) of moveSpeed, clamped to 0..6.
  int32_t MoveSpeedValue() const;
  // The walking-animation threshold of animSpeed (clamped to 0..6) for the sheet's pattern
  // count (5-pattern sheets use a faster table).
  static int32_t AnimationThreshold(int32_t animSpeed, int32_t patternsPerDirection);

  std::string graphicName;
  int32_t id = -2;
  int32_t x = 0;
  int32_t y = 0;
  int32_t realX = 0;
  int32_t realY = 0;
  int32_t tileGraphic = -1;
  int16_t opacity = 255;
  int16_t blendMode = 0;
  int16_t direction = 2;
  int16_t pattern = 1;
  int16_t standPattern = 0;
  int16_t pageDirection = 2;
  int16_t sheetLayout = 0;
  uint8_t tempRouteActive = 0;
  uint8_t through = 0;
  uint8_t isPlayer = 0;
  uint8_t diagonalGraphics = 0;
  int16_t moveType = 0;
  int16_t moveSpeed = 3;
  int16_t animSpeed = 2;
  int16_t moveFrequency = 6;
  int16_t animStep = 0;
  int16_t animBase = 0;
  int32_t stopCount = 0;
  int32_t jumpCount = 0;
  int32_t jumpPeak = 0;
  int32_t routeWait = 0;
  int32_t savedDirection = 0;
  Game_MoveRoute moveRoute;
  Game_MoveRoute savedRoute;
  int16_t routeIndex = 0;
  int16_t savedRouteIndex = 0;
  uint8_t walkAnime = 1;
  uint8_t stepAnime = 0;
  uint8_t directionFix = 0;
  uint8_t alwaysOnTop = 0;
  uint8_t facedPlayer = 0;
  int32_t stepSize = 1;
  uint8_t halfCellAllowance = 0;
  uint8_t slideAllowed = 0;
  uint8_t slideOnce = 0;
  int16_t appliedBaseChip = -1;
  uint8_t erased = 0;
  uint8_t isFollower = 0;
  uint8_t stepTaken = 0;
  uint8_t moving = 0;
  uint8_t movedLastFrame = 0;
  int32_t lift = 0;
  std::vector<int32_t> savedNumbers;
  int32_t cellWidth = 0;
  int32_t cellHeight = 0;
  int32_t flashColor = 0;
  int32_t flashDuration = 1;
  int32_t flashRemaining = 0;
  int32_t shakePowerX = 0;
  int32_t shakePowerY = 0;
  int32_t shakeCount = 0;  // swings left; 100000 or more never runs out
  int32_t shakePeriod = 1;
  int32_t shakeRemaining = 0;
  int32_t shakeOffsetX = 0;
  int32_t shakeOffsetY = 0;
  int32_t blinkColor = 0;
  int32_t blinkPeriod = 0;
  int32_t blinkCounter = 0;
  int32_t blinkMode = 0;
  int32_t lastStepDirection = 0;
  uint8_t movedTwoFramesAgo = 0;
  std::vector<uint8_t> pageFlags = std::vector<uint8_t>(1, 0);
  std::vector<int32_t> stepTrail;
  int32_t fadeTarget = 0;
  int32_t fadeStart = 0;
  int32_t fadeRemaining = 0;
  int32_t fadeDuration = 0;
  std::vector<std::string> overlayGraphics;
  int32_t fixedCell = 0;
  int32_t animateAsWalking = 0;
  int32_t overlaysChanged = 0;
  uint8_t maskMode = 0;
  Game_SpriteLink sprite;
  int32_t pixelOffsetX = 0;
  int32_t pixelOffsetY = 0;
  int32_t pixelMoving = 0;
  int32_t crossedCell = 0;
  int32_t pixelRequestX = 0;
  int32_t pixelRequestY = 0;
  int32_t pixelMovedX = 0;
  int32_t pixelMovedY = 0;
  int32_t pixelMovedXLast = 0;
  int32_t pixelMovedXBefore = 0;
  int32_t pixelMovedYLast = 0;
  int32_t pixelMovedYBefore = 0;
  std::vector<int32_t> pixelTrailX;
  std::vector<int32_t> pixelTrailY;
  uint8_t pixelTrailAdded = 0;
  double animTime = 0.0;

 private:
  void Construct(const Game_BasicData& settings);
};
