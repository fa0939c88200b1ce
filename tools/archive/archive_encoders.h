// Encoders for the archive's two coders, the counterparts of data/archive_lz.h and
// data/archive_huffman.h. They exist so that tests, benchmarks and the demo can build
// archives; the player itself only decodes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// LZ stream of `data`. With `matches` false every byte is a literal (escapes included);
// otherwise a greedy matcher with a 4-byte hash finds repeats up to 8195 bytes long and
// up to 2^24 bytes back. The escape is the least frequent byte value.
std::vector<uint8_t> EncodeArchiveLz(std::span<const uint8_t> data, bool matches = true);

// Huffman stream of `data`: weights from the byte counts (scaled to 16 bits, a byte that
// occurs keeps a weight of at least 1), the tree the decoder builds, codes packed from the
// least significant bit.
std::vector<uint8_t> EncodeArchiveHuffman(std::span<const uint8_t> data);
