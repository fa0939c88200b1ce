// The picture command (150): show, move, erase pictures and drop their delayed operations,
// over one picture number or a range. Numeric arguments are read through the variable
// store; the option word and the colour word are taken as stored.
#include <algorithm>
#include <string>

#include "catalogue/catalogue.h"
#include "data/data_report.h"
#include "data/text_convert.h"
#include "data/text_utils.h"
#include "game_globals.h"
#include "interpreter/command_args.h"
#include "interpreter/interpreter.h"
#include "interpreter/interpreter_hooks.h"
#include "interpreter/message_format.h"
#include "interpreter/picture_option_word.h"
#include "interpreter/text_escapes.h"
#include "presentation/game_picture_list.h"

namespace {

// An operation above 3 makes the command do nothing.
enum Operation : int32_t { kShow = 0, kMove = 1, kErase = 2, kDelayReset = 3 };
enum Source : int32_t {
  kFileName = 0,
  kFileNameVariable = 1,
  kText = 2,
  kSkinOrShape = 3,
  kSkinOrShapeVariable = 4,
};

// When bit 25 of the colour word is set, the colour is built from three percentage arguments
// starting at kRed.
constexpr int32_t kColourFromPercents = 0x2000000;
// This is 100 in each byte, the same value the percentage packing gives for 100, 100, 100.
constexpr int32_t kNoColourChange = 0x646464;
constexpr int32_t kMaxPercent = 200;

// Argument positions.
constexpr size_t kNumber = 2, kFrames = 3, kDivX = 4, kDivY = 5, kPattern = 6, kOpacity = 7;
constexpr size_t kX = 8, kY = 9, kZoom = 10, kAngle = 11, kNameVariable = 12, kColour = 13;
constexpr size_t kDelay = 14, kRangeEnd = 15, kRed = 16, kZoomY = 19, kCorner2 = 20;
// Erase and delay reset keep their delay and range end at other positions than show and move.
constexpr size_t kEraseDelay = 4, kEraseRangeEnd = 6, kDelayResetRangeEnd = 3;

// The debug log's line of one watched picture: "# PictureWatch=> n <New(D10)>" and where.
void LogWatched(int32_t first, int32_t last, const char* operation, int32_t delay) {
  Game_Globals& g = G();
  // Nothing is logged unless the debug window is open and at least one picture is watched.
  if (g.DebugWindowOpen < 1 || g.PictureWatchSet.empty()) return;
  std::string word = LookupMessageUtf8(operation);
  // The delay suffix is added only when a delay is set, and never for a delay reset.
  if (delay >= 1 && std::string_view(operation) != "Delay Reset") {
    word += '(';
    word += LookupMessageUtf8("D");
    word += std::to_string(delay);
    word += ')';
  }
  // The watch set is walked in order from the first number at or above first, and stops past last.
  for (auto it = g.PictureWatchSet.lower_bound(first); it != g.PictureWatchSet.end() && *it <= last;
       ++it) {
    std::string line = FormatMessage("# PictureWatch=> %d <%s>", *it, word.c_str()) + "\r\n    " +
                       FormatErrorLocation(g.CurrentEventId, g.CurrentCommonEventId, g.CurrentLine);
    // Each line is converted to the game's code page before it is appended to the debug log.
    g.DebugLogText += Utf8ToCodePage(line, GameCodePageName()) + "\r\n";
    g.DebugLogChanged = 1;
  }
}

}  // namespace

