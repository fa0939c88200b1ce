/*
 * Small helpers of the picture record: the tint offsets of a packed percent colour, the shown
 * value of a timed pair, the release of the record's own work screen and cut view, and the
 * picture-watch line for the debug window.
 */
#include "presentation/game_picture.h"

#include <algorithm>

#include "data/data_report.h"
#include "game_globals.h"
#include "interpreter/message_format.h"
#include "platform/sys.h"

int32_t PictureTintOffset(int32_t percent) {
  // For example 150 percent gives 127 (127.5 truncated) and 0 gives -255; the clamp keeps the
  // conversion to int32 defined.
  return static_cast<int32_t>(std::clamp((percent - 100.0) * 2.55, -1e9, 1e9));
}

std::array<int32_t, 3> PictureTintOf(int32_t colour) {
  return {PictureTintOffset(colour / 65536), PictureTintOffset((colour % 65536) / 256),
          PictureTintOffset(colour % 256)};
}

// Frames left beyond the length (a damaged save) count as the start of the change.
int32_t Game_Picture::Shown(int32_t dest, int32_t from) const {
  const int64_t n = std::max(moveFrames, 1);
  const int64_t t = std::clamp<int64_t>(moveFramesLeft, 0, n);
  // The 64-bit product keeps large spans exact: dest 0, from 100, with 3 of 10 frames left, gives
  // 30.
  return static_cast<int32_t>(dest + (int64_t{from} - dest) * t / n);
}

double Game_Picture::Shown(double dest, double from) const {
  const int64_t n = std::max(moveFrames, 1);
  const auto t = static_cast<double>(std::clamp<int64_t>(moveFramesLeft, 0, n));
  return dest + (from - dest) * t / static_cast<double>(n);
}

void Game_Picture::ReleaseWorkScreen() {
  if (workScreen == -1) return;
  for (int32_t cell : cellHandles) Sys_DeleteHandle(cell);
  Sys_DeleteHandle(workScreen);
  // The work screen stood in for the image; the saved base handle and cells come back after the
  // work screen's own cells are deleted.
  handle = baseHandle;
  cellHandles = baseCellHandles;
  workScreen = -1;
  baseHandle = -1;
  colorFilters.clear();
}

void Game_Picture::ReleaseCutView() {
  if (cutView != -1) Sys_DeleteHandle(cutView);
  cutView = -1;
  cutViewSource = -1;
}

std::string Game_Picture::ReportWatch(int32_t kind) const {
  const Game_Globals& g = G();
  if (g.DebugWindowOpen < 1 || !g.PictureWatchSet.contains(number)) return {};
  std::string k;
  if (kind == 0) k = LookupMessageUtf8("New");
  if (kind == 1) k = LookupMessageUtf8("Move");
  if (kind == 2) k = LookupMessageUtf8("Delete");
  k += "/";
  k += LookupMessageUtf8("D");
  return FormatMessage("# PictureWatch=> %d <%s>", number, k.c_str()) + "\r\n    " +
         FormatErrorLocation(g.CurrentEventId, g.CurrentCommonEventId, g.CurrentLine);
}
