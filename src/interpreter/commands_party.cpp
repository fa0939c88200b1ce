// Event command 270, the party operation: members 1 (the player) to 6 (follower 5) are
// added, replaced and removed by their graphic; the party as a whole is packed, cleared,
// gathered, made to stop following, shown or hidden, remembered and restored.
#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "game_globals.h"
#include "interpreter/command_args.h"
#include "interpreter/event_location.h"
#include "interpreter/interpreter.h"
#include "map/game_player.h"

namespace {

// Slot 1 is the player and slots 2 to 6 are followers.
constexpr int kMembers = 6;
// Bit 8: the name comes from the string variable named by argument 3 instead of the command's own
// string.
constexpr int32_t kNameFromStringVariable = 0x100;

// The low four bits of the option word pick the operation. kParty passes bits 4 to 7 on to
// RunPartyOperation.
enum Operation : int32_t { kRemove = 0, kInsert = 1, kReplace = 2, kRemoveByName = 3, kParty = 4 };
// These values are already shifted left by four, matching option & 0xF0.
enum PartyOperation : int32_t {
  kPack = 0x00,
  kClear = 0x10,
  kGather = 0x20,
  kStopFollowing = 0x30,
  kFollowAgain = 0x40,
  kHideAll = 0x50,
  kShowAll = 0x60,
  kRemember = 0x70,
  kRestore = 0x80,
  kFollowerMovementOn = 0x90,
  kFollowerMovementOff = 0xA0,
};

// Member 1..6: the player, then the followers; null for a follower the party lacks.
Game_Character* Member(Game_Player& player, int k) {
  if (k == 1) return &player;
  // For k below 2, k - 2 wraps to a huge size_t and fails the size test, so such slots also give
  // null.
  const size_t f = static_cast<size_t>(k - 2);
  return f < player.followers.size() ? &player.followers[f] : nullptr;
}

std::string MemberGraphic(Game_Player& player, int k) {
  const Game_Character* c = Member(player, k);
  // A missing follower reads as an empty name. Packing and removal by name therefore treat it like
  // an empty slot.
  return c ? c->graphicName : std::string();
}

void SetMemberGraphic(Game_Player& player, int k, const std::string& name) {
  // Writing to a follower the party lacks is silently dropped.
  if (Game_Character* c = Member(player, k)) {
    c->SetGraphic(name);
    c->appliedBaseChip = -1;
  }
}

// Every token of a literal backslash becomes "\", then every doubled backslash one.
std::string UnescapeGraphicName(std::string name) {
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    // The three-byte token becomes one backslash. The i += 2 plus the loop's ++i skip the whole
    // token.
    if (name.compare(i, 3, "\x01\x02\x01") == 0) {
      out += '\\';
      i += 2;
    } else {
      out += name[i];
    }
  }
  std::string single;
  single.reserve(out.size());
  for (size_t i = 0; i < out.size(); ++i) {
    single += out[i];
    // Of each pair of backslashes, only the first is kept. For example, four in a row become two.
    if (out[i] == '\\' && i + 1 < out.size() && out[i + 1] == '\\') ++i;
  }
  return single;
}

void ReportMemberOutOfRange(int32_t member) {
  // Values below 1 get the lower-bound message and everything else the upper-bound message. The
  // caller only calls this for values outside 1 to 6.
  if (member < 1) {
    ReportError(LookupMessageUtf8("キャラ操作エラー：「0」人目以下の値が指定されました"),
                LookupMessageUtf8("この指定は「1」人目以上でなければなりません"),
                FormatEventLocation());
  } else {
    ReportError(LookupMessageUtf8("キャラ操作エラー：「7」人目以上の値が指定されました"),
                LookupMessageUtf8("この指定は「6」人目以下でなければなりません"),
                FormatEventLocation());
  }
}