// Show builds one argument record and hands the whole range to the list. Move, erase and delay
// reset walk the existing pictures inside the range one at a time. Every operation except an
// unknown show source writes a watch log line first. The method always returns true.
bool Game_Interpreter::CmdPictureControl() {
  const Game_EventCommand command = *currentCommand();
  const size_t size = command.args.size();
  const auto arg = [&](size_t i) { return CommandArg(command, i); };
  const auto read = [&](size_t i) { return ReadNumber(CommandArg(command, i)); };
  const Game_PictureOptionWord word = DecodePictureOptionWord(arg(1));
  if (word.operation > kDelayReset) return true;

  // Colour, zoom and delay of a show or move; an erase fades with its colour kept.
  int32_t colour = kPictureKeepColourBit;
  // By default a picture keeps its colour, has no delay and is zoomed to 100 on both axes.
  int32_t delay = 0;
  int32_t zoomX = 100, zoomY = 100;
  if (word.operation == kShow || word.operation == kMove) {
    // A command too short to hold a colour gets the neutral colour.
    colour = size > kColour ? arg(kColour) : kNoColourChange;
    if ((colour & kColourFromPercents) != 0) {
      const auto percent = [&](size_t i) { return std::clamp(read(i), 0, kMaxPercent); };
      // Example: percentages 150, 100, 0 pack to 150 × 65536 + 100 × 256 + 0 = 9856000.
      colour = percent(kRed) * 65536 + percent(kRed + 1) * 256 + percent(kRed + 2);
    }
    if (size > kDelay) delay = read(kDelay);
    const int32_t zoom = size > kZoom ? read(kZoom) : 100;
    const int32_t zoom2 = size > kZoomY ? read(kZoomY) : 100;
    // Modes 1 and 2 set only one axis and leave the other at 100. Mode 3 reads separate X and Y
    // zooms. Mode 4 keeps the current zoom. Any other mode leaves both at 100.
    switch (word.zoomMode) {
      case 0:
        zoomX = zoomY = zoom;
        break;
      case 1:
        zoomY = zoom;
        break;
      case 2:
        zoomX = zoom;
        break;
      case 3:
        zoomX = zoom;
        zoomY = zoom2;
        break;
      case 4:
        zoomX = zoomY = kPictureKeep;
        break;
      default:
        break;
    }
  } else if (word.operation == kErase && size > kEraseDelay) {
    delay = read(kEraseDelay);
  }

  const int32_t n = read(kNumber);
  int32_t first = n, last = n;
  // The argument holding the range end depends on the operation.
  const size_t endAt = word.operation == kErase        ? kEraseRangeEnd
                       : word.operation == kDelayReset ? kDelayResetRangeEnd
                                                       : kRangeEnd;
  if (word.range && size > endAt) {
    const int32_t end = read(endAt);
    // A range end below the number still works: n = 10 and end = 3 cover 3 to 10.
    first = std::min(n, end);
    last = std::max(n, end);
  }
  static constexpr const char* kWords[] = {"New", "Move", "Delete", "Delay Reset"};
  LogWatched(first, last, kWords[word.operation], delay);

  Game_Globals& g = G();
  Game_PictureList& list = g.PictureList;
  if (word.operation == kShow) {
    std::string name;
    switch (word.source) {
      case kFileName:
      case kSkinOrShape:
        name = CommandString(command, 0);
        break;
      case kFileNameVariable:
      case kSkinOrShapeVariable:
        name = RestoreTextEscapes(ReadString(arg(kNameVariable)));
        // Only the file-name variable source turns real newlines into the two characters "\n".
        if (word.source == kFileNameVariable) name = ReplaceAll(name, "\n", "\\n");
        break;
      case kText:
        name = ExpandCommandText(*this, CommandString(command, 0));
        break;
      default:
        // An unknown source returns before anything is shown.
        return true;
    }
    Game_PictureShowArgs a;
    a.divisionsX = read(kDivX);
    a.divisionsY = read(kDivY);
    a.x = read(kX);
    a.y = read(kY);
    a.pattern = read(kPattern);
    a.opacity = read(kOpacity);
    a.flags = word.ShowFlags();
    a.frames = read(kFrames);
    a.zoomX = zoomX;
    a.zoomY = zoomY;
    a.angle = read(kAngle);
    a.anchor = word.anchor;
    a.colour = colour;
    a.delay = delay;
    if (word.source == kText) {
      list.ShowString(first, last, name, a, word.relative);
    } else if (word.fourCorners && (word.source == kFileName || word.source == kFileNameVariable)) {
      // The first corner is x and y. The other three corners come from the six arguments starting
      // at 20.
      a.corners = {a.x,
                   a.y,
                   read(kCorner2),
                   read(kCorner2 + 1),
                   read(kCorner2 + 2),
                   read(kCorner2 + 3),
                   read(kCorner2 + 4),
                   read(kCorner2 + 5)};
      // With corners given, zoom and angle are left unchanged.
      a.zoomX = a.zoomY = a.angle = kPictureKeep;
      list.ShowFourCorners(first, last, name, a, word.relative);
    } else {
      list.Show(first, last, name, a, word.relative,
                word.source == kSkinOrShape || word.source == kSkinOrShapeVariable);
    }
    return true;
  }

  // Only a move fills this record. Erase and delay reset leave it at its defaults.
  Game_PictureMoveArgs move;
  if (word.operation == kMove) {
    move.x = read(kX);
    move.y = read(kY);
    move.pattern = read(kPattern);
    move.opacity = read(kOpacity);
    move.blend = word.blendMode;
    move.frames = read(kFrames);
    move.zoomX = zoomX;
    move.zoomY = zoomY;
    move.angle = read(kAngle);
    move.colour = colour;
    move.delay = delay;
    if (word.fourCorners) {
      move.corners = {move.x,
                      move.y,
                      read(kCorner2),
                      read(kCorner2 + 1),
                      read(kCorner2 + 2),
                      read(kCorner2 + 3),
                      read(kCorner2 + 4),
                      read(kCorner2 + 5)};
      move.zoomX = move.zoomY = move.angle = kPictureKeep;
    }
  }
  // The pictures in the range, by position: a move can open the error box, and the list may
  // change under it, so each step looks its picture up again by number.
  int32_t number = first;
  for (;;) {
    const auto at = static_cast<size_t>(list.FindIndex(number));
    if (at >= list.pictures.size() || list.pictures[at].number > last) break;
    Game_Picture& p = list.pictures[at];
    // The number follows the picture actually found, so gaps in the numbering are skipped and the
    // next step starts just after it.
    number = p.number;
    if (word.operation == kMove) {
      if (word.fourCorners) {
        p.MoveFourCorners(move, word.relative);
      } else {
        p.Move(move, word.relative);
      }
      // The picture is looked up again by number, because the move may have changed the list.
      if (Game_Picture* moved = list.Find(number)) {
        moved->movedAtMap = g.GameMap.mapId;
        moved->movedAtEvent = g.CurrentEventId;
        moved->movedAtCommonEvent = g.CurrentCommonEventId;
        moved->movedAtLine = g.CurrentLine;
      }
    } else if (word.operation == kErase) {
      // The fade is read for each picture (a random-number reference draws each time).
      p.Erase(read(kFrames), delay, kPictureKeepColourBit);
    } else {
      // A delay reset clears both queues of delayed operations.
      p.delayedCommands.clear();
      p.delayedStrings.clear();
    }
    // Stopping at last before incrementing keeps number from overflowing when last is INT32_MAX.
    if (number == last) break;
    ++number;
  }
  return true;
}
