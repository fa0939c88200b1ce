// Information fields of map events (9,100,000 + event x 10 + field) and of the party
// (9,180,000 + member x 10 + field): position, height, shadow, direction, pixel offsets and
// graphic of a character on the current map.
#include <algorithm>

#include "interpreter/interpreter_services.h"
#include "interpreter/variable_ids.h"
#include "interpreter/variables.h"

namespace {

// Data-driven arithmetic on positions wraps instead of overflowing.
int32_t WrapMul2(int32_t v) {
  // Multiplies in uint32_t so an overflow wraps modulo 2^32 rather than being undefined;
  // 0x40000000 * 2 gives INT32_MIN.
  return static_cast<int32_t>(static_cast<uint32_t>(v) * 2u);
}
// Subtracts in uint32_t for the same wrapping; INT32_MIN - 1 gives INT32_MAX.
int32_t WrapSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// An ID at or above kPartyInfo names a party member; the member index is the remainder by that
// base divided by 10. For example, kPartyInfo + 23 gives member 2, and id % 10 then gives field 3.
Game_CharacterRef TargetOf(int32_t id) {
  if (id >= varid::kPartyInfo) {
    return {Game_CharacterRef::Kind::PartyMember, (id % varid::kPartyInfo) / 10};
  }
  // Every ID below kPartyInfo is taken as a map event, indexed the same way from kEventInfo.
  return {Game_CharacterRef::Kind::MapEvent, (id % varid::kEventInfo) / 10};
}

// The map link when the character the ID names is there, else null.
InterpreterMapLink* LinkIfPresent(const Game_CharacterRef& who) {
  InterpreterMapLink* map = InterpreterServices().mapLink;
  if (!map) return nullptr;
  if (who.kind == Game_CharacterRef::Kind::MapEvent) {
    return map->HasMapEvent(who.index) ? map : nullptr;
  }
  // Accepts party indexes 0 through FollowerCount() inclusive.
  return who.index <= map->FollowerCount() ? map : nullptr;
}

}  // namespace

int32_t ReadInfoNumber(int32_t id) {
  Game_CharacterRef who = TargetOf(id);
  bool party = who.kind == Game_CharacterRef::Kind::PartyMember;
  InterpreterMapLink* map = LinkIfPresent(who);
  // An absent character reads -1 in every party field and 0 in every event field.
  if (!map) return party ? -1 : 0;
  switch (id % 10) {
    case 0:
      // The cell is the half-tile coordinate halved, truncating toward zero: 7 reads 3 and -3
      // reads -1.
      return map->HalfTileX(who) / 2;
    case 1:
      return map->HalfTileY(who) / 2;
    case 2:
      return map->HalfTileX(who);
    case 3:
      return map->HalfTileY(who);
    case 4:
      return map->Height(who);
    case 5:
      return map->Shadow(who);
    case 6:
      return map->Direction(who);
    case 7:
      return map->PixelOffsetX(who);
    case 8:
      return map->PixelOffsetY(who);
    // Field 9 and any other remainder read 0 as a number.
    default:
      return 0;
  }
}

void WriteInfoNumber(int32_t id, int32_t value) {
  Game_CharacterRef who = TargetOf(id);
  bool party = who.kind == Game_CharacterRef::Kind::PartyMember;
  InterpreterMapLink* map = LinkIfPresent(who);
  // A write to an absent character is dropped.
  if (!map) return;
  switch (id % 10) {
    case 0:
      // A cell value is stored as a half-tile coordinate by wrapping doubling, so 5 becomes 10.
      map->SetHalfTileX(who, WrapMul2(value));
      break;
    case 1:
      map->SetHalfTileY(who, WrapMul2(value));
      break;
    case 2:
      map->SetHalfTileX(who, value);
      break;
    case 3:
      map->SetHalfTileY(who, value);
      break;
    case 4:
      map->SetHeight(who, value);
      break;
    case 5:
      // Only map events are refreshed before their shadow is set; party members are not.
      if (!party) map->Refresh(who, true);
      // Only the low byte becomes the shadow, so 0x1FF sets 0xFF. A party member at index 5 or
      // below also has the full value kept through StorePartyShadow.
      map->SetShadow(who, static_cast<uint8_t>(value & 0xFF));
      if (party && who.index <= 5) map->StorePartyShadow(who.index, value);
      break;
    case 6: {
      if (!party) map->Refresh(who, true);
      // The value is clamped to 1..9. For an event, 5 always becomes 2, and any odd direction
      // becomes 2 without diagonal graphics. For a party member without diagonal graphics, 1 and 3
      // become 2 while 7 and 9 become 8; with diagonal graphics, 5 becomes 2. So 9 without
      // diagonals sets 8 for a member but 2 for an event.
      int32_t direction = std::clamp(value, 1, 9);
      bool odd = direction % 2 == 1;
      bool diagonal = map->HasDiagonalGraphics(who);
      if (!party) {
        if ((!diagonal && odd) || direction == 5) direction = 2;
      } else if (!diagonal && odd) {
        direction = direction < 7 ? 2 : 8;
      } else if (direction == 5) {
        direction = 2;
      }
      map->SetDirection(who, direction);
      break;
    }
    case 7:
      // The new offset is reached as a shift by its wrapped difference from the current one: an
      // offset of 3 written as 10 shifts by 7 pixels on this axis only.
      map->ShiftByPixels(who, WrapSub(value, map->PixelOffsetX(who)), 0);
      break;
    case 8:
      map->ShiftByPixels(who, 0, WrapSub(value, map->PixelOffsetY(who)));
      break;
    default:
      break;  // field 9 holds a text
  }
}

std::string ReadInfoGraphic(int32_t id) {
  Game_CharacterRef who = TargetOf(id);
  InterpreterMapLink* map = LinkIfPresent(who);
  // Both kinds of absent character read the text "<<ERROR>>".
  return map ? map->GraphicName(who) : std::string("<<ERROR>>");
}

void WriteInfoGraphic(int32_t id, const std::string& value) {
  Game_CharacterRef who = TargetOf(id);
  if (InterpreterMapLink* map = LinkIfPresent(who)) map->SetGraphic(who, value);
}
