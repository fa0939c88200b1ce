/*
 * Keeps a Game_Text's typing and layout bookkeeping. Restart resets progress from SourceText,
 * RecordLineMetrics fills the per-line lists during a measuring Render, and Measure turns those
 * lists into a size. RebuildColors refills the colour table that GetTextColor reads.
 */
#include "presentation/game_text.h"

#include <algorithm>
#include <string_view>

#include "game_globals.h"
#include "platform/font.h"
#include "platform/gfx.h"

Game_Text::Game_Text() {
  Font_SetDefaultType(34);
  Font_SetDefaultThickness(5);
}

void Game_Text::Restart() {
  ShownSource = SourceText;
  LineWidths.clear();
  LineTops.clear();
  LineHeights.clear();
  MaxRawWidth = 0;
  ShownCount = ShowAtOnce ? 1000000.0 : 0.0;
  Text = SourceText;
  WaitPos = WaitCounter = KeyWaitPos = ExtraBytes = 0;
  KeyWait = AutoClose = false;
  // With this token in the text, the speed is capped at (p + 1) * 30 / multiplier and never falls
  // below 1, so one frame shows at most p + 1 units. A token at byte 9 with multiplier 2 caps the
  // speed at 150.
  static constexpr std::string_view kSpeedToken("\x01\x06\x0C", 3);
  const size_t p = Text.find(kSpeedToken);
  if (p != std::string::npos) {
    const int32_t multiplier = std::max(1, G().FrameMultiplier);
    TypingSpeed =
        std::max(1.0, std::min(TypingSpeed, (static_cast<double>(p) + 1.0) * 30.0 / multiplier));
  }
}

void Game_Text::Measure(int32_t& width, int32_t& height) {
  Render(false, 0.0, 1.0, 1.0);
  int32_t w = 0, h = 0;
  for (size_t i = 0; i < LineWidths.size(); ++i) {
    w = std::max(w, LineWidths[i]);
    const int32_t top = i < LineTops.size() ? LineTops[i] : 0;
    const int32_t lineHeight = i < LineHeights.size() ? LineHeights[i] : 0;
    h = std::max(h, top + lineHeight);
  }
  width = w;
  height = h;
}

int32_t Game_Text::RecordLineMetrics(int32_t h) {
  // All four lists grow to Line + 1 entries, with a negative Line counted as 0. A width is kept
  // only when it is wider than the stored one, so repeated passes keep the widest; PenX 300 with
  // ScaleX2 4 stores 150.
  const auto need = static_cast<size_t>(std::max(Line, 0)) + 1;
  for (auto* list : {&LineWidths, &LineTops, &LineHeights, &LineRawWidths}) {
    if (list->size() < need) list->resize(need, 0);
  }
  const size_t line = need - 1;
  const int32_t scale = ScaleX2 != 0 ? ScaleX2 : 1;
  const int32_t w = PenX * 2 / scale;
  if (LineWidths[line] < w) {
    LineWidths[line] = w;
    LineRawWidths[line] = PenX;
    MaxRawWidth = std::max(MaxRawWidth, PenX);
  }
  LineTops[line] = PenY * 2 / scale;
  LineHeights[line] = h;
  return h;
}

uint32_t Game_Text::GetTextColor(int32_t index) const {
  if (index < 0 || index >= static_cast<int32_t>(Colors.size())) return Gfx_MakeColor(0, 0, 0);
  return Colors[static_cast<size_t>(index)];
}

void Game_Text::RebuildColors() {
  ColorListDirty = false;
  Game_Database& db = G().SystemDatabase;
  const int32_t rows = std::max(0, db.GetDataCount(12));
  Colors.assign(static_cast<size_t>(rows), 0);
  for (int32_t r = 0; r < rows; ++r) {
    const int32_t red = std::max(0, db.GetNumber(12, r, 0));
    const int32_t green = std::max(0, db.GetNumber(12, r, 1));
    const int32_t blue = std::max(0, db.GetNumber(12, r, 2));
    Colors[static_cast<size_t>(r)] = Gfx_MakeColor(red, green, blue);
  }
}

bool Game_Text::FullyShown() const {
  return static_cast<int64_t>(ShownCount) + ExtraBytes >= static_cast<int64_t>(Text.size());
}

void Game_Text::AdvanceTyping(int32_t frameMultiplier) {
  if (!KeyWait && WaitCounter <= 0) {
    // At speed 240 with multiplier 1 this adds 8 units per frame. A timed wait counts down by the
    // multiplier and may end below 0.
    ShownCount = std::min(ShownCount + frameMultiplier * TypingSpeed / 30.0, 50000000.0);
  }
  if (WaitCounter >= 1) WaitCounter -= frameMultiplier;
}
