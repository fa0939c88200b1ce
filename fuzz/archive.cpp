// The archive reader on arbitrary bytes: the two decoders on their own, then the bytes as a
// whole archive (opened in memory) under two keys, every file decoded and every folder
// listed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archive_walk.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  DecodeAlone(bytes);
  // The key our writer gave the seeds, then a key taken from the input's own tail.
  for (const std::string& key : {std::string("FixtureKey01"), FuzzKeyFromTail(data, size)}) {
    DataArchive archive;
    if (archive.OpenFromImage(std::vector<uint8_t>(data, data + size), key)) {
      FuzzWalkArchive(archive, 0, "", 0);
    }
  }
  return 0;
}
