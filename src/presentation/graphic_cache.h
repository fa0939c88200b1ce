// The loaded-graphics table: every image that the map, the characters, the panorama and fog
// and the text images draw is decoded once per file name and kept, with the cells it was
// divided into, until the table is cleared (map change, reset, load of a saved game).
//
// Slots are numbered 0, 1, 2, ... in the order of first loading; the containers stay
// parallel. Entry 0 of a slot's handle list is the whole graphic, entries 1.. its cells row
// by row (column c of row r at 1 + r * divX + c). The cells are views of the whole graphic
// and share its pixels. The handles belong to the table: callers never delete them, and
// must not keep them across ClearGraphicCache. One global instance, GraphicCache.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

struct Game_GraphicCache {
  std::map<std::string, int32_t> nameIndex;  // file name as the caller gave it -> slot
  std::vector<std::vector<int32_t>> handleLists;
  std::vector<int32_t> divX;
  std::vector<int32_t> divY;
  // Names whose load failed since the last clear: reported once, not retried every frame
  // (a missing image asked for by every drawn frame would open a box per frame).
  std::set<std::string> failedNames;
  // Counts clears, so drawing records can tell that their slots are stale.
  uint32_t generation = 0;

  // The slot of a loaded name, -1 when it is not in the table.
  int32_t SlotOf(const std::string& name) const;
  // The handle list of a slot; nullptr for a slot outside the table.
  const std::vector<int32_t>* Handles(int32_t slot) const;
  // Handle `entry` of a slot, -1 when slot or entry lie outside the table.
  int32_t Handle(int32_t slot, int32_t entry) const;
};

// Makes sure `name` is in the table. Mode 0: divX x divY are counts of columns and rows;
// mode 1: the cell size in pixels (both > 0), the counts following from the image size.
// The first load's division stays. True when the name is loaded afterwards (or empty);
// false after a reported failure.
bool LoadGraphic(int32_t divX, int32_t divY, int32_t mode, const std::string& name);

// Re-creates every slot from its file after the graphics device was reset. Mode 0 decodes
// into the same handles; mode 1 deletes every handle and rebuilds the slot (callers look
// their handles up again). A missing file is reported, its slot's handles become -1 and the
// rest are still processed; false when any file was missing.
bool ReLoadGraphic(int32_t mode);

// Deletes every handle of every slot and empties the table. Always true.
bool ClearGraphicCache();

// Loads a file outside the table; the caller owns every handle. Returns the whole graphic or
// -1. With `cells` given and divX > 1 or divY > 1 the list is replaced by the whole graphic
// followed by the divX x divY cells. `quiet` keeps a missing file unreported.
int32_t LoadDividedGraphic(int32_t divX, int32_t divY, std::vector<int32_t>* cells, bool quiet,
                           const std::string& name);
