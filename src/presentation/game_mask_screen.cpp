/*
 * Keeps the mask plane and its replay history in step. Every fill or stamp done here goes to the
 * platform mask calls and, while recording, into history. Restore deletes the plane and all masks,
 * makes a new plane and replays the history with recording off, so the replay adds no entries.
 * Masks are loaded through MaskOf, once per name.
 */
#include "presentation/game_mask_screen.h"

#include <algorithm>
#include <limits>

#include "catalogue/catalogue.h"
#include "data/data_report.h"
#include "game_globals.h"
#include "platform/mask.h"
#include "platform/sys.h"

namespace {

constexpr int32_t kOpFill = -1;
constexpr int32_t kOpStamp = 1;
// The lowest x a stamp is recorded at, so that it never reads as a fill.
constexpr int64_t kLowestStampX = Game_MaskScreen::kFillMarker + 1;

// Clamps to the int32 range, so a scaled or shifted position that overflows is pinned to the
// nearest end.
int32_t Saturate(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

void Game_MaskScreen::RecordOperation(int32_t op, int32_t a, int32_t b, int32_t c,
                                      const std::string& name) {
  if (recording <= 0) return;
  if (op == kOpFill) {
    // A fill covers the whole plane, so every earlier operation is dropped: the history stays one
    // fill followed by the stamps made since.
    history.assign(1, {kFillMarker, -1, c});
    historyNames.assign(1, std::string());
  } else if (op == kOpStamp) {
    history.push_back({a, b, c});
    historyNames.push_back(name);
  }
}

void Game_MaskScreen::MakePlane() {
  Mask_CreateScreen();
  created = 1;
  // A fresh plane is a plane filled with 0.
  RecordOperation(kOpFill, -1, -1, 0, std::string());
}

void Game_MaskScreen::Clear() {
  for (const auto& [name, handle] : maskHandles) {
    if (handle > 0) Sys_CloseHandle(handle);
  }
  maskHandles.clear();
  if (created != 1) return;
  Mask_FillScreen(0);
  RecordOperation(kOpFill, -1, -1, 0, std::string());
}

void Game_MaskScreen::Fill(int32_t value) {
  if (created == 0) MakePlane();
  Mask_FillScreen(value);
  RecordOperation(kOpFill, -1, -1, value, std::string());
}

int32_t Game_MaskScreen::MaskOf(const std::string& name) {
  const auto found = maskHandles.find(name);
  if (found != maskHandles.end()) return found->second;
  const int32_t mask = Mask_Load(G().DataPath + name);
  maskHandles[name] = mask;
  if (mask == -1) {
    // Reported once per name; the -1 stays, so the name is not tried again until the
    // masks are forgotten.
    ReportErrorBox(
        true, LookupMessageUtf8("■LoadGraphic error:以下のファイルが見つかりません"), name,
        LookupMessageUtf8(
            "ファイル読み込みエラー　※このままプレイを続行すると強制終了の恐れがあります"));
  }
  return mask;
}

void Game_MaskScreen::DrawMaskFile(int32_t x, int32_t y, int32_t mode, int32_t centre,
                                   const std::string& name) {
  if (created == 0) MakePlane();
  const int32_t mask = MaskOf(name);
  const int64_t scale = G().ScreenScale;
  // The product is taken in 64 bits, so it cannot overflow before Saturate: x 1000000 at scale 3
  // gives 3000000.
  int64_t sx = int64_t{x} * scale;
  int64_t sy = int64_t{y} * scale;
  if (centre == 1) {
    int w = 0;
    int h = 0;
    Mask_GetSize(&w, &h, mask);
    // Centres the mask on the scaled point: a mask 64 wide at scaled x 320 is stamped from 288.
    sx -= w / 2;
    sy -= h / 2;
  }
  // Applied before the mode check and the recording, so a stamp entry's x is never kFillMarker and
  // Restore cannot take it for a fill.
  sx = std::max(sx, kLowestStampX);
  if (mode != 0 && mode != 1) return;
  Mask_Draw(Saturate(sx), Saturate(sy), mask, mode);
  RecordOperation(kOpStamp, Saturate(sx), Saturate(sy), mode, name);
}

void Game_MaskScreen::Restore() {
  recording = 0;
  // Emptied so that MaskOf loads each name again after Mask_DeleteAll.
  maskHandles.clear();
  Mask_DeleteScreen();
  Mask_DeleteAll();
  created = 0;
  Mask_CreateScreen();
  created = 1;
  for (size_t i = 0; i < history.size(); ++i) {
    const auto& [x, y, value] = history[i];
    if (x == kFillMarker) {
      Mask_FillScreen(value);
    } else {
      // Recorded at its final place: neither scaled nor centred again.
      Mask_Draw(x, y, MaskOf(i < historyNames.size() ? historyNames[i] : std::string()), value);
    }
  }
  recording = 1;
}

void Game_MaskScreen::SwitchMasking(int32_t flag) const {
  if (created != 1) return;
  if (flag == 1) {
    Mask_SetEnabled(1);
  } else if (flag == 0 || flag == -1) {
    Mask_SetEnabled(0);
  }
}
