// Game_CharacterSprite: the draw record of one character (the player, a follower or a map
// event). It loads the character's sheet, base chip and overlays into the loaded-graphics
// table, picks the cell for the direction and pattern, and draws the character with its
// opacity, blend mode, flash and colour cycle, fade, bush effect, lift and the map's zoom.
//
// Sheets are grids of columns x 4 rows (rows: down, left, right, up; with diagonal graphics
// the right half holds down-left, down-right, up-left, up-right). The sprite holds table
// slots, never handles, and never a pointer into a list that can grow: a map event is bound
// by its index in GameMap.events.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Game_Character;

class Game_CharacterSprite {
 public:
  // An unbound sprite: draws nothing.
  Game_CharacterSprite() = default;
  // Bound to a character that never moves in memory (the player, a follower, a test's own
  // character); draws it once.
  explicit Game_CharacterSprite(Game_Character* character);
  // Bound to map event `index` of GameMap.events; draws it once.
  static Game_CharacterSprite ForEvent(size_t index);

  Game_CharacterSprite(Game_CharacterSprite&&) noexcept = default;
  Game_CharacterSprite& operator=(Game_CharacterSprite&&) noexcept = default;
  Game_CharacterSprite(const Game_CharacterSprite&) = delete;
  Game_CharacterSprite& operator=(const Game_CharacterSprite&) = delete;

  // The bound character, or null (unbound, or an event index past the map's list).
  Game_Character* Character() const;

  // Brings the images in line with the character (reloads only what changed, everything
  // while GameScreen.graphicNamesChanged is set).
  void LoadGraphics();
  // Draws the character (and sets its sprite link to this sprite).
  void Draw();

  int32_t sheetSlot = -1;
  int32_t cell = 0;
  int32_t baseCell = 0;
  int32_t baseChipSlot = -1;
  int32_t screenX = 0;
  int32_t screenY = 0;
  int32_t priority = 0;
  int32_t sortY = 0;
  int32_t drawAlpha = 0;
  int32_t drawBlend = 0;
  int32_t sheetTile = -1;
  int32_t halfWidth = 0;
  int32_t height = 0;
  int32_t baseHalfWidth = 0;
  int32_t baseHeight = 0;
  std::string sheetName;
  uint8_t loadFailed = 0;
  int32_t sheetCellWidth = 0;
  int32_t sheetCellHeight = 0;
  int32_t layout = 0;
  int32_t columns = 6;
  int32_t baseColumns = 0;
  std::vector<int32_t> overlayHandles;  // table slots, -1 none
  std::vector<std::string> overlayNames;
  std::vector<int32_t> overlayHalfWidths;
  std::vector<int32_t> overlayHeights;
  std::vector<int32_t> overlayCellWidths;
  std::vector<int32_t> overlayCellHeights;

 private:
  void LoadSheet(Game_Character& ch, bool& reloadedSheet);
  void LoadBaseChip(Game_Character& ch, bool reloadedSheet);
  void LoadOverlays(Game_Character& ch);
  void ChooseCell(const Game_Character& ch);

  Game_Character* direct_ = nullptr;
  int64_t eventIndex_ = -1;
};

// Patterns per direction of the game's sheets (Game.dat byte 7: 3 or 5).
int32_t SheetPatternCount();
