// The sound command (140): play, stop, preload, unload or release BGM, BGS and SEs given by
// a row of the system database's sound types or by file name. The sound manager does the
// work and reports every problem itself.
#include "game_globals.h"
#include "interpreter/command_args.h"
#include "interpreter/interpreter.h"
#include "interpreter/text_codes.h"
#include "interpreter/text_escapes.h"

namespace {

// Parts of the option word.
constexpr int32_t kOperationMask = 0xF;  // 0 play, 1 preload, 2 unload, 3 release idle
constexpr int32_t kKindShift = 4;        // 0 BGM, 1 BGS, 2 SE
constexpr int32_t kRowShift = 8;         // 16 bits: the row for source 0
constexpr int32_t kSourceShift = 24;     // 0 row above, 1 row from args[3], 2 file name
constexpr int32_t kNoOperationRow = -2;  // from a variable: nothing to play or load

}  // namespace

bool Game_Interpreter::CmdSoundControl() {
  Game_Globals& g = G();
  const Game_EventCommand& command = *currentCommand();
  const int32_t option = CommandArg(command, 1);
  const int32_t operation = option & kOperationMask;
  const int32_t kind = (option >> kKindShift) & 0xF;
  const int32_t source = (option >> kSourceShift) & 0xF;
  int32_t row = source == 0 ? (option >> kRowShift) & 0xFFFF : -1;
  const int32_t start = command.args.size() >= 5 ? ReadNumber(CommandArg(command, 4)) : 0;
  Game_SoundManager& sound = g.SoundManager;

  if (source == 1) {
    row = ReadNumber(CommandArg(command, 3));
    if (operation == 2 && row == -1) return true;
  } else if (source == 2) {
    Game_TextExpansion options;
    options.eventId = eventId;
    options.commonEventId = commonEventId;
    options.mapId = g.GameMap.mapId;
    const std::string name =
        RestoreTextEscapes(ExpandTextCodes(CommandString(command, 0), options));
    const int32_t fade = ReadNumber(CommandArg(command, 2));
    int32_t volume = ReadNumber(CommandArg(command, 5));
    int32_t speed = ReadNumber(CommandArg(command, 6));
    if (volume == 0) volume = 100;
    if (speed == 0) speed = 100;
    const int32_t item3 = kind != 2 ? ReadNumber(CommandArg(command, 7)) : 0;
    row = sound.PlayFile(kind, fade, item3, volume, speed, start, name);
    if (row == kNothingToPlay) return true;
  }

  switch (operation) {
    case 0:
      if (row != kNoOperationRow) {
        // Read again here: a random reference in args[2] draws twice for a file name.
        const int32_t frames = ReadNumber(CommandArg(command, 2));
        const int32_t tag =
            kind == 2 && command.args.size() >= 8 ? ReadNumber(CommandArg(command, 7)) : 0;
        sound.Play(kind, row, frames, start, tag);
      }
      break;
    case 1:
      if (row != kNoOperationRow) sound.LoadEntrySound(kind, row);
      break;
    case 2:
      sound.UnloadEntrySound(kind, row);
      break;
    case 3:
      sound.ReleaseSounds(false);
      break;
    default:
      break;
  }
  return true;
}
