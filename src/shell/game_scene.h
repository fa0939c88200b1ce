// Game_Scene: the object that runs and draws frames. It lives in the entry function's frame
// for the whole run; run state 1 runs its frame loop. It owns the map's drawing records: the
// character sprites, the map renderer, the panorama and fog layers and the priority lists
// that order characters and over-character tile rows. The screen record points at its two
// layers (so a system variable can set one up at once); the scene is never moved.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "map/character_sprite.h"
#include "map/map_renderer.h"
#include "map/parallax_layer.h"
#include "presentation/choice_window.h"
#include "presentation/message_window.h"

class Game_Character;

// Draw codes of the priority lists: 0 and above an event sprite, then these.
inline constexpr int32_t kDrawCodeEnd = -1;
inline constexpr int32_t kDrawCodePlayer = -10;
inline constexpr int32_t kDrawCodeFirstFollower = -11;  // -11..-15: followers 0..4
inline constexpr int32_t kDrawCodeTileRowBase = -1000;  // -1000 - r: tile row r (-998: above)
inline constexpr int kFollowerSpriteCount = 5;

class Game_Scene {
 public:
  // Sprites bound to whatever characters exist, a renderer of the current map.
  Game_Scene();
  // Clears the screen record's references to the layers.
  ~Game_Scene();
  Game_Scene(const Game_Scene&) = delete;
  Game_Scene& operator=(const Game_Scene&) = delete;

  // Runs passes while the run state stays 1 (see frame_loop.cpp).
  void RunFrameLoop();

  // One frame of the game: the update and, when `drawThisPass` allows, the drawing into the
  // back screen; sets `drewLastPass` accordingly. The update order follows the game-data
  // version word: above 230 the player moves before the interpreters run, otherwise after.
  void UpdateFrame();
  // Carries out GameScreen's pending transfer: the target map is entered when it is not the
  // current one, the player placed (half tiles) and the view centred on it; the followers
  // gather at the player.
  void ExecuteTransfer();
  // Reloads the message window's cursor graphic and the choice window's graphics.
  void ReloadWindowGraphics();

  // Rebuilds every sprite, the map renderer and the two layers (after a map change, reset or
  // load, and whenever the loaded-graphics table was cleared since the last build).
  void BuildSprites();
  // Draws the map part of a frame: the panorama, lower tiles, characters and
  // over-character rows by their priority lists, upper tiles, the fog.
  void DrawMap();
  // Fills the three priority lists from the characters' sorting lines.
  void BuildRowLists();
  // The next draw code for the frame whose view starts at map pixel row `startRow`.
  int32_t NextDrawCode(int32_t startRow);

  // Where the player (index 0) and followers 1..5 live (null: none). Empty by default,
  // which binds GamePlayer and its followers; tests may install their own.
  static std::function<Game_Character*(int index)>& PartyCharacters();

  Game_CharacterSprite playerSprite;
  std::vector<Game_CharacterSprite> followerSprites;
  Game_MapRenderer mapRenderer;
  std::array<int32_t, 2> displayOffset{};
  Game_ParallaxLayer panorama;
  Game_ParallaxLayer fog;
  std::vector<Game_CharacterSprite> eventSprites;
  // Low, middle and high lists; each a list of rows of draw codes. Storage is reused.
  std::array<std::vector<std::vector<int32_t>>, 3> priorityLists;
  std::array<int32_t, 3> listCursor{};  // list, row, position in row
  int32_t visibleRows = 0;
  int32_t rowUnit = 4;  // screen pixels per row: 8 rows per tile (6 at tile size 48)
  int32_t rowOffset = 0;
  int32_t rowCount = 0;  // rows in use of each list this frame
  // The loaded-graphics table's clear count when the sprites were built: a clear since then
  // makes the next draw rebuild them first, so no sprite draws a stale slot.
  uint32_t builtGeneration = 0;

  // Updated choice window first, then the message window; drawn in the opposite order.
  Game_MessageWindow messageWindow;
  Game_ChoiceWindow choiceWindow;

  // Timing of the frame loop, reset when the loop starts.
  bool drawThisPass = false;
  bool drewLastPass = false;  // flipped to the screen at the start of the next pass
  float drawAccumulator = 0.0f;
  int32_t lastPassStartMs = 0;
  int64_t lastPassStartMicros = 0;
  int32_t baseFrameMs = 17;
  int32_t frameLengthMs = 17;
  int32_t threeFrameMs = 50;
  std::array<int32_t, 3> elapsedHistory{};  // newest first

 private:
  void FinishResetOrLoad();
  // The version-ordered updates; false when the stop check ends the frame.
  bool RunUpdates();
  void UpdateTransferWindowsAndCounters();
  void DrawFrame();
};

// Pixels of screen height per row of the priority lists for a tile size.
int32_t RowUnitForTileSize(int32_t tileSize);
