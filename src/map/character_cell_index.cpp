/*
 * Keeps the hashed bucket chains of events in step with their wrapped cells. Begin records the map
 * size and files every event. FileAll rebuilds all the lists when the buckets are empty or the
 * event count changed, and otherwise relinks only events whose cell moved. Refile relinks one
 * event, or falls back to FileAll when stale or out of size. Link pushes at a chain's head, and
 * Unlink detaches through prev_ and next_.
 */
#include "map/character_cell_index.h"

#include <algorithm>
#include <bit>

#include "map/character_geometry.h"
#include "map/game_event.h"

using character_geometry::Mod;

void Game_CellIndex::Begin(const std::vector<Game_Event>& events, int32_t w2, int32_t h2) {
  // Mod needs a positive modulus, so an empty axis leaves the index unfiled and untrusted.
  if (w2 <= 0 || h2 <= 0) {
    trusted_ = false;
    return;
  }
  if (w2 != w2_ || h2 != h2_) {
    w2_ = w2;
    h2_ = h2;
    stale_ = true;
    heads_.clear();  // every event is filed afresh
  }
  FileAll(events);
  trusted_ = true;
}

void Game_CellIndex::Refile(const std::vector<Game_Event>& events, size_t i) {
  if (stale_ || i >= col_.size() || i >= events.size()) {
    FileAll(events);
    return;
  }
  const int32_t col = Mod(events[i].x, w2_);
  const int32_t row = Mod(events[i].y, h2_);
  // An event still in its filed cell keeps its chain place.
  if (col == col_[i] && row == row_[i]) return;
  Unlink(i);
  Link(i, col, row);
}

void Game_CellIndex::FileAll(const std::vector<Game_Event>& events) {
  stale_ = false;
  const size_t n = events.size();
  if (heads_.empty() || col_.size() != n) {
    // A new map or a new event count: the buckets are sized for it (at least twice as many
    // as events, so chains stay short) and filled from nothing.
    const size_t buckets = std::bit_ceil(std::max<size_t>(2 * n, 16));
    // The bucket is the top log2(buckets) bits of the 64-bit product. For example, 10 events give
    // max(20, 16) = 20, then bit_ceil 32, countr_zero 5 and shift 59, so buckets run 0..31.
    shift_ = 64u - static_cast<uint32_t>(std::countr_zero(buckets));
    heads_.assign(buckets, -1);
    next_.assign(n, -1);
    prev_.assign(n, -1);
    col_.assign(n, 0);
    row_.assign(n, 0);
    for (size_t i = 0; i < n; ++i) Link(i, Mod(events[i].x, w2_), Mod(events[i].y, h2_));
    return;
  }
  for (size_t i = 0; i < n; ++i) {
    const int32_t col = Mod(events[i].x, w2_);
    const int32_t row = Mod(events[i].y, h2_);
    if (col == col_[i] && row == row_[i]) continue;
    Unlink(i);
    Link(i, col, row);
  }
}

void Game_CellIndex::Link(size_t i, int32_t col, int32_t row) {
  col_[i] = col;
  row_[i] = row;
  int32_t& head = heads_[Bucket(col, row)];
  prev_[i] = -1;
  next_[i] = head;
  if (head >= 0) prev_[static_cast<size_t>(head)] = static_cast<int32_t>(i);
  head = static_cast<int32_t>(i);
}

void Game_CellIndex::Unlink(size_t i) {
  const int32_t p = prev_[i];
  const int32_t n = next_[i];
  if (p >= 0) {
    next_[static_cast<size_t>(p)] = n;
  } else {
    // Uses the old col_ and row_, which is why Unlink must run before Link overwrites them.
    heads_[Bucket(col_[i], row_[i])] = n;
  }
  if (n >= 0) prev_[static_cast<size_t>(n)] = p;
}
