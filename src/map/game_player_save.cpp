// The party part of a save: the player's character record, the five followers, two party
// flags and the player's step trails. Always written in the newest layout.
#include <algorithm>

#include "map/game_player.h"
#include "save/save_cursor.h"
#include "save/save_items.h"

using save_items::GetAll;
using save_items::PutAll;

namespace {

// The fewest bytes a character record can take (its ID and cell), for bounding counts.
constexpr size_t kMinPlayerRecordBytes = 12;
// Pixel trails are saved from this format on.
constexpr int kPixelTrailFormat = 138;

bool ReadIntList(Game_SaveCursor& c, std::vector<int32_t>& values) {
  int32_t n = 0;
  if (!c.ReadInt32(n) || !c.CheckCount(n, 4)) return false;
  std::vector<int32_t> read(static_cast<size_t>(n));
  for (int32_t& v : read) {
    if (!c.ReadInt32(v)) return false;
  }
  values = std::move(read);
  return true;
}

}  // namespace

bool Game_Player::WritePartySaveData(Game_SaveCursor& c) const {
  Game_Character::WriteSaveData(c);
  c.WriteInt32(kFollowerCount);
  const Game_Character spare;
  for (int k = 0; k < kFollowerCount; ++k) {
    const size_t i = static_cast<size_t>(k);
    (i < followers.size() ? followers[i] : spare).WriteSaveData(c);
  }
  PutAll(c, partyMovesTogether, stepTaken);
  c.WriteInt32(static_cast<int32_t>(stepTrail.size()));
  for (int32_t step : stepTrail) c.WriteInt32(step);
  const size_t pixels = std::min(pixelTrailX.size(), pixelTrailY.size());
  c.WriteInt32(static_cast<int32_t>(pixels));
  for (size_t i = 0; i < pixels; ++i) PutAll(c, pixelTrailX[i], pixelTrailY[i]);
  return true;
}

bool Game_Player::ReadPartySaveData(Game_SaveCursor& c) {
  if (!Game_Character::ReadSaveData(c)) return false;
  int32_t count = 0;
  if (!c.ReadInt32(count) || !c.CheckCount(count, kMinPlayerRecordBytes)) return false;
  // The scene and the party walk assume five followers: records beyond them are read and
  // dropped, missing ones keep their state.
  followers.resize(kFollowerCount);
  for (int32_t k = 0; k < count; ++k) {
    Game_Character dropped;
    Game_Character& target = k < kFollowerCount ? followers[static_cast<size_t>(k)] : dropped;
    if (!target.ReadSaveData(c)) return false;
  }
  if (!GetAll(c, partyMovesTogether, stepTaken)) return false;
  if (!ReadIntList(c, stepTrail)) return false;
  if (c.formatVersion < kPixelTrailFormat) return true;
  int32_t p = 0;
  if (!c.ReadInt32(p) || !c.CheckCount(p, 8)) return false;
  std::vector<int32_t> xs(static_cast<size_t>(p));
  std::vector<int32_t> ys(static_cast<size_t>(p));
  for (size_t i = 0; i < xs.size(); ++i) {
    if (!GetAll(c, xs[i], ys[i])) return false;
  }
  pixelTrailX = std::move(xs);
  pixelTrailY = std::move(ys);
  return true;
}
