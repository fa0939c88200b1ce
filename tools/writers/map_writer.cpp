/*
 * Serialises a map and a tileset list into data files. Both functions fill a body and pass it to
 * WrapDataFile with the header from their options. WriteMapFile hands each event's pages to
 * WriteEventPage, while WriteTileSetFile chooses its field widths from the format number.
 */
#include "writers/map_writer.h"

#include "data/data_writer.h"
#include "writers/event_writer.h"

std::vector<uint8_t> WriteMapFile(const Game_MapData& map, const Writer_MapOptions& options) {
  Game_DataWriter w;
  w.WriteInt32(0);
  w.WriteByte(options.version);
  w.WriteString(map.mapInfo.name);
  w.WriteInt32(map.mapInfo.tileSetNumber);
  w.WriteInt32(map.mapInfo.width);
  w.WriteInt32(map.mapInfo.height);
  // This is the count of events written below. It is always the full size of map.events.
  w.WriteInt32(static_cast<int32_t>(map.events.size()));
  if (options.noTiles) {
    w.WriteInt32(-1);
  } else {
    // The layers are written back to back with no count or size. A reader must derive their length
    // from the width, the height and its own layer count.
    for (const auto& layer : map.layers) {
      for (int32_t cell : layer) w.WriteInt32(cell);
    }
  }
  for (const Game_MapEventData& e : map.events) {
    // Each event is framed by 0x6F and 0x70. The constant int32 after the opening byte is the same
    // for every event.
    w.WriteByte(0x6F);
    w.WriteInt32(0x3039);
    w.WriteInt32(e.id);
    w.WriteString(e.name);
    w.WriteInt32(e.x);
    w.WriteInt32(e.y);
    w.WriteInt32(static_cast<int32_t>(e.pages.size()));
    w.WriteInt32(static_cast<int32_t>(e.options.size()));
    w.WriteBytes(e.options);
    for (const Game_EventPage& page : e.pages) WriteEventPage(w, page);
    w.WriteByte(0x70);
  }
  // This byte follows the last event, or the tiles when there are no events.
  w.WriteByte(0x66);
  return WrapDataFile(w.bytes, options.header);
}

std::vector<uint8_t> WriteTileSetFile(const std::vector<Game_TileSet>& list,
                                      const Writer_TileSetOptions& options) {
  Game_DataWriter w;
  // The first byte encodes the format. Format 1 gives 0xCF and format 4 gives 0xD2.
  w.WriteByte(static_cast<uint8_t>(0xCF + options.format - 1));
  w.WriteInt32(static_cast<int32_t>(list.size()));
  // Format 4 or above stores 32 image names, format 3 stores 16, and every other format stores 8.
  // imageNames must hold at least that many.
  const size_t images = options.format >= 4 ? 32 : options.format == 3 ? 16 : 8;
  for (const Game_TileSet& t : list) {
    w.WriteString(t.name);
    for (size_t i = 0; i < images; ++i) w.WriteString(t.imageNames[i]);
    w.WriteByte(0xFF);
    w.WriteInt32(static_cast<int32_t>(t.tagBytes.size()));
    w.WriteBytes(t.tagBytes);
    w.WriteByte(0);
    w.WriteInt32(static_cast<int32_t>(t.flagWords.size()));
    for (int32_t flag : t.flagWords) {
      if (options.format == 1) {
        // In format 1, each flag keeps only its low 8 bits.
        w.WriteByte(static_cast<uint8_t>(flag));
      } else {
        w.WriteInt32(flag);
      }
    }
  }
  w.WriteByte(options.trailer);
  return WrapDataFile(w.bytes, options.header);
}
