/*
 * Loads images from the data folder and keeps them in the global graphic table. LoadGraphic
 * decodes a file once per name, records its division and appends the whole graphic and its cells
 * to a new slot. Names that fail are remembered, so each is reported once until ClearGraphicCache
 * empties the table. ReLoadGraphic rebuilds every slot from its file after a device reset, and
 * LoadDividedGraphic loads a file whose handles the caller owns instead.
 */
#include "presentation/graphic_cache.h"

#include <algorithm>
#include <cctype>

#include "catalogue/catalogue.h"
#include "data/data_report.h"
#include "game_globals.h"
#include "interpreter/event_location.h"
#include "interpreter/message_format.h"
#include "platform/file.h"
#include "platform/gfx.h"
#include "platform/gfx_image_io.h"
#include "platform/sys.h"

namespace {

std::string DataFilePath(const std::string& name) {
  return G().DataPath + name;
}

// Reads the whole image file behind an open handle; false when it cannot be read or is larger
// than any image file the decoders could use (then nothing is allocated for it). The handle
// is closed on every path.
bool ReadOpenFile(int32_t file, std::vector<uint8_t>& bytes) {
  // The size limit keeps an oversized file from being allocated; any result other than Read counts
  // as failure.
  const bool ok = File_ReadWholeOpen(file, kGfxMaxImageFileBytes, bytes) == File_ReadResult::Read;
  File_Close(file);
  return ok;
}

bool EndsWithMovieExtension(const std::string& name) {
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const char* ext : {".MP4", ".OGV", ".MPG", ".AVI"}) {
    if (upper.ends_with(ext)) return true;
  }
  return false;
}

// Appends the divX x divY cells of `whole` (rows outer, columns inner) to `list`.
void AppendCells(int32_t whole, int32_t divX, int32_t divY, std::vector<int32_t>& list) {
  if (divX <= 0 || divY <= 0) return;
  int w = 0;
  int h = 0;
  Gfx_GetSize(whole, &w, &h);
  // Cell sizes are rounded down, so leftover pixels at the right and bottom belong to no cell: 100
  // pixels in 3 columns gives cells 33 wide at x 0, 33 and 66.
  const int cw = w / divX;
  const int ch = h / divY;
  list.reserve(list.size() + static_cast<size_t>(divX) * static_cast<size_t>(divY));
  for (int32_t r = 0; r < divY; ++r) {
    for (int32_t c = 0; c < divX; ++c) {
      list.push_back(Gfx_CreateSubGraph(c * cw, r * ch, cw, ch, whole));
    }
  }
}

void ReportMissing(const std::string& path) {
  ReportErrorBox(
      true, LookupMessageUtf8("■LoadGraphic error:以下のファイルが見つかりません"),
      FormatMessage("■エラー:「%s」が見つかりません\n", path.c_str()),
      LookupMessageUtf8(
          "ファイル読み込みエラー　※このままプレイを続行すると強制終了の恐れがあります"));
}

void ReportUndecodable(const std::string& name) {
  // Movie files get their own message; any other undecodable file is reported as an access error.
  if (EndsWithMovieExtension(name)) {
    ReportErrorBox(true, LookupMessageUtf8("■LoadGraphic error:動画ファイルは読み込めません"), name,
                   "");
  } else {
    ReportErrorBox(
        true, LookupMessageUtf8("【アクセスエラー】ファイルにアクセスできませんでした。 "),
        LookupMessageUtf8(
            "WindowsVistaの場合「管理者として実行」でゲームを起動することで問題が解消されます。"),
        name);
  }
}

}  // namespace

int32_t Game_GraphicCache::SlotOf(const std::string& name) const {
  const auto it = nameIndex.find(name);
  return it == nameIndex.end() ? -1 : it->second;
}

const std::vector<int32_t>* Game_GraphicCache::Handles(int32_t slot) const {
  if (slot < 0 || static_cast<size_t>(slot) >= handleLists.size()) return nullptr;
  return &handleLists[static_cast<size_t>(slot)];
}

int32_t Game_GraphicCache::Handle(int32_t slot, int32_t entry) const {
  const std::vector<int32_t>* list = Handles(slot);
  if (list == nullptr || entry < 0 || static_cast<size_t>(entry) >= list->size()) return -1;
  return (*list)[static_cast<size_t>(entry)];
}

bool LoadGraphic(int32_t divX, int32_t divY, int32_t mode, const std::string& name) {
  Game_GraphicCache& cache = G().GraphicCache;
  // A loaded name returns true at once; an empty name also returns true but never gets a slot.
  if (cache.nameIndex.contains(name)) return true;
  if (name.empty()) return true;
  if (cache.failedNames.contains(name)) return false;

  const std::string path = DataFilePath(name);
  const int32_t file = File_OpenRead(path, 0);
  // A handle of 0 or less means the file could not be opened.
  if (file <= 0) {
    cache.failedNames.insert(name);
    ReportMissing(path);
    return false;
  }
  std::vector<uint8_t> bytes;
  const bool read = ReadOpenFile(file, bytes);
  const int32_t whole =
      read ? Gfx_CreateFromImageMem(bytes.data(), bytes.size(), nullptr, 0, 1, 0) : -1;
  // The file bytes are released before the cells are made.
  bytes = {};
  if (whole == -1) {
    cache.failedNames.insert(name);
    ReportUndecodable(name);
    return false;
  }

  int w = 0;
  int h = 0;
  Gfx_GetSize(whole, &w, &h);
  // Mode 1 turns cell sizes into counts: a 256 x 128 image with 32 x 32 cells gives 8 columns and
  // 4 rows, and these counts are what the slot stores.
  if (mode == 1) {
    // A cell size of 0 or less is a caller error; it leaves the image undivided.
    divX = divX > 0 ? w / divX : 0;
    divY = divY > 0 ? h / divY : 0;
  }
  // The new slot is the next index, and all four containers are appended together so they stay
  // parallel.
  const int32_t slot = static_cast<int32_t>(cache.handleLists.size());
  cache.nameIndex.emplace(name, slot);
  cache.divX.push_back(divX);
  cache.divY.push_back(divY);
  cache.handleLists.push_back({whole});
  AppendCells(whole, divX, divY, cache.handleLists.back());
  return true;
}

