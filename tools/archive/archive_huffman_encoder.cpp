/*
 * Builds a Huffman stream from byte counts turned into 16-bit weights; BuildArchiveHuffmanTree
 * makes the tree, and each byte's code is read by walking from its leaf up to the root. A header
 * written most significant bit first (two sizes, then the 256 weights as a first value and deltas)
 * comes before the codes, which are packed least significant bit first.
 */
#include <algorithm>
#include <array>
#include <bit>

#include "archive/archive_encoders.h"
#include "data/archive_huffman.h"

namespace {

// Most significant bit first, for the header.
class HeaderWriter {
 public:
  explicit HeaderWriter(std::vector<uint8_t>& out) : out_(out) {}
  // bit_ is the next free position in the last byte of out_, and at 0 a fresh zero byte is
  // appended, so Put(5, 3) on an empty writer yields 0xA0.
  void Put(uint64_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
      if (bit_ == 0) out_.push_back(0);
      if ((value >> i) & 1) out_.back() |= static_cast<uint8_t>(0x80 >> bit_);
      bit_ = (bit_ + 1) & 7;
    }
  }
  // A size as n (6 bits) and n + 1 bits of value.
  void PutSize(uint64_t value) {
    // 300 has bit width 9, so n is 8 and 9 value bits follow; 0 gives n 0 and one zero bit.
    int n = value == 0 ? 0 : std::bit_width(value) - 1;
    Put(static_cast<uint64_t>(n), 6);
    Put(value, n + 1);
  }

 private:
  std::vector<uint8_t>& out_;
  int bit_ = 0;
};

// 5 (width 3) gives 1, so four bits; 0xFFFF gives 7, so weights and deltas, which are at most
// 0xFFFF, keep k within the 3-bit field.
int DigitPairs(uint32_t v) {  // k such that 2 (k + 1) bits hold v
  int width = std::bit_width(v);
  return width <= 2 ? 0 : (width + 1) / 2 - 1;
}

}  // namespace

std::vector<uint8_t> EncodeArchiveHuffman(std::span<const uint8_t> data) {
  std::array<uint64_t, 256> counts{};
  for (uint8_t b : data) ++counts[b];
  uint64_t most = *std::max_element(counts.begin(), counts.end());
  std::array<uint16_t, 256> weights{};
  for (int i = 0; i < 256; ++i) {
    if (counts[i] == 0) continue;
    // Counts stay as they are when none exceeds 0xFFFF; otherwise they are scaled to that maximum,
    // and the clamp keeps a rare byte at 1 rather than the 0 of an absent byte.
    uint64_t w = most <= 0xFFFF ? counts[i] : counts[i] * 0xFFFF / most;
    weights[i] = static_cast<uint16_t>(std::max<uint64_t>(w, 1));
  }
  const auto nodes = BuildArchiveHuffmanTree(weights);

  // Codes root first: walk up from each leaf and reverse.
  std::array<std::vector<uint8_t>, 256> codes;
  for (int leaf = 0; leaf < 256; ++leaf) {
    for (int n = leaf; nodes[n].parent >= 0; n = nodes[n].parent)
      codes[leaf].push_back(nodes[n].bit);
    std::reverse(codes[leaf].begin(), codes[leaf].end());
  }
  uint64_t codeBits = 0;
  for (int i = 0; i < 256; ++i) codeBits += counts[i] * codes[i].size();

  std::vector<uint8_t> out;
  HeaderWriter header(out);
  header.PutSize(data.size());
  header.PutSize((codeBits + 7) / 8);  // read past by the decoder
  int k = DigitPairs(weights[0]);
  header.Put(static_cast<uint64_t>(k), 3);
  header.Put(0, 1);
  header.Put(weights[0], (k + 1) * 2);
  for (int i = 1; i < 256; ++i) {
    int delta = int{weights[i]} - int{weights[i - 1]};
    auto magnitude = static_cast<uint32_t>(delta < 0 ? -delta : delta);
    k = DigitPairs(magnitude);
    header.Put(static_cast<uint64_t>(k), 3);
    header.Put(delta < 0 ? 1 : 0, 1);
    header.Put(magnitude, (k + 1) * 2);
  }

  size_t start = out.size();
  out.resize(start + static_cast<size_t>((codeBits + 7) / 8), 0);
  uint64_t bit = 0;
  for (uint8_t b : data) {
    for (uint8_t c : codes[b]) {
      if (c) out[start + bit / 8] |= static_cast<uint8_t>(1u << (bit % 8));
      ++bit;
    }
  }
  return out;
}
