#include "presentation/game_picture_list.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <type_traits>

#include "catalogue/catalogue.h"
#include "data/data_report.h"
#include "game_globals.h"
#include "interpreter/event_location.h"
#include "platform/log.h"
#include "presentation/picture_images.h"
#include "presentation/picture_internal.h"

// Inserting into the sorted list shifts the records after it: they must move (their text
// included), never copy.
static_assert(std::is_nothrow_move_constructible_v<Game_Picture> &&
              std::is_nothrow_move_assignable_v<Game_Picture>);

namespace {

// The range of numbers of each layer, both ends included.
struct LayerRange {
  int32_t low, high;
};

bool LayerOf(int32_t layer, LayerRange& range) {
  switch (layer) {
    case 0:
      range = {0, 99999};
      return true;
    case 1:
      range = {100000, INT32_MAX};
      return true;
    case -1:
      range = {-99999, -1};
      return true;
    case -2:
      range = {INT32_MIN, -100000};
      return true;
    default:
      return false;
  }
}

// The range show of all three forms: the warning, then one record per number (inserted
// where missing), each shown by `show` and stamped with the place of the command.
template <typename ShowOne>
void ShowRange(Game_PictureList& list, int64_t first, int64_t last, ShowOne show) {
  Game_Globals& g = G();
  if (std::llabs(first - last) >= kPictureRangeWarning) {
    ReportErrorBox(true,
                   LookupMessageUtf8("[ピクチャ表示] 10000枚以上のピクチャを同時表示しようとしてい"
                                     "ます！　クラッシュの危険性があります！"),
                   std::to_string(first) + " - " + std::to_string(last), FormatEventLocation());
  }
  int64_t n = last - first + 1;
  if (n > kMaxPictureRange) {
    Log_Error("pictures: a show over " + std::to_string(n) + " numbers (" + std::to_string(first) +
              " - " + std::to_string(last) + ") was cut to the first " +
              std::to_string(kMaxPictureRange) + "\n");
    n = kMaxPictureRange;
  }
  auto& pictures = list.pictures;
  const size_t p = static_cast<size_t>(list.FindIndex(static_cast<int32_t>(first)));
  for (int64_t k = 0; k < n; ++k) {
    const auto number = static_cast<int32_t>(first + k);
    const size_t at = p + static_cast<size_t>(k);
    // A reset during an error box may have emptied the list: the range ends there.
    if (at > pictures.size()) break;
    list.count = static_cast<int32_t>(pictures.size());
    if (at == pictures.size() || pictures[at].number != number) {
      Game_Picture fresh;
      fresh.number = number;
      pictures.insert(pictures.begin() + static_cast<std::ptrdiff_t>(at), std::move(fresh));
    }
    show(pictures[at]);
    if (at >= pictures.size() || pictures[at].number != number) break;
    Game_Picture& shown = pictures[at];
    shown.shownAtMap = g.GameMap.mapId;
    shown.shownAtEvent = g.CurrentEventId;
    shown.shownAtCommonEvent = g.CurrentCommonEventId;
    shown.shownAtLine = g.CurrentLine;
  }
  list.RebuildIndex();
}

}  // namespace

bool PictureInLayer(int32_t number, int32_t layer) {
  LayerRange range{};
  return LayerOf(layer, range) && number >= range.low && number <= range.high;
}

void Game_PictureList::Clear(bool releaseImages) {
  if (releaseImages) {
    for (Game_Picture& p : pictures) {
      p.ReleaseWorkScreen();
      p.ReleaseCutView();
    }
    G().PictureImages.Clear();
  }
  pictures.clear();
  count = 0;
  index.fill(0);
}

int32_t Game_PictureList::FindIndex(int32_t number) const {
  int32_t position = 0;
  int i = 0;
  while (i < 31 && index[static_cast<size_t>(i)] < number) {
    ++i;
    position = static_cast<int32_t>(int64_t{i} * count / 32);
  }
  const auto size = static_cast<int32_t>(pictures.size());
  position = std::min(position, size);
  // Samples taken before records were inserted, against a count stored since, may point
  // past the answer: step back to it, so the lookup is exact in every state.
  while (position > 0 && pictures[static_cast<size_t>(position - 1)].number >= number) --position;
  while (position < size && pictures[static_cast<size_t>(position)].number < number) ++position;
  return position;
}