bool ReLoadGraphic(int32_t mode) {
  Game_GraphicCache& cache = G().GraphicCache;
  bool allFound = true;
  // Slots are visited in name order, as the std::map keeps them, not in slot order.
  for (const auto& [name, slot] : cache.nameIndex) {
    if (name.empty()) continue;
    std::vector<int32_t>& list = cache.handleLists[static_cast<size_t>(slot)];
    const std::string path = DataFilePath(name);
    const int32_t file = File_OpenRead(path, 0);
    if (file <= 0) {
      ReportErrorBox(true,
                     FormatMessage("■ReLoadGraphic error:ファイル %s が見つかりません\n%s",
                                   path.c_str(), name.c_str()),
                     LookupMessageUtf8("ファイル読み込みエラー"), "");
      // The old handles may be gone with the device: never draw or delete them again.
      if (mode == 1) {
        for (int32_t handle : list) Sys_DeleteHandle(handle);
      }
      std::fill(list.begin(), list.end(), -1);
      allFound = false;
      continue;
    }
    if (mode == 1) {
      for (int32_t handle : list) Sys_DeleteHandle(handle);
      list.clear();
    }
    std::vector<uint8_t> bytes;
    // An unreadable file becomes an empty buffer, which the decode then receives.
    if (!ReadOpenFile(file, bytes)) bytes.clear();
    if (mode == 0) {
      // Mode 0 decodes into the existing whole graphic, so the cell handles in the list stay as
      // they are.
      Gfx_RecreateFromImageMem(bytes.data(), bytes.size(), list.empty() ? -1 : list[0], nullptr, 0,
                               1, 0);
    } else if (mode == 1) {
      const int32_t whole = Gfx_CreateFromImageMem(bytes.data(), bytes.size(), nullptr, 0, 1, 0);
      // A failed decode still pushes -1 as entry 0, leaving the slot with no cells.
      list.push_back(whole);
      if (whole != -1) {
        AppendCells(whole, cache.divX[static_cast<size_t>(slot)],
                    cache.divY[static_cast<size_t>(slot)], list);
      }
    }
  }
  return allFound;
}

bool ClearGraphicCache() {
  Game_GraphicCache& cache = G().GraphicCache;
  for (const std::vector<int32_t>& list : cache.handleLists) {
    for (int32_t handle : list) {
      // -1 entries, such as those ReLoadGraphic leaves, are skipped.
      if (handle != -1) Sys_DeleteHandle(handle);
    }
  }
  cache.handleLists.clear();
  cache.nameIndex.clear();
  cache.divX.clear();
  cache.divY.clear();
  cache.failedNames.clear();
  // Raising generation lets records that kept slot numbers see that those slots no longer exist.
  ++cache.generation;
  return true;
}

int32_t LoadDividedGraphic(int32_t divX, int32_t divY, std::vector<int32_t>* cells, bool quiet,
                           const std::string& name) {
  if (name.empty()) return -1;
  const std::string path = DataFilePath(name);
  const int32_t file = File_OpenRead(path, 0);
  if (file <= 0) {
    if (!quiet) {
      ReportErrorBox(
          true,
          FormatMessage("■ファイル %s (分割 %d,%d)が見つかりません\n", path.c_str(), divX, divY),
          LookupMessageUtf8("ファイル読み込みエラー"), "");
    }
    return -1;
  }
  int32_t whole = -1;
  // In test play the file is read through the open handle and decoded from memory. Otherwise the
  // handle only showed that the file exists, and Gfx_Load reads it by path.
  if (G().TestPlayMode) {
    std::vector<uint8_t> bytes;
    if (ReadOpenFile(file, bytes)) {
      whole = Gfx_CreateFromImageMem(bytes.data(), bytes.size(), nullptr, 0, 1, 0);
    }
  } else {
    File_Close(file);
    whole = Gfx_Load(path, 0);
  }
  // A decode failure is reported even when quiet is set, together with the current event location.
  if (whole == -1) {
    ReportErrorBox(
        true, FormatMessage("【ERROR】 ファイル[ %s ]が正常に読み込めませんでした。", name.c_str()),
        "", FormatEventLocation());
    return -1;
  }
  // With no cells list, or a 1 x 1 division, `cells` is left untouched and only the whole graphic
  // is returned.
  if (cells != nullptr && (divX > 1 || divY > 1)) {
    cells->clear();
    cells->push_back(whole);
    AppendCells(whole, divX, divY, *cells);
  }
  return whole;
}
