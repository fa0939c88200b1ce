/*
 * Creates fonts on demand and caches their handles by slot, edge, variant and size. It also sets
 * the font names, default font and text mode from the game's setting bytes and strings. SetUpFonts
 * fills FontNames, DefaultFontName, CharSets and FontTypes, which GetFontHandle reads, and
 * SetFontName changes one slot later. A name change, or more than 100 creations, empties the cache
 * through Clear, which also deletes every font in the font layer. AdjustFontSize maps a requested
 * size to the size that is made, by data version, screen scale and platform id.
 */
#include "presentation/font_cache.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "data/data_report.h"
#include "game_globals.h"
#include "platform/font.h"

namespace {

// Each handle list restarts with this many zero entries; GetFontHandle grows a list when a larger
// size is asked for.
constexpr int32_t kListLength = 200;

int8_t SettingByte(size_t index) {
  const auto& bytes = G().BasicData.settingBytes;
  // An index past the end reads as 0, and SettingString below gives an empty string.
  return index < bytes.size() ? bytes[index] : 0;
}

std::string SettingString(size_t index) {
  const auto& strings = G().BasicData.settingStrings;
  return index < strings.size() ? strings[index] : std::string();
}

bool PlatformFontExists(const std::string& name) {
  return Font_Exists(name, -1);
}

}  // namespace

void Game_FontCache::Clear() {
  // Every cached handle is now invalid, so each list is zeroed and failed names may be reported
  // again.
  Font_DeleteAll();
  CreatedCount = 0;
  for (auto& edges : Handles) {
    for (auto& variants : edges) {
      for (auto& list : variants) list.assign(kListLength, 0);
    }
  }
  FailedFonts.clear();
}

int32_t Game_FontCache::GetFontHandle(int32_t slot, int32_t size, int32_t thickness, int32_t edge,
                                      int32_t mode) {
  Font_SetCacheCharCount(170);
  std::array<int32_t, 2> types = FontTypes;
  int32_t variant = DefaultVariant;
  // Modes 0 and 1 override the types and variant; other modes use what SetUpFonts chose.
  if (mode == 0) {
    types = {0, 1};
    variant = 0;
  } else if (mode == 1) {
    types = {34, 35};
    variant = 1;
  }
  // Once more than 100 fonts have been made, the next call starts from an empty cache and a count
  // of 0.
  if (CreatedCount > 100) Clear();
  // Values from the game never index outside the tables.
  slot = std::clamp(slot, 0, kFontSlots - 1);
  edge = std::clamp(edge, 0, kFontEdges - 1);
  variant = std::clamp(variant, 0, kFontVariants - 1);
  size = std::clamp(size, 1, 1023);
  std::vector<int32_t>& list = Handles[slot][edge][variant];
  // Size s sits at index s, so the list needs at least s + 1 entries; a zero entry means not yet
  // made.
  if (static_cast<int32_t>(list.size()) <= size) list.resize(static_cast<size_t>(size) + 1, 0);
  if (list[size] != 0) return list[size];
  // Edge 0 takes the first type, and any other edge the second.
  const int32_t type = edge == 0 ? types[0] : types[1];
  auto nameOf = [&](int32_t s) -> std::string {
    // Slots 0 to 3 use their own names, or the default past the list's end; higher slots share the
    // extra font name.
    if (s < 4) return s < static_cast<int32_t>(FontNames.size()) ? FontNames[s] : DefaultFontName;
    return G().GameSystem.extraFontName;
  };
  // Slots above 3 use character set 7.
  const int32_t charSet = slot < 4 ? CharSets[slot] : 7;
  int32_t handle = Font_Create(nameOf(slot), size, thickness, type, charSet, edge, 0);
  // On failure the whole cache is cleared and creation is retried once. Then the default font is
  // tried and, for slots 0 to 3, becomes that slot's name for later calls.
  if (handle < 1) {
    Clear();
    handle = Font_Create(nameOf(slot), size, thickness, type, charSet, edge, 0);
    if (handle < 1) {
      const std::string name = nameOf(slot);
      // The set reports each failing name once until the next Clear.
      if (FailedFonts.insert(name).second) {
        ReportErrorBox(true, name, "This font was not generable.", "");
      }
      if (slot < 4 && slot < static_cast<int32_t>(FontNames.size()))
        FontNames[slot] = DefaultFontName;
      handle = Font_Create(DefaultFontName, size, thickness, type, charSet, edge, 0);
    }
    // A font that cannot be made at all is remembered as made, so it is not tried (and
    // reported) again on every glyph; the drawing calls refuse the -1 handle.
    std::vector<int32_t>& again = Handles[slot][edge][variant];
    // Clear reset every list to 200 entries, so the size check is repeated before storing.
    if (static_cast<int32_t>(again.size()) <= size) again.resize(static_cast<size_t>(size) + 1, 0);
    again[size] = handle;
    CreatedCount += 1;
    return handle;
  }
  list[size] = handle;
  CreatedCount += 1;
  return handle;
}