Game_Picture* Game_PictureList::Find(int32_t number) {
  const auto at = static_cast<size_t>(FindIndex(number));
  return at < pictures.size() && pictures[at].number == number ? &pictures[at] : nullptr;
}

void Game_PictureList::RebuildIndex() {
  count = static_cast<int32_t>(pictures.size());
  if (count <= 0) return;
  for (int i = 1; i <= 31; ++i) {
    index[static_cast<size_t>(i - 1)] =
        pictures[static_cast<size_t>(int64_t{count} * i / 32)].number;
  }
}

void Game_PictureList::Show(int64_t first, int64_t last, const std::string& name,
                            const Game_PictureShowArgs& a, bool relative, bool skinOrShape) {
  ShowRange(*this, first, last, [&](Game_Picture& p) {
    p.Show(a, relative, skinOrShape ? kQueueShowSkinOrShape : kQueueShow, name);
  });
}

void Game_PictureList::ShowFourCorners(int64_t first, int64_t last, const std::string& name,
                                       const Game_PictureShowArgs& a, bool relative) {
  ShowRange(*this, first, last, [&](Game_Picture& p) { p.ShowFourCorners(a, relative, name); });
}

void Game_PictureList::ShowString(int64_t first, int64_t last, const std::string& text,
                                  const Game_PictureShowArgs& a, bool relative) {
  ShowRange(*this, first, last, [&](Game_Picture& p) { p.ShowString(a, relative, text); });
}

void Game_PictureList::Update() {
  // By position, the size read again at every step: a queued show can open the error box.
  size_t i = 0;
  size_t runStart = SIZE_MAX;  // first position of a run of removable pictures
  while (i < pictures.size()) {
    pictures[i].Update();
    if (i >= pictures.size()) break;
    const Game_Picture& p = pictures[i];
    if (p.erased && p.delayedCommands.empty()) {
      if (runStart == SIZE_MAX) runStart = i;
      ++i;
      continue;
    }
    if (runStart != SIZE_MAX) {
      // The picture that ended the run was updated; the walk goes on after it.
      for (size_t k = runStart; k < i; ++k) pictures[k].ReleaseCutView();
      pictures.erase(pictures.begin() + static_cast<std::ptrdiff_t>(runStart),
                     pictures.begin() + static_cast<std::ptrdiff_t>(i));
      i = runStart;
      runStart = SIZE_MAX;
    }
    ++i;
  }
  if (runStart != SIZE_MAX && runStart < pictures.size()) {
    for (size_t k = runStart; k < pictures.size(); ++k) pictures[k].ReleaseCutView();
    pictures.erase(pictures.begin() + static_cast<std::ptrdiff_t>(runStart), pictures.end());
  }
  RebuildIndex();
  PurgeUnusedPictureImages();
}

void Game_PictureList::DrawLayer(int32_t layer) {
  LayerRange range{};
  if (!LayerOf(layer, range)) return;
  for (size_t i = static_cast<size_t>(FindIndex(range.low)); i < pictures.size(); ++i) {
    if (pictures[i].number > range.high) break;
    pictures[i].Draw(true);
  }
  SetPictureMasking(0);
}

std::string GetPictureText(int32_t number) {
  const Game_PictureList& list = G().PictureList;
  const auto at = static_cast<size_t>(list.FindIndex(number));
  if (at >= list.pictures.size() || list.pictures[at].number != number) return "<<NotFound>>";
  const Game_Picture& p = list.pictures[at];
  return p.isString ? p.text.SourceText : p.imageName;
}

bool TextOfPictureUnderMouse(std::string& text) {
  Game_PictureList& list = G().PictureList;
  for (auto it = list.pictures.rbegin(); it != list.pictures.rend(); ++it) {
    if (it->isString && it->drawnOpacity >= 1 && it->GetProperty(8) >= 1) {
      text = it->text.SourceText;
      return true;
    }
  }
  return false;
}
