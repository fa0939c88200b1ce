// The picture effect command (290): timed effects on a range of pictures, effects on one
// character, the map view's zoom and the mask screen. The low four bits of the mode word
// pick the target, bits 4 to 11 the effect or sub-command.
#include <algorithm>
#include <string>

#include "catalogue/catalogue.h"
#include "data/text_convert.h"
#include "interpreter/command_args.h"
#include "interpreter/interpreter.h"
#include "interpreter/interpreter_hooks.h"
#include "interpreter/interpreter_services.h"
#include "interpreter/message_format.h"
#include "map/game_character.h"
#include "presentation/game_picture_list.h"
#include "shell/error_box.h"
#include "shell/globals.h"

namespace {

enum Target : int32_t { kPictures = 0, kCharacter = 1, kMapZoom = 2, kMask = 3 };
constexpr int32_t kNeutralColour = 0x646464;
constexpr int32_t kMaxColourShift = 100;

void LogWatchedEffect(int32_t first, int32_t last) {
  Game_Globals& g = G();
  if (g.DebugWindowOpen < 1 || g.PictureWatchSet.empty()) return;
  const std::string word = LookupMessageUtf8("Effect");
  for (auto it = g.PictureWatchSet.lower_bound(first); it != g.PictureWatchSet.end() && *it <= last;
       ++it) {
    std::string line = FormatMessage("# PictureWatch=> %d <%s>", *it, word.c_str()) + "\r\n    " +
                       FormatErrorLocation(g.CurrentEventId, g.CurrentCommonEventId, g.CurrentLine);
    g.DebugLogText += Utf8ToCodePage(line, GameCodePageName()) + "\r\n";
    g.DebugLogChanged = 1;
  }
}

// The map zoom starts from the zoom shown now; from 100 the centre jumps to the new one.
void StartMapZoom(int32_t percent, int32_t centreX, int32_t centreY, int32_t frames) {
  Game_Map& map = G().GameMap;
  map.zoomStart = map.zoomPercent;
  map.zoomTarget = percent;
  if (map.zoomPercent == 100) {
    map.zoomCenterX = map.zoomStartX = centreX;
    map.zoomCenterY = map.zoomStartY = centreY;
  } else {
    map.zoomStartX = map.zoomCenterX;
    map.zoomStartY = map.zoomCenterY;
  }
  map.zoomTargetX = centreX;
  map.zoomTargetY = centreY;
  map.zoomDuration = map.zoomRemaining = frames;
}

void RunMaskCommand(int32_t subCode, int32_t first, int32_t last) {
  // GAP(mask): the mask sub-commands (mask flags of pictures and characters, the mask
  // screen's fills and stamps, masked map layers); until then they change nothing.
}

}  // namespace

bool Game_Interpreter::CmdPictureEffect() {
  const Game_EventCommand command = *currentCommand();
  const auto arg = [&](size_t i) { return CommandArg(command, i); };
  const auto read = [&](size_t i) { return ReadNumber(CommandArg(command, i)); };
  const int32_t mode = arg(1);
  const int32_t target = mode & 15;
  const int32_t code = (mode >> 4) & 255;

  if (target == kPictures) {
    const int32_t a = read(3);
    const int32_t b = read(4);
    const int32_t first = std::min(a, b);
    const int32_t last = std::max(a, b);
    LogWatchedEffect(first, last);
    const int32_t p1 = read(5), p2 = read(6), p3 = read(7);
    G().PictureList.ApplyEffect(first, last, code, p1, p2, p3, read(2));
    return true;
  }
  if (target == kMapZoom) {
    if (code == 0) {
      const int32_t cx = read(5), cy = read(6);
      const int32_t percent = std::max(read(7), 1);
      StartMapZoom(percent, cx, cy, std::max(read(2), 0));
    }
    return true;
  }
  if (target == kMask) {
    RunMaskCommand(code, arg(3), arg(4));
    return true;
  }
  if (target != kCharacter) return true;

  const auto who = FindCharacter(arg(3));
  InterpreterMapLink* link = InterpreterServices().mapLink;
  Game_Character* c = who && link ? link->Character(*who) : nullptr;
  if (c == nullptr) return true;
  const auto colour = [&]() {
    const auto shift = [&](size_t i) {
      return std::clamp(read(i), -kMaxColourShift, kMaxColourShift);
    };
    const int32_t r = shift(5), g = shift(6), b = shift(7);
    return kNeutralColour + r * 65536 + g * 256 + b;
  };
  switch (code) {
    case 0:
      c->flashColor = colour();
      c->flashDuration = c->flashRemaining = read(2);
      break;
    case 1:
      c->shakePowerX = arg(5);
      c->shakePowerY = arg(6);
      c->shakeCount = arg(7);
      c->shakePeriod = std::max(read(2), 1);
      c->shakeRemaining = 2 * c->shakePeriod;
      break;
    case 2:
    case 3:
      c->blinkColor = colour();
      c->blinkPeriod = read(2);
      c->blinkCounter = 0;
      c->blinkMode = code == 2 ? 0 : 1;
      break;
    case 4: {
      const int32_t now =
          c->fadeTarget - static_cast<int32_t>((int64_t{c->fadeTarget} - c->fadeStart) *
                                               c->fadeRemaining / std::max(1, c->fadeDuration));
      c->fadeStart = now;
      c->fadeTarget = read(5);
      c->fadeDuration = c->fadeRemaining = read(2);
      break;
    }
    case 5:
      c->fixedCell = read(5);
      break;
    case 6:
      c->lift = read(5);
      break;
    case 7: {
      const int32_t dx = read(5), dy = read(6);
      link->ShiftByPixels(*who, dx, dy);
      break;
    }
    case 8:
      c->animateAsWalking = std::clamp(arg(5), 0, 1);
      break;
    case 50:
      link->SetGraphic(*who, ExpandCommandText(*this, CommandString(command, 0)));
      break;
    case 51:
      c->SetOverlayGraphic(ExpandCommandText(*this, CommandString(command, 0)), read(5));
      break;
    default:
      break;
  }
  return true;
}
