// Event-command list, move-route and event-page readers on arbitrary bytes. The first byte
// picks the reader.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/event_command.h"
#include "data/event_page.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Game_DataCursor cursor(std::vector<uint8_t>(data + 1, data + size));
  cursor.textsAreUtf8 = (data[0] & 0x80) != 0;
  switch (data[0] % 3) {
    case 0: {
      std::vector<Game_EventCommand> list;
      ReadEventCommandList(cursor, cursor.ReadInt32(), list);
      break;
    }
    case 1: {
      Game_MoveRoute route;
      route.Read(cursor);
      break;
    }
    default: {
      Game_EventPage page;
      page.Read(cursor);
      break;
    }
  }
  return 0;
}
