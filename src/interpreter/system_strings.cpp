// The numbered system strings: key names, the party's graphics, the proxy, message texts,
// panorama and fog images, sound files, choice texts, the data folder, the last error and
// the call trace.
#include "game_globals.h"
#include "interpreter/interpreter.h"
#include "interpreter/key_codes.h"
#include "interpreter/system_values.h"
#include "presentation/game_system.h"

namespace {

// Strings 10..15 are the graphics of party members 0..5, and strings 40..49 are the ten choice
// texts.
constexpr int32_t kPlayerGraphic = 10;
constexpr int32_t kLastFollowerGraphic = 15;
constexpr int32_t kFirstChoiceText = 40;
constexpr int32_t kLastChoiceText = 49;

// Party member 0 (the player) or follower 1..5, when the party has it.
bool HasPartyMember(const InterpreterMapLink* map, int32_t member) {
  // The player counts whenever a map link exists. Follower k counts only when k is at most
  // FollowerCount, so member 3 is absent with two followers.
  return map != nullptr && (member == 0 || member <= map->FollowerCount());
}

Game_CharacterRef PartyMember(int32_t member) {
  return {Game_CharacterRef::Kind::PartyMember, member};
}

}  // namespace

std::string CleanGraphicName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    // Near the end, substr yields fewer than three bytes, so a partial sequence at the text's end
    // is copied as it is.
    if (name.substr(i, 3) == std::string_view("\x01\x02\x01", 3)) {
      out += '/';
      // Skips the sequence's second and third bytes; the loop's ++i has already passed the first.
      i += 2;
    } else {
      out += name[i];
    }
  }
  // One pass leaves no "//": every run of slashes becomes one.
  std::string single;
  single.reserve(out.size());
  for (char c : out) {
    // For example, "x/" followed by the three-byte sequence and "y" becomes "x//y" in the first
    // loop and "x/y" here.
    if (c == '/' && !single.empty() && single.back() == '/') continue;
    single += c;
  }
  return single;
}

std::string Game_SystemValues::GetSystemString(int32_t n) {
  Game_System& s = System();
  Game_Globals& g = G();
  if (n >= 1 && n <= 3) return GetKeyName(s.keyCodes[static_cast<size_t>(n - 1)] - 100);
  if (n >= 4 && n <= 6) {
    return GetPadButtonName(static_cast<uint32_t>(s.padBits[static_cast<size_t>(n - 4)]));
  }
  if (n >= kPlayerGraphic && n <= kLastFollowerGraphic) {
    InterpreterMapLink* map = InterpreterServices().mapLink;
    // For example, string 12 is follower 2. It reads empty unless the map link exists and the
    // party has at least two followers.
    const int32_t member = n - kPlayerGraphic;
    return HasPartyMember(map, member) ? map->GraphicName(PartyMember(member)) : std::string();
  }
  if (n >= kFirstChoiceText && n <= kLastChoiceText) {
    // String 40 reads choiceTexts[0], and string 49 reads choiceTexts[9].
    return g.GameScreen.choiceTexts[static_cast<size_t>(n - kFirstChoiceText)];
  }
  switch (n) {
    case 20:
      return g.Proxy;
    case 21:
      return g.ProxyPort;
    case 25:
      return g.GameScreen.lastMessageText;
    case 26:
      return s.systemTextA;
    case 27:
      return s.systemTextB;
    case 30:
      return s.panoramaFileName;
    case 31:
      return s.fogFileName;
    case 33:
      return s.currentBgmFile;
    case 34:
      return s.currentBgsFile;
    case 52:
      return g.DataFolder;
    case 54:
      return g.GameScreen.lastErrorText;
    case 55: {
      // The call trace reads empty when no interpreter is running or no trace formatter is
      // installed.
      const Game_Interpreter* running = g.GameScreen.runningInterpreter;
      const auto& trace = InterpreterServices().formatCallTrace;
      // The whole chain, from the outermost context down to the innermost running call.
      return running != nullptr && trace ? trace(running, false) : std::string();
    }
    default:
      return std::string();
  }
}

void Game_SystemValues::SetSystemString(int32_t n, const std::string& value) {
  Game_System& s = System();
  Game_Globals& g = G();
  if (n >= kPlayerGraphic && n <= kLastFollowerGraphic) {
    InterpreterMapLink* map = InterpreterServices().mapLink;
    const int32_t member = n - kPlayerGraphic;
    // A write to a member the party lacks is dropped. The graphic name is cleaned before it is
    // set, while every other string is stored as given.
    if (HasPartyMember(map, member)) map->SetGraphic(PartyMember(member), CleanGraphicName(value));
    return;
  }
  switch (n) {
    case 20:
      g.Proxy = value;
      return;
    case 21:
      g.ProxyPort = value;
      return;
    case 26:
      s.systemTextA = value;
      return;
    case 27:
      s.systemTextB = value;
      return;
    case 30:
      s.panoramaFileName = value;
      // Along with the name, the screen record's reload flag is raised. Number 31 does the same
      // for the fog.
      g.GameScreen.reloadPanorama = true;
      return;
    case 31:
      s.fogFileName = value;
      g.GameScreen.reloadFog = true;
      return;
    default:
      return;  // read-only or holds nothing
  }
}

void InstallSystemValueLink() {
  // A single static instance built without a system, so it always follows the live game's
  // Game_System. The pointer stays valid for the program's life, and repeated calls install the
  // same object.
  static Game_SystemValues live;
  InterpreterServices().systemLink = &live;
}
