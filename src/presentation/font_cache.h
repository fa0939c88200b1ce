// Game_FontCache: the font handles of the text renderer by font slot, outline width,
// anti-alias variant and pixel size, created on demand with a bounded number of live fonts;
// the language's font names; and the text icon tables. One global instance, G().FontCache.
// Also the few global text settings that SetUpFonts fixes (text scale, code page).
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

inline constexpr int kFontSlots = 5;
inline constexpr int kFontEdges = 10;
inline constexpr int kFontVariants = 2;
inline constexpr int kIconCount = 10000;

struct Game_FontCache {
  // Handles[slot][edge][variant][size]; 0 = not created.
  std::array<std::array<std::array<std::vector<int32_t>, kFontVariants>, kFontEdges>, kFontSlots>
      Handles{};
  std::array<int32_t, 2> FontTypes{34, 35};  // for outline 0 and for outline 1 or more
  int32_t CreatedCount = 0;
  std::array<int32_t, 4> CharSets{};
  int32_t DefaultVariant = 1;
  std::string DefaultFontName;
  std::vector<std::string> FontNames;  // slots 0..3
  std::vector<int32_t> IconHandles;
  std::vector<int32_t> IconWidths;
  std::vector<int32_t> IconHeights;
  // Set by SetUpFonts.
  int32_t TextScalePercent = 100;
  int32_t TextCodePage = 65001;
  int32_t Utf8Flag = 1;
  // Fonts that could not be made even with the default name since the last clear: reported
  // once, not on every drawn frame.
  std::set<std::string> FailedFonts;

  // The handle for (slot, pixel size, thickness, outline, mode): mode 0 and 1 choose the
  // variant, any other value DefaultVariant.
  int32_t GetFontHandle(int32_t slot, int32_t size, int32_t thickness, int32_t edge, int32_t mode);
  // Deletes every font and empties the lists (200 zero entries each).
  void Clear();
};

// Language fonts, code page and font quality, before each game start.
void SetUpFonts();
// A slot's font name (0..4) from a save; always true.
bool SetFontName(int32_t slot, const std::string& name);
int32_t GetFontThickness();
// The size actually used for a size that comes from the game.
int32_t AdjustFontSize(int32_t size);
// The default font for the language index (Game.dat byte 17 mod 100), asking `exists` for
// each candidate; `current` when the language names none.
std::string LanguageFontName(int32_t languageIndex, bool (*exists)(const std::string&),
                             const std::string& current);
// Loads the text icons of the BasicData folder into the font cache.
void LoadTextIcons();
// The list file "EncodedIconList.xxxxx": one image name a line (CR bytes ignored), paired
// with the number after its first four characters (sign and digits; 0 without); names come
// back relative to the data folder ("BasicData/" + line). Lines of four bytes or fewer name
// no icon. Numbers outside the icon range are the caller's to pass over.
std::vector<std::pair<std::string, int32_t>> ParseIconList(std::span<const uint8_t> list);
