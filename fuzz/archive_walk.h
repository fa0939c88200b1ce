// Shared by the archive fuzz targets: every folder of an open archive listed, every file
// looked up by its path and decoded, within bounds that keep one input quick.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/archive_data.h"
#include "data/archive_find.h"

inline void FuzzWalkArchive(DataArchive& archive, uint64_t directory, const std::string& path,
                            int depth) {
  Game_ArchiveDirectory dir;
  if (depth > 64 || !archive.Directory(directory, dir)) return;
  for (uint64_t i = 0; i < dir.entryCount && i < 4096; ++i) {
    Game_ArchiveFileEntry entry;
    Game_ArchiveNameRecord name;
    if (!archive.Entry(dir.firstEntryAddress + i * kArchiveFileEntrySize, entry) ||
        !archive.Name(entry.nameAddress, name)) {
      continue;
    }
    std::string child = path + std::string(name.storedName);
    ArchiveTextToUtf8(archive.CodePage(), name.storedName);
    MatchArchiveWildcard(archive.CodePage(), archive.SearchName(name), "*.?X*");
    if (entry.IsDirectory()) {
      FuzzWalkArchive(archive, entry.dataAddress, child + "/", depth + 1);
      continue;
    }
    Game_ArchiveEntryRef ref;
    if (!archive.FindFileEntry(child, ref)) continue;
    std::vector<uint8_t> data;
    if (ref.entry.lzSize != kArchiveNone || ref.entry.huffmanSize != kArchiveNone) {
      archive.DecodeFile(ref, data);
    } else if (ref.entry.dataSize < (1 << 24)) {
      data.resize(static_cast<size_t>(ref.entry.dataSize));
      archive.ReadPlainBytes(ref, archive.FileKey(ref), nullptr, 0, data);
    }
  }
}

// A key text taken from the input's tail: its last byte gives the length (0..63), the bytes
// before it the text; "" (the default key text) when the input is too short. The bytes stay
// part of the archive too, so mutations of the tail try other keys on the same archive.
inline std::string FuzzKeyFromTail(const uint8_t* data, size_t size) {
  if (size == 0) return {};
  const size_t length = data[size - 1] % 64;
  if (length + 1 > size) return {};
  return std::string(reinterpret_cast<const char*>(data + size - 1 - length), length);
}
