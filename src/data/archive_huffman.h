// The archive Huffman coder's stream: a header read most significant bit first (decoded
// size S, a second size the decoder skips, the 256 symbol weights as deltas), padded to a
// byte, then the code bits read least significant bit first. Encoder and decoder build the
// same 511-node tree from the weights. Decoding never reads past the stream: a stream that
// runs out is refused.
#pragma once

#include <array>
#include <cstdint>
#include <span>

struct Game_ArchiveHuffmanNode {
  uint64_t weight = 0;
  int16_t parent = -1;
  int16_t child[2] = {-1, -1};
  uint8_t bit = 0;  // which child of its parent this node is
};

inline constexpr int kArchiveHuffmanNodes = 511;
inline constexpr int kArchiveHuffmanRoot = 510;

// Builds the tree: leaves 0-255 carry the weights; 255 times the two parentless nodes of
// least weight (ties to the lower index) are merged into the next node, the first of the
// two as child 0.
std::array<Game_ArchiveHuffmanNode, kArchiveHuffmanNodes> BuildArchiveHuffmanTree(
    const std::array<uint16_t, 256>& weights);

struct Game_ArchiveHuffmanHeader {
  uint64_t decodedSize = 0;
  std::array<uint16_t, 256> weights{};
  size_t codeStart = 0;  // first byte of the code bits
};

// Reads the header; false when the stream ends inside it.
bool ReadArchiveHuffmanHeader(std::span<const uint8_t> stream, Game_ArchiveHuffmanHeader& out);

// The decoded size S, or -1 when the header is damaged or S is more than the code bits can
// hold (at least one bit per byte).
int64_t ArchiveHuffmanDecodedSize(std::span<const uint8_t> stream);

// Decodes into `out`, which must hold exactly S bytes. Returns S, or -1 when the stream is
// damaged or runs out of code bits.
int64_t DecodeArchiveHuffman(std::span<const uint8_t> stream, std::span<uint8_t> out);