// Picks the default font for a language: the first listed name the callback reports present, else
// the fixed fallback. Indexes above 7 keep `current`; 1, 0 and negative indexes share the first
// list.
std::string LanguageFontName(int32_t languageIndex, bool (*exists)(const std::string&),
                             const std::string& current) {
  struct Choice {
    std::vector<std::string> names;
    std::string taken;
  };
  Choice choice;
  if (languageIndex <= 1) {
    choice = {{"Yu Gothic UI", "Meiryo"}, "MS Gothic"};
  } else if (languageIndex == 2) {
    choice = {{"Malgun Gothic", "Batang", "Gulim"}, "Malgun Gothic"};
  } else if (languageIndex == 3) {
    choice = {{"Microsoft JhengHei", "微軟正黑體", "PMingLiu", "新細明體"}, "Microsoft JhengHei"};
  } else if (languageIndex == 4) {
    choice = {{"Microsoft YaHei", "黑体", "SimHei", "KaiTi", "楷体", "SimSun", "宋体",
               "SimSun-ExtB", "中易宋体"},
              "Microsoft YaHei"};
  } else if (languageIndex == 5) {
    choice = {{"Arial", "Segoe UI", "Times New Roman", "MS Serif", "System"}, "Arial"};
  } else if (languageIndex <= 7) {
    choice = {{"Segoe UI", "Times New Roman", "MS Serif"}, "Arial"};
  } else {
    return current;
  }
  for (const std::string& name : choice.names) {
    if (exists(name)) return name;
  }
  return choice.taken;
}

void SetUpFonts() {
  Game_FontCache& cache = G().FontCache;
  cache.FontNames = {SettingString(3), SettingString(4), SettingString(5), SettingString(6)};
  Font_SetDefaultSize(10);
  Font_SetDefaultThickness(5);
  // The setting byte is signed, so -3 gives -3 and falls into the first language list.
  const int32_t language = SettingByte(17) % 100;  // C++ keeps the sign, as wanted
  cache.DefaultFontName = LanguageFontName(language, PlatformFontExists, cache.DefaultFontName);
  cache.TextCodePage = 65001;
  cache.Utf8Flag = 1;
  G().GameSystem.extraFontName = cache.DefaultFontName;
  Font_SetDefault(cache.DefaultFontName, 7);
  // Runs after the default is chosen, so empty slot names take it.
  for (std::string& name : cache.FontNames) {
    if (name.empty()) name = cache.DefaultFontName;
  }
  cache.CharSets = {7, 7, 7, 7};
  // Clears after the names change, so no handle made under an older name survives.
  cache.Clear();
  cache.TextScalePercent = 100;
  // 0 selects types 34/35 with variant 1; 1 selects 0/1 with variant 0; 2 doubles the text scale
  // with 0/1 and keeps the variant. Other values change neither.
  switch (SettingByte(14)) {
    case 0:
      cache.FontTypes = {34, 35};
      cache.DefaultVariant = 1;
      break;
    case 1:
      cache.DefaultVariant = 0;
      cache.FontTypes = {0, 1};
      break;
    case 2:
      cache.TextScalePercent = 200;
      cache.FontTypes = {0, 1};
      break;
    default:
      break;
  }
}

bool SetFontName(int32_t slot, const std::string& name) {
  Game_FontCache& cache = G().FontCache;
  Game_System& system = G().GameSystem;
  // Out-of-range slots are ignored, and the call still returns true; no path returns false.
  if (slot < 0 || slot >= kFontSlots) return true;
  if (system.fontNames.size() < kFontSlots) system.fontNames.resize(kFontSlots);
  if (system.fontFlags.size() < kFontSlots) system.fontFlags.resize(kFontSlots, 0);
  if (cache.FontNames.size() < 4) cache.FontNames.resize(4);
  system.fontNames[slot] = name;
  // The flag is 1 for a present name, -1 for a missing one and 0 for an empty one. Missing or
  // empty names fall back to the game's name for slots 0 to 3, else to the default font.
  if (!name.empty() && Font_Exists(name, 7)) {
    system.fontFlags[slot] = 1;
    if (slot < 4) {
      cache.FontNames[slot] = name;
    } else {
      system.extraFontName = name;
    }
  } else {
    system.fontFlags[slot] = -1;
    if (slot < 4) {
      // Setting strings 3 to 6 hold the game's names for slots 0 to 3, as SetUpFonts reads them.
      const std::string fromGame = SettingString(3 + static_cast<size_t>(slot));
      cache.FontNames[slot] = fromGame.empty() ? cache.DefaultFontName : fromGame;
    } else {
      system.extraFontName = cache.DefaultFontName;
    }
    if (name.empty()) system.fontFlags[slot] = 0;
  }
  cache.Clear();
  return true;
}

int32_t GetFontThickness() {
  return G().GameSystem.fontThickness;
}

int32_t AdjustFontSize(int32_t size) {
  const int32_t version = G().BasicData.GameDataVersion();
  const int32_t scale = std::max(1, G().ScreenScale);
  const bool oldFamily = G().GameScreen.osPlatformId < 2;
  // At scale 1, sizes clamp to 7..128 below version 220 and to 4..128 from then on.
  if (scale == 1) {
    if (version < 220) size = std::min(size, 128);
    size = std::max(size, version < 220 ? 7 : 4);
    // Platform ids below 2 move some sizes down by one, so 10 and 11 both become 9.
    if (oldFamily) {
      switch (size) {
        case 8:
          size = 7;
          break;
        case 10:
        case 11:
          size = 9;
          break;
        case 13:
          size = 12;
          break;
        case 18:
          size = 17;
          break;
        case 22:
          size = 21;
          break;
        case 26:
          size = 25;
          break;
        default:
          break;
      }
    }
    return std::min(size, 128);
  }
  // At larger scales the minimum is 2, versions below 220 cap at 80, and the final cap is 128 /
  // scale: at scale 2 a size of 100 gives 64.
  if (version < 220) size = std::min(size, 80);
  size = std::max(size, 2);
  if (oldFamily) {
    switch (size) {
      case 4:
        size = 3;
        break;
      case 5:
        // 5 is the one size raised here; the others step down.
        size = 6;
        break;
      case 9:
        size = 8;
        break;
      case 11:
        size = 10;
        break;
      case 13:
        size = 12;
        break;
      default:
        break;
    }
  }
  return std::min(size, 128 / scale);
}
