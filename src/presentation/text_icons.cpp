// The text icons: numbered images of the BasicData folder, listed by a list file or found by
// their names, kept in the font cache.
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "data/data_file.h"
#include "game_globals.h"
#include "platform/file.h"
#include "platform/gfx.h"
#include "platform/sys.h"
#include "presentation/font_cache.h"
#include "presentation/graphic_cache.h"

namespace {

// The number after the first four characters: optional sign and leading digits, 0 without.
int32_t NumberAfterPrefix(const std::string& name) {
  // Names of four characters or fewer hold no number. The digit loop stops once the value reaches
  // 100000000, so at most nine digits are read and the result fits int32; for example
  // "icon012.png" gives 12.
  if (name.size() <= 4) return 0;
  size_t pos = 4;
  bool negative = false;
  if (name[pos] == '+' || name[pos] == '-') negative = name[pos++] == '-';
  int64_t value = 0;
  while (pos < name.size() && name[pos] >= '0' && name[pos] <= '9' && value < 100000000) {
    value = value * 10 + (name[pos++] - '0');
  }
  return static_cast<int32_t>(negative ? -value : value);
}

// Appends each matching file whose number is at least least, named with the BasicData/ prefix that
// ParseIconList also gives its names.
void FindIcons(const std::string& folder, const char* pattern, int32_t least,
               std::vector<std::pair<std::string, int32_t>>& out) {
  File_FindInfo info;
  const int32_t search = File_FindFirst(folder + pattern, info);
  if (search < 0) return;
  do {
    // A continue in a do-while jumps to the condition, so a directory still advances the search.
    if (info.isDirectory) continue;
    const int32_t number = NumberAfterPrefix(info.name);
    if (number >= least) out.emplace_back("BasicData/" + info.name, number);
  } while (File_FindNext(search, info) == 0);
  File_FindClose(search);
}

}  // namespace

// Carriage returns are dropped, so CRLF and LF lists give the same names, and a last line without
// a newline is still taken.
std::vector<std::pair<std::string, int32_t>> ParseIconList(std::span<const uint8_t> list) {
  std::vector<std::pair<std::string, int32_t>> icons;
  std::string line;
  auto take = [&] {
    // A line too short to hold a number names no icon.
    if (line.size() > 4) icons.emplace_back("BasicData/" + line, NumberAfterPrefix(line));
    line.clear();
  };
  for (uint8_t byte : list) {
    if (byte == '\r') continue;
    if (byte == '\n') {
      take();
    } else {
      line.push_back(static_cast<char>(byte));
    }
  }
  if (!line.empty()) take();
  return icons;
}

void LoadTextIcons() {
  Game_FontCache& cache = G().FontCache;
  cache.Clear();
  // The old handles are released before the vectors are cleared, so a reload does not keep them;
  // entries of 0 mark numbers with no icon.
  for (int32_t handle : cache.IconHandles) {
    if (handle > 0) Sys_DeleteHandle(handle);
  }
  cache.IconHandles.clear();
  cache.IconWidths.assign(kIconCount, 0);
  cache.IconHeights.assign(kIconCount, 0);

  std::vector<std::pair<std::string, int32_t>> icons;
  const std::string folder = G().DataPath + "BasicData/";
  std::vector<uint8_t> list;
  // A readable list file is used on its own; without one, three-digit names count from 0 and
  // four-digit names from 1000, so icon0999.png gives 999 and is left out.
  if (File_ReadAll(folder + "EncodedIconList.xxxxx", list, kMaxDataFileBytes)) {
    icons = ParseIconList(list);
  } else {
    FindIcons(folder, "icon???.png", 0, icons);
    FindIcons(folder, "icon????.png", 1000, icons);
  }
  for (const auto& [name, number] : icons) {
    // Numbers outside 0..kIconCount-1 and images that fail to load are skipped; IconHandles grows
    // only as far as the highest loaded number.
    if (number < 0 || number >= kIconCount) continue;
    const int32_t handle = LoadDividedGraphic(1, 1, nullptr, true, name);
    if (handle == -1) continue;
    if (static_cast<int32_t>(cache.IconHandles.size()) <= number) {
      cache.IconHandles.resize(static_cast<size_t>(number) + 1, 0);
    }
    cache.IconHandles[number] = handle;
    Gfx_GetSize(handle, &cache.IconWidths[number], &cache.IconHeights[number]);
  }
}
