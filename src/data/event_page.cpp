/*
 * Reads one map-event page from the data cursor and tests its appearance conditions against the
 * running game's numbers. Read takes the fields in stored order: it hands the route to
 * Game_MoveRoute::Read and the commands to ReadEventCommandList. CheckConditions maps the
 * self-variable and information-field IDs onto the given event, then reads each number through the
 * caller's reader.
 */
#include "data/event_page.h"

#include <algorithm>

namespace {

// An ID in [first, 1,199,999] names a self variable of "this event": number ID mod 10 of the
// event's ten. An information-field ID (9,190,000..9,199,999) likewise.
int32_t OwnVariableId(int32_t id, int32_t selfRangeStart, int32_t eventId) {
  // Worked in 64 bits so eventId * 10 cannot overflow. Example: ID 1,000,003 for event 12 →
  // 1,000,000 + 120 + 3 = 1,000,123; the result is clamped back to int32.
  int64_t result = id;
  if (result >= selfRangeStart && result <= 1199999) {
    result = 1000000 + int64_t{eventId} * 10 + result % 10;
  }
  if (result >= 9190000 && result <= 9199999) {
    result = 9100000 + int64_t{eventId} * 10 + result % 10;
  }
  return static_cast<int32_t>(std::clamp<int64_t>(result, INT32_MIN, INT32_MAX));
}

}  // namespace

bool Game_EventPage::ReadGraphic(Game_DataCursor& cursor) {
  graphicNumber = cursor.ReadInt32();
  graphicName = cursor.ReadString();
  cursor.ReadBytes(appearance);
  return !cursor.overrun;
}

bool Game_EventPage::Read(Game_DataCursor& cursor) {
  cursor.Skip(1);
  ReadGraphic(cursor);
  trigger = cursor.ReadByte();
  cursor.ReadBytes(conditionOps);
  for (int32_t& id : conditionIds) id = cursor.ReadInt32();
  for (int32_t& value : conditionValues) value = cursor.ReadInt32();
  // The result is ignored: a route refused for its count leaves overrun clear, so reading goes on
  // from where it stopped, and only a real overrun ends the page here.
  moveRoute.Read(cursor);
  if (cursor.overrun) return false;

  commandCount = cursor.ReadInt32();
  if (!ReadEventCommandList(cursor, commandCount, commands)) return false;

  int32_t optionCount = cursor.ReadInt32();
  if (!cursor.CheckCount(optionCount, 1)) return false;
  // The list grows to the stored count and never shrinks: missing bytes keep their zeros.
  if (options.size() < static_cast<size_t>(optionCount)) options.resize(optionCount);
  cursor.ReadBytes({options.data(), static_cast<size_t>(optionCount)});
  cursor.Skip(1);
  return !cursor.overrun;
}

bool Game_EventPage::CheckConditions(int32_t eventId, const NumberReader& getNumber) const {
  for (size_t i = 0; i < conditionOps.size(); ++i) {
    const uint8_t op = conditionOps[i];
    // The first inactive condition ends the test as passing; any active ones after it are never
    // checked.
    if ((op & 1) == 0) return true;
    const int32_t left = getNumber(OwnVariableId(conditionIds[i], 1000000, eventId));
    // The right side is mapped only from 1,100,000 up, so an ID in 1,000,000..1,099,999 there
    // stays as given.
    const int32_t right = getNumber(OwnVariableId(conditionValues[i], 1100000, eventId));
    bool holds = false;
    switch (op >> 4) {
      case 0:
        holds = left > right;
        break;
      case 1:
        holds = left >= right;
        break;
      case 2:
        holds = left == right;
        break;
      case 3:
        holds = left <= right;
        break;
      case 4:
        holds = left < right;
        break;
      case 5:
        holds = left != right;
        break;
      case 6:
        // The AND result is compared with the stored right-side value, not with the number read
        // for it.
        holds = (left & right) == conditionValues[i];
        break;
      default:
        holds = false;
        break;
    }
    if (!holds) return false;
  }
  return true;
}