void RunPartyOperation(Game_Globals& g, int32_t sub) {
  Game_Player& player = g.GamePlayer;
  Game_System& system = g.GameSystem;
  switch (sub) {
    case kPack: {
      // Packing keeps the non-empty graphics in order and closes the gaps. For example, [A, "", B,
      // "", "", ""] becomes [A, B, "", "", "", ""].
      std::vector<std::string> present;
      for (int k = 1; k <= kMembers; ++k) {
        std::string name = MemberGraphic(player, k);
        if (!name.empty()) present.push_back(std::move(name));
      }
      for (int k = 1; k <= kMembers; ++k) {
        const size_t i = static_cast<size_t>(k - 1);
        SetMemberGraphic(player, k, i < present.size() ? present[i] : std::string());
      }
      break;
    }
    case kClear:
      for (int k = 1; k <= kMembers; ++k) SetMemberGraphic(player, k, std::string());
      break;
    case kGather:
      player.GatherParty();
      break;
    case kStopFollowing:
    case kFollowAgain:
      // Both cases clear partyStepDirection. Only the stored flag value differs: 1 for stop, 0 for
      // follow again.
      player.partyMovesTogether = sub == kStopFollowing ? 1 : 0;
      player.partyStepDirection = 0;
      break;
    case kHideAll:
    case kShowAll:
      for (int k = 1; k <= kMembers; ++k) {
        // Only members that exist are changed. Opacity is set to exactly 0 or 255, so any earlier
        // partial opacity is lost.
        if (Game_Character* c = Member(player, k)) c->opacity = sub == kHideAll ? 0 : 255;
      }
      break;
    case kRemember:
      // The store always holds six entries after remembering, one per slot, with empty names for
      // absent members.
      system.partyStrings.resize(kMembers);
      for (int k = 1; k <= kMembers; ++k) {
        system.partyStrings[static_cast<size_t>(k - 1)] = MemberGraphic(player, k);
      }
      break;
    case kRestore:
      for (int k = 1; k <= kMembers; ++k) {
        const size_t i = static_cast<size_t>(k - 1);
        // The bounds test covers a store holding fewer than six entries, for example when nothing
        // was remembered. Missing entries restore as empty graphics.
        SetMemberGraphic(player, k,
                         i < system.partyStrings.size() ? system.partyStrings[i] : std::string());
      }
      break;
    case kFollowerMovementOn:
      system.followersEnabled = 1;
      break;
    case kFollowerMovementOff:
      system.followersEnabled = 0;
      break;
    default:
      break;
  }
}

}  // namespace

// Follower chips are refreshed for every operation, even one that then fails its range check. The
// member number is read only for remove, insert and replace, and the name only for insert, replace
// and remove by name. An out-of-range member reports an error and changes nothing else.
bool Game_Interpreter::CmdPartyOperation() {
  const Game_EventCommand& command = *currentCommand();
  Game_Globals& g = G();
  Game_Player& player = g.GamePlayer;
  const int32_t option = CommandArg(command, 1);
  const int32_t operation = option & 0xF;

  // The followers take the player's base chip again, and their sprites reload it.
  for (Game_Character& follower : player.followers) {
    // This makes sure pageFlags[0] exists before it is written.
    if (follower.pageFlags.empty()) follower.pageFlags.push_back(0);
    // Only the low byte of partyChipValue is stored.
    follower.pageFlags[0] = static_cast<uint8_t>(g.GameSystem.partyChipValue & 0xFF);
    follower.appliedBaseChip = -1;
  }

  int32_t member = 0;
  if (operation == kRemove || operation == kInsert || operation == kReplace) {
    member = ReadNumber(CommandArg(command, 2));
    if (member < 1 || member > kMembers) {
      ReportMemberOutOfRange(member);
      return true;
    }
  }
  std::string name;
  if (operation == kInsert || operation == kReplace || operation == kRemoveByName) {
    if (option & kNameFromStringVariable) {
      const int32_t variable = CommandArg(command, 3);
      name = ReadString(variable);
      // When the direct string read gives "<<ERROR>>", the argument is read as a number variable,
      // and that number is used as the string reference.
      if (name == "<<ERROR>>") name = ReadString(ReadNumber(variable));
    } else {
      name = CommandString(command, 0);
    }
    // Unescaping applies to both sources: the string variable and the command's own string.
    name = UnescapeGraphicName(std::move(name));
  }

  switch (operation) {
    case kRemove:
      SetMemberGraphic(player, member, std::string());
      break;
    case kInsert:
      // Insertion shifts from the back so each graphic is copied before it is overwritten. For
      // member 2: 5→6, 4→5, 3→4, 2→3, then slot 2 gets the name. The old slot 6 is lost.
      for (int k = kMembers - 1; k >= member; --k) {
        SetMemberGraphic(player, k + 1, MemberGraphic(player, k));
      }
      SetMemberGraphic(player, member, name);
      break;
    case kReplace:
      SetMemberGraphic(player, member, name);
      break;
    case kRemoveByName:
      for (int k = 1; k <= kMembers; ++k) {
        // Every matching slot is emptied, and the gaps are not packed.
        if (MemberGraphic(player, k) == name) SetMemberGraphic(player, k, std::string());
      }
      break;
    case kParty:
      RunPartyOperation(g, option & 0xF0);
      break;
    default:
      break;
  }
  return true;
}
