// The picture part of a save on arbitrary bytes: the list reader, then everything a game
// does with pictures it read (measuring, drawing, every property, a frame's update) and the
// writer. The first byte picks the text encoding (bit 0); the second the save format
// (100..140). Every picture read is drawn as a loaded one would be: shown, and an image
// picture with a small image standing in for its file, so that the drawing meets every
// value the save holds (effect phases, counters, positions) as it stands.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game_globals.h"
#include "platform/gfx.h"
#include "presentation/game_picture_list.h"
#include "save/save_cursor.h"

namespace {

constexpr int kImageSide = 4;

// A stand-in image for one input; graphics outlive each input's globals, so every input's
// go with it (below).
int32_t StandInImage() {
  static const bool screen = [] { return Gfx_SetGraphMode(64, 48, 32, 60) == 0; }();
  (void)screen;
  return Gfx_MakeGraph(kImageSide, kImageSide, 0);
}

void GiveImage(Game_Picture& p, int32_t image) {
  p.hidden = false;
  if (p.isString || p.isSkinOrShape || p.imageName.empty()) return;
  p.handle = image;
  p.cellHandles.assign(1, image);
  p.imageWidth = p.imageHeight = p.cellWidth = p.cellHeight = kImageSide;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int32_t image = StandInImage();
  ScopedGlobals globals;
  Game_SaveCursor cursor;
  cursor.BeginRead(std::vector<uint8_t>(data + 2, data + size),
                   static_cast<int16_t>(100 + data[1] % 41), (data[0] & 1) != 0);
  Game_PictureList& list = globals->PictureList;
  list.ReadSaveData(cursor, false);
  for (Game_Picture& p : list.pictures) {
    GiveImage(p, image);
    p.Draw(true);
    for (int32_t code = -1; code <= 23; ++code) p.GetProperty(code);
  }
  list.Update();
  for (Game_Picture& p : list.pictures) p.Draw(true);
  // The stand-in belongs to no table: the pictures forget it before the list goes.
  for (Game_Picture& p : list.pictures) {
    p.ReleaseCutView();
    if (p.handle == image) p.handle = 0;
    p.cellHandles.clear();
  }
  cursor.BeginMeasure();
  list.WriteSaveData(cursor);
  // The graphics and fonts the drawing made (text glyphs, cut views, the stand-in).
  globals->FontCache.Clear();
  Gfx_DeleteAllGraphs(0);
  return 0;
}
