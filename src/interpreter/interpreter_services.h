// Services of other subsystems that the variable store and the interpreter contexts call,
// each behind a replaceable hook: the error box (through the report seam), the game's random
// numbers (game_random.h), the call trace (test-play tools), the current map and the party
// (map), the system variables and strings (system state) and the game-data version word
// (Game.dat). The owner of each service installs its hook when it starts; tests install
// recorders and fakes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class Game_Character;
class Game_Interpreter;

// A character on the map as the variable store and the contexts name it: a map event of
// the current map (by event ID) or a member of the party (0 the player, 1..5 the followers).
struct Game_CharacterRef {
  enum class Kind : uint8_t { MapEvent, PartyMember };
  Kind kind = Kind::MapEvent;
  int32_t index = 0;
  bool operator==(const Game_CharacterRef&) const = default;
};

// What the variable store and the contexts read and write of the current map and the
// party. The map subsystem implements it over its characters; without one there is no
// current map (map ID -1), no map event and no party.
class InterpreterMapLink {
 public:
  virtual ~InterpreterMapLink() = default;
  // -1 while no map is loaded.
  virtual int32_t CurrentMapId() const = 0;
  // Whether the current map's event definitions hold that event ID.
  virtual bool HasMapEvent(int32_t eventId) const = 0;
  // Followers of the party that are present (0..5).
  virtual int32_t FollowerCount() const = 0;

  // Character fields; `who` is a character that exists.
  virtual int32_t HalfTileX(const Game_CharacterRef& who) const = 0;
  virtual int32_t HalfTileY(const Game_CharacterRef& who) const = 0;
  virtual int32_t Height(const Game_CharacterRef& who) const = 0;
  virtual int32_t Shadow(const Game_CharacterRef& who) const = 0;     // 0..255, 255 none
  virtual int32_t Direction(const Game_CharacterRef& who) const = 0;  // numpad 1..9
  virtual int32_t PixelOffsetX(const Game_CharacterRef& who) const = 0;
  virtual int32_t PixelOffsetY(const Game_CharacterRef& who) const = 0;
  virtual bool HasDiagonalGraphics(const Game_CharacterRef& who) const = 0;
  virtual bool DirectionFixed(const Game_CharacterRef& who) const = 0;
  virtual std::string GraphicName(const Game_CharacterRef& who) const = 0;

  virtual void SetHalfTileX(const Game_CharacterRef& who, int32_t value) = 0;
  virtual void SetHalfTileY(const Game_CharacterRef& who, int32_t value) = 0;
  virtual void SetHeight(const Game_CharacterRef& who, int32_t value) = 0;
  virtual void SetShadow(const Game_CharacterRef& who, uint8_t value) = 0;
  virtual void SetDirection(const Game_CharacterRef& who, int32_t value) = 0;
  virtual void ShiftByPixels(const Game_CharacterRef& who, int32_t dx, int32_t dy) = 0;
  // Map events only: picks the active page again (appearance only when the flag is set).
  virtual void Refresh(const Game_CharacterRef& who, bool appearanceOnly) = 0;
  // Sets the graphic file (and its sheet layout) and asks for character graphics to be
  // reloaded.
  virtual void SetGraphic(const Game_CharacterRef& who, const std::string& name) = 0;
  // Party members 0..5: the shadow number kept in the system state (member 0 the player's,
  // 1..5 the followers').
  virtual void StorePartyShadow(int32_t member, int32_t value) = 0;

  // The character itself, for commands that set its effect fields; null when it does not
  // exist (or the link keeps no characters).
  virtual Game_Character* Character(const Game_CharacterRef& who) { return nullptr; }

  // Map events turned toward the player when the main context started them: the flag, and
  // the direction the event had before it turned (0 none).
  virtual bool TurnedToPlayer(int32_t eventId) const = 0;
  virtual void ClearTurnedToPlayer(int32_t eventId) = 0;
  virtual int32_t DirectionBeforeTurn(int32_t eventId) const = 0;
};

// What the variable store needs of the system state for system variables 9,000,000 + n and
// system strings 9,900,000 + n. A store may name its own link (a save snapshot's system
// state); the live one comes from the services below.
class SystemValueLink {
 public:
  virtual ~SystemValueLink() = default;
  virtual int32_t GetSystemVariable(int32_t n) = 0;
  virtual void SetSystemVariable(int32_t n, int32_t value) = 0;
  virtual std::string GetSystemString(int32_t n) = 0;
  virtual void SetSystemString(int32_t n, const std::string& value) = 0;
};

struct Game_InterpreterServices {
  // The error box: flush flag (write pending saves first) and three lines.
  std::function<void(bool flush, const std::string&, const std::string&, const std::string&)>
      showErrorBox;
  // The game's random numbers: draws the next one (1..2,000,000,000).
  std::function<uint32_t()> nextRandom;
  // The call trace of a chain of contexts (toward the callers when the flag is set).
  std::function<std::string(const Game_Interpreter*, bool towardCallers)> formatCallTrace;
  // The game-data version word of Game.dat.
  std::function<int32_t()> gameDataVersion;
  // The restart of the whole program (system operation 14): the shell installs its own,
  // which never returns. Empty (the default): the command does nothing.
  std::function<void()> restartProgram;
  // Current map and party; null: no map.
  InterpreterMapLink* mapLink = nullptr;
  // The live system values; null: system variables read -1, strings empty, writes ignored.
  SystemValueLink* systemLink = nullptr;
};

// The installed services. Every hook is set (defaults below) unless a caller empties one.
Game_InterpreterServices& InterpreterServices();

// Restores the defaults: the error box through the report seam, the game's random numbers, the
// data version of the loaded Game.dat, no call trace (until the test-play tools install theirs),
// no map or system state (until their owners install links) and no restart (until the shell
// installs it).
void ResetInterpreterServices();

// Start-up: lets the database reports name the running event command (their location line).
void ConnectInterpreterToDatabases();

// Shorthands over the hooks.
void ReportError(const std::string& line1, const std::string& line2, const std::string& line3);
uint32_t DrawRandom();
int32_t GameDataVersion();
