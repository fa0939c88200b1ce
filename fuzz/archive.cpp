// The archive reader on arbitrary bytes: the two decoders on their own, then the bytes as a
// whole archive (opened in memory), every file decoded and every folder listed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/archive_data.h"
#include "data/archive_find.h"
#include "data/archive_huffman.h"
#include "data/archive_lz.h"

namespace {

void DecodeAlone(std::span<const uint8_t> bytes) {
  int64_t lz = ArchiveLzDecodedSize(bytes);
  if (lz >= 0 && lz < (1 << 24)) {
    std::vector<uint8_t> out(static_cast<size_t>(lz));
    DecodeArchiveLz(bytes, out);
  }
  int64_t huff = ArchiveHuffmanDecodedSize(bytes);
  if (huff >= 0 && huff < (1 << 24)) {
    std::vector<uint8_t> out(static_cast<size_t>(huff));
    DecodeArchiveHuffman(bytes, out);
  }
}

void Walk(DataArchive& archive, uint64_t directory, const std::string& path, int depth) {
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
      Walk(archive, entry.dataAddress, child + "/", depth + 1);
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  DecodeAlone(bytes);
  DataArchive archive;
  if (archive.OpenFromImage(std::vector<uint8_t>(data, data + size), "FixtureKey01")) {
    Walk(archive, 0, "", 0);
  }
  return 0;
}
