/*
 * Reads map files into Game_MapData. Load builds the path from DataSettings().DataPath, reads the
 * whole file into a cursor and passes it to Parse. Parse clears the record, checks the version
 * byte, reads the info, sizes and fills the layers, then reads each event with its pages. Any
 * failure after the version check clears what was read and reports the map as damaged in one
 * message box. Only a complete read reaches the checksum test.
 */
#include "data/map_data.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "catalogue/catalogue.h"
#include "data/data_file.h"
#include "data/data_report.h"
#include "data/data_settings.h"

namespace {

// The smallest stored event: leading byte, int32, ID, empty name, x, y, page count, option
// count, end byte.
constexpr size_t kMinEventBytes = 1 + 4 + 4 + 4 + 4 + 4 + 4 + 4 + 1;
// The smallest stored page: two markers, graphic number, empty name, 4 + 1 + 4 bytes,
// 8 int32 conditions, route options and count, command and option counts.
constexpr size_t kMinPageBytes = 2 + 4 + 4 + 9 + 32 + 6 + 4 + 4 + 4;

void ReportDamagedMap(std::string_view name) {
  ShowDataMessageBox(
      LookupMessageUtf8("マップ移動エラー"),
      FormatMessageText(LookupMessageUtf8("エラー：マップデータ %s が破損しているか、\r\n"
                                          "マップファイル形式ではありません。"),
                        {name}));
}

// The three layers as stored: 3 x cells int32, little-endian.
bool ReadLayers(Game_DataCursor& c, Game_MapData& map) {
  // All three layers hold the same number of cells, because AllocateLayers sizes them together.
  const size_t cells = map.layers[0].size();
  for (auto& layer : map.layers) {
    // The cells are copied as raw bytes straight into the int32 vectors, which matches the stored
    // little-endian order only on a little-endian host.
    static_assert(std::endian::native == std::endian::little);
    if (!c.ReadBytes(std::span<uint8_t>(reinterpret_cast<uint8_t*>(layer.data()),
                                        cells * sizeof(int32_t)))) {
      return false;
    }
  }
  return true;
}

}  // namespace

void Game_MapInfo::Reset() {
  *this = Game_MapInfo();
  name = LookupMessageUtf8("なし");
}

bool Game_MapInfo::Read(Game_DataCursor& c) {
  name = c.ReadString();
  tileSetNumber = c.ReadInt32();
  width = c.ReadInt32();
  height = c.ReadInt32();
  eventCount = c.ReadInt32();
  return !c.overrun;
}

bool Game_MapEventData::ReadHeader(Game_DataCursor& c) {
  c.Skip(4);
  id = c.ReadInt32();
  name = c.ReadString();
  x = c.ReadInt32();
  y = c.ReadInt32();
  pageCount = c.ReadInt32();
  int32_t optionCount = c.ReadInt32();
  if (!c.CheckCount(optionCount, 1)) return false;
  if (options.size() < static_cast<size_t>(optionCount)) options.resize(optionCount);
  return c.ReadBytes(std::span<uint8_t>(options.data(), optionCount));
}

void Game_MapData::AllocateLayers() {
  // Negative sizes are clamped to zero, and the product is taken in 64 bits. For example, 2000 x
  // 2000 gives 4,000,000 cells without int32 overflow, and a negative width gives empty layers.
  const int64_t cells = int64_t{std::max(mapInfo.width, 0)} * std::max(mapInfo.height, 0);
  for (auto& layer : layers) layer.assign(static_cast<size_t>(cells), kMapEmptyTile);
}

int32_t Game_MapData::FindEvent(int32_t id) const {
  for (size_t i = 0; i < events.size(); ++i) {
    if (events[i].id == id) return static_cast<int32_t>(i);
  }
  return -1;
}

bool Game_MapData::Load(std::string_view name) {
  const std::string path = DataSettings().DataPath + std::string(name);
  Game_DataCursor c;
  if (name.empty() || !ReadWholeDataFile(path, c)) {
    std::string text =
        name.empty()
            ? std::string(LookupMessageUtf8(
                  "マップファイル名が設定されていないマップに移動しようとしました。"))
            : FormatMessageText(LookupMessageUtf8("マップファイル %s がありません"), {path});
    ShowDataMessageBox(LookupMessageUtf8("読み込みエラー"), text);
    return false;
  }
  return Parse(c, name, path);
}

bool Game_MapData::Parse(Game_DataCursor& c, std::string_view name, const std::string& path) {
  mapInfo.Reset();
  for (auto& layer : layers) layer.clear();
  events.clear();

  Game_DataFileHeader header;
  OpenDataFileBody(c, 'M', DataHeaderLayout::kMap20, header);
  c.Skip(4);
  const uint8_t version = c.ReadByte();
  if (version != 'e' && version != 'f') {
    ReportDamagedMap(name);
    return false;
  }
  // A size that is not positive, or layers that cannot fit in memory or in the file, mark a
  // damaged map: nothing may divide by the size or allocate from it before this check.
  if (!mapInfo.Read(c) || mapInfo.width < 1 || mapInfo.height < 1 ||
      int64_t{mapInfo.width} * mapInfo.height > kMapMaxCells) {
    mapInfo.Reset();
    ReportDamagedMap(name);
    return false;
  }
  AllocateLayers();
  const size_t tileStart = c.position;
  // A leading int32 of -1 means the file has no tile data, so the layers keep kMapEmptyTile. Any
  // other value is the first cell, so the position goes back to it.
  if (c.ReadInt32() != -1) {
    c.position = tileStart;
    // Each cell takes 12 bytes across the three layers, and dividing avoids a multiplication that
    // could overflow. For example, 20 x 15 = 300 cells needs 3600 remaining bytes.
    if (c.Remaining() / 12 < layers[0].size() || !ReadLayers(c, *this)) {
      mapInfo.Reset();
      for (auto& layer : layers) layer.clear();
      ReportDamagedMap(name);
      return false;
    }
  }

  // Counts that the remaining bytes could not hold are refused before reserve allocates anything.
  bool ok = c.CheckCount(mapInfo.eventCount, kMinEventBytes);
  if (ok) events.reserve(mapInfo.eventCount);
  for (int32_t e = 0; ok && e < mapInfo.eventCount; ++e) {
    Game_MapEventData& event = events.emplace_back();
    // This skips the leading byte of each event; the line after the pages skips its end byte.
    c.Skip(1);
    ok = event.ReadHeader(c);
    if (ok && event.pageCount > 0) {
      ok = c.CheckCount(event.pageCount, kMinPageBytes);
      if (ok) event.pages.resize(event.pageCount);
      for (size_t p = 0; ok && p < event.pages.size(); ++p) ok = event.pages[p].Read(c);
    }
    // A negative page count marks damage. A count of 0 leaves pages holding its one default page.
    ok = ok && event.pageCount >= 0;
    c.Skip(1);
  }
  c.Skip(1);
  if (!ok || c.overrun) {
    mapInfo.Reset();
    for (auto& layer : layers) layer.clear();
    events.clear();
    ReportDamagedMap(name);
    return false;
  }
  // A stable sort keeps equal IDs in file order, so FindEvent returns the first definition in the
  // file.
  std::stable_sort(
      events.begin(), events.end(),
      [](const Game_MapEventData& a, const Game_MapEventData& b) { return a.id < b.id; });
  return VerifyDataFileChecksum(c, header, path);
}
