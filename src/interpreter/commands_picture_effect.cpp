// The picture effect command (290): timed effects on a range of pictures, effects on one
// character, the map view's zoom and the mask screen. The low four bits of the mode word
// pick the target, bits 4 to 11 the effect or sub-command.
#include <algorithm>
#include <string>

#include "catalogue/catalogue.h"
#include "data/data_report.h"
#include "data/text_convert.h"
#include "game_globals.h"
#include "interpreter/command_args.h"
#include "interpreter/interpreter.h"
#include "interpreter/interpreter_hooks.h"
#include "interpreter/interpreter_services.h"
#include "interpreter/message_format.h"
#include "map/game_character.h"
#include "map/game_event.h"
#include "presentation/game_picture_list.h"

namespace {

// The low four bits of the mode word pick the target. Bits 4 to 11 pick the effect code.
enum Target : int32_t { kPictures = 0, kCharacter = 1, kMapZoom = 2, kMask = 3 };
// Each channel shift is clamped to ±100 and added to the matching byte of this base, so every byte
// stays within 0 to 200.
constexpr int32_t kNeutralColour = 0x646464;
constexpr int32_t kMaxColourShift = 100;
// The list effects that mark and unmark pictures for the mask.
constexpr int32_t kMaskOn = 1001;
constexpr int32_t kMaskOff = 1002;

void LogWatchedEffect(int32_t first, int32_t last) {
  Game_Globals& g = G();
  // Logging needs the debug window open and at least one watched picture.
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
  // The zoom starts from the percentage shown now, so a new zoom continues from a running one.
  // Duration and remaining are both set to the frame count.
  map.zoomStart = map.zoomPercent;
  map.zoomTarget = percent;
  // At 100 the view is unzoomed, so the old centre is dropped. Otherwise the move starts from the
  // current centre.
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

// The mask flag of every character whose reference lies in first..last: the followers
// (-3 to -7), the player (-2), the running event (-1, when it is on the map) and the map
// events by ID.
void SetCharacterMasks(Game_Interpreter& context, int32_t first, int32_t last, uint8_t flag) {
  // Map events are matched by ID, and all of them in range are flagged.
  for (Game_Event& e : G().GameMap.events) {
    if (e.id >= first && e.id <= last) e.maskMode = flag;
  }
  InterpreterMapLink* link = InterpreterServices().mapLink;
  // Without a map link, only map events get the flag.
  if (link == nullptr) return;
  // References -7 to -1 are tried, and those outside first to last are skipped.
  for (int32_t reference = -7; reference <= -1; ++reference) {
    if (reference < first || reference > last) continue;
    const auto who = context.FindCharacter(reference);
    if (Game_Character* c = who ? link->Character(*who) : nullptr) c->maskMode = flag;
  }
}

// The mask screen's sub-commands: picture and character flags, fills, stamps and the
// masked map layers.
void RunMaskCommand(Game_Interpreter& context, const Game_EventCommand& command, int32_t subCode) {
  const auto read = [&](size_t i) { return context.ReadNumber(CommandArg(command, i)); };
  Game_Globals& g = G();
  switch (subCode) {
    case 0:
      // Sub-command 0 unmarks pictures over almost the whole int32 range, then clears the mask
      // screen.
      g.PictureList.ApplyEffect(-2147483647, 2147483646, kMaskOff, 0, 0, 0, 0);
      g.MaskScreen.Clear();
      break;
    case 1:
    case 2: {
      const int32_t a = read(3), b = read(4);
      g.PictureList.ApplyEffect(std::min(a, b), std::max(a, b), subCode == 1 ? kMaskOn : kMaskOff,
                                0, 0, 0, 0);
      break;
    }
    case 3:
    case 4:
      // Sub-commands 3 and 4 fill the mask screen with 0 and 1.
      g.MaskScreen.Fill(subCode - 3);
      break;
    case 5:
    case 6: {
      const int32_t x = read(5), y = read(6);
      // Argument 7 is passed as stored. The file name goes through text expansion.
      g.MaskScreen.DrawMaskFile(x, y, subCode - 5, CommandArg(command, 7),
                                ExpandCommandText(context, CommandString(command, 0)));
      break;
    }
    case 7:
    case 8: {
      const int32_t a = read(3), b = read(4);
      SetCharacterMasks(context, std::min(a, b), std::max(a, b), subCode == 7 ? 1 : 0);
      break;
    }
    case 9:
    case 10:
      // Sub-commands 9 and 10 set the map mask flag to 1 and 0.
      g.GameSystem.mapMasked = subCode == 9 ? 1 : 0;
      break;
    default:
      break;
  }
}

}  // namespace

// Picture effects go straight to the list. Map zoom uses only code 0. The mask target runs its own
// sub-commands. The character target needs both the map link and the character, or it does
// nothing. Unknown targets and codes are ignored, and the method always returns true.
bool Game_Interpreter::CmdPictureEffect() {
  const Game_EventCommand command = *currentCommand();
  const auto arg = [&](size_t i) { return CommandArg(command, i); };
  const auto read = [&](size_t i) { return ReadNumber(CommandArg(command, i)); };
  const int32_t mode = arg(1);
  const int32_t target = mode & 15;
  // Example: mode 0x021 gives target 1 (a character) and code 2 (blink).
  const int32_t code = (mode >> 4) & 255;

  if (target == kPictures) {
    const int32_t a = read(3);
    const int32_t b = read(4);
    const int32_t first = std::min(a, b);
    const int32_t last = std::max(a, b);
    LogWatchedEffect(first, last);
    const int32_t p1 = read(5), p2 = read(6), p3 = read(7);
    // Argument 2, read as a number, goes to ApplyEffect as its last parameter.
    G().PictureList.ApplyEffect(first, last, code, p1, p2, p3, read(2));
    return true;
  }
  if (target == kMapZoom) {
    if (code == 0) {
      const int32_t cx = read(5), cy = read(6);
      // The zoom percentage is at least 1 and the frame count at least 0.
      const int32_t percent = std::max(read(7), 1);
      StartMapZoom(percent, cx, cy, std::max(read(2), 0));
    }
    return true;
  }
  if (target == kMask) {
    RunMaskCommand(*this, command, code);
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
    // Example: shifts 50, 0, -100 give 0x646464 + 50 × 65536 − 100 = 0x966400.
    return kNeutralColour + r * 65536 + g * 256 + b;
  };
  switch (code) {
    case 0:
      c->flashColor = colour();
      c->flashDuration = c->flashRemaining = read(2);
      break;
    case 1:
      // Shake power and count are taken as stored, not through variables. The period is read
      // through variables and is at least 1.
      c->shakePowerX = arg(5);
      c->shakePowerY = arg(6);
      c->shakeCount = arg(7);
      c->shakePeriod = std::max(read(2), 1);
      // Frames of a whole swing, as far as an int32 counts them.
      c->shakeRemaining =
          static_cast<int32_t>(std::min<int64_t>(int64_t{2} * c->shakePeriod, INT32_MAX));
      break;
    case 2:
    case 3:
      c->blinkColor = colour();
      c->blinkPeriod = read(2);
      c->blinkCounter = 0;
      c->blinkMode = code == 2 ? 0 : 1;
      break;
    case 4: {
      // This computes the value the fade shows now: target − (target − start) × remaining /
      // duration. For start 0, target 255, duration 60 and remaining 20, it gives 255 − 85 = 170,
      // and the new fade starts there. The max(1, …) avoids division by zero.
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
      // The stored argument is clamped to 0 or 1.
      c->animateAsWalking = std::clamp(arg(5), 0, 1);
      break;
    case 50:
      // Code 50 replaces the character's graphic through the map link. Code 51 sets an overlay
      // graphic with argument 5 read as a number.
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
