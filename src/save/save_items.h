// Short forms for the save-part writers and readers: each field is written or read in its
// own width (uint8, int16, int32, float), several in one call in order. Reads stop at the
// first item that passes the cursor's limit (see Game_SaveCursor).
#pragma once

#include <array>
#include <cstdint>

#include "save/save_cursor.h"

namespace save_items {

inline void Put(Game_SaveCursor& c, uint8_t v) {
  c.WriteByte(v);
}
inline void Put(Game_SaveCursor& c, int16_t v) {
  c.WriteInt16(v);
}
inline void Put(Game_SaveCursor& c, int32_t v) {
  c.WriteInt32(v);
}
inline void Put(Game_SaveCursor& c, float v) {
  c.WriteFloat(v);
}
template <size_t N>
void Put(Game_SaveCursor& c, const std::array<int32_t, N>& values) {
  for (int32_t v : values) c.WriteInt32(v);
}

inline bool Get(Game_SaveCursor& c, uint8_t& v) {
  return c.ReadByte(v);
}
inline bool Get(Game_SaveCursor& c, int16_t& v) {
  return c.ReadInt16(v);
}
inline bool Get(Game_SaveCursor& c, int32_t& v) {
  return c.ReadInt32(v);
}
template <size_t N>
bool Get(Game_SaveCursor& c, std::array<int32_t, N>& values) {
  for (int32_t& v : values) {
    if (!c.ReadInt32(v)) return false;
  }
  return true;
}

template <typename... T>
void PutAll(Game_SaveCursor& c, const T&... values) {
  (Put(c, values), ...);
}

template <typename... T>
bool GetAll(Game_SaveCursor& c, T&... values) {
  return (Get(c, values) && ...);
}

}  // namespace save_items
