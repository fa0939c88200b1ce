#include "data/archive_huffman.h"

#include <algorithm>
#include <vector>

namespace {

// Most significant bit first, as the header is written.
class HeaderBits {
 public:
  explicit HeaderBits(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  uint64_t Read(int count) {
    uint64_t value = 0;
    for (int i = 0; i < count; ++i) {
      if (byte_ >= bytes_.size()) {
        failed_ = true;
        return 0;
      }
      value = value << 1 | ((bytes_[byte_] >> (7 - bit_)) & 1);
      if (++bit_ == 8) {
        bit_ = 0;
        ++byte_;
      }
    }
    return value;
  }
  bool Failed() const { return failed_; }
  size_t EndByte() const { return byte_ + (bit_ != 0 ? 1 : 0); }

 private:
  std::span<const uint8_t> bytes_;
  size_t byte_ = 0;
  int bit_ = 0;
  bool failed_ = false;
};

// Code bits, least significant bit first, through a 64-bit window. Peeking past the end
// yields zero bits; consuming past it marks the stream as run out.
class CodeBits {
 public:
  CodeBits(const uint8_t* data, size_t size) : next_(data), end_(data + size) { Refill(); }
  uint32_t Peek9() {
    if (count_ < 9) Refill();
    return static_cast<uint32_t>(window_ & 0x1FF);
  }
  uint32_t Bit() {
    if (count_ == 0) Refill();
    if (count_ == 0) {
      failed_ = true;
      return 0;
    }
    uint32_t bit = window_ & 1;
    window_ >>= 1;
    --count_;
    return bit;
  }
  void Skip(int n) {
    if (n > count_) {
      failed_ = true;
      return;
    }
    window_ >>= n;
    count_ -= n;
  }
  void Refill() {
    while (count_ <= 56 && next_ < end_) {
      window_ |= uint64_t{*next_++} << count_;
      count_ += 8;
    }
  }
  bool Failed() const { return failed_; }

 private:
  const uint8_t* next_;
  const uint8_t* end_;
  uint64_t window_ = 0;
  int count_ = 0;
  bool failed_ = false;
};

struct FastEntry {
  int16_t node;  // leaf (< 256) or the inner node reached after `bits` bits
  uint8_t bits;
};

}  // namespace

std::array<Game_ArchiveHuffmanNode, kArchiveHuffmanNodes> BuildArchiveHuffmanTree(
    const std::array<uint16_t, 256>& weights) {
  std::array<Game_ArchiveHuffmanNode, kArchiveHuffmanNodes> nodes{};
  // Picking the least (weight, index) among parentless nodes is a merge of two queues:
  // the leaves sorted by (weight, index), and the merged nodes in the order they are made,
  // whose weights never decrease and whose indexes grow.
  std::array<int16_t, 256> leaves{};
  for (int i = 0; i < 256; ++i) {
    nodes[i].weight = weights[i];
    leaves[i] = static_cast<int16_t>(i);
  }
  std::sort(leaves.begin(), leaves.end(), [&](int16_t a, int16_t b) {
    return nodes[a].weight != nodes[b].weight ? nodes[a].weight < nodes[b].weight : a < b;
  });
  int leafNext = 0;
  int mergedNext = 256;  // oldest merged node without a parent
  auto takeLeast = [&](int made) -> int16_t {
    bool haveLeaf = leafNext < 256;
    bool haveMerged = mergedNext < made;
    if (haveLeaf && (!haveMerged || nodes[leaves[leafNext]].weight <= nodes[mergedNext].weight)) {
      return leaves[leafNext++];  // on equal weight the leaf has the lower index
    }
    return static_cast<int16_t>(mergedNext++);
  };
  for (int next = 256; next < kArchiveHuffmanNodes; ++next) {
    int16_t a = takeLeast(next);
    int16_t b = takeLeast(next);
    Game_ArchiveHuffmanNode& n = nodes[next];
    n.weight = nodes[a].weight + nodes[b].weight;
    n.child[0] = a;
    n.child[1] = b;
    nodes[a].parent = nodes[b].parent = static_cast<int16_t>(next);
    nodes[a].bit = 0;
    nodes[b].bit = 1;
  }
  return nodes;
}

bool ReadArchiveHuffmanHeader(std::span<const uint8_t> stream, Game_ArchiveHuffmanHeader& out) {
  HeaderBits bits(stream);
  int n = static_cast<int>(bits.Read(6));
  out.decodedSize = bits.Read(n + 1);
  int m = static_cast<int>(bits.Read(6));
  bits.Read(m + 1);
  int k = static_cast<int>(bits.Read(3));
  bits.Read(1);
  out.weights[0] = static_cast<uint16_t>(bits.Read((k + 1) * 2));
  for (int i = 1; i < 256; ++i) {
    k = static_cast<int>(bits.Read(3));
    uint64_t negative = bits.Read(1);
    auto delta = static_cast<uint16_t>(bits.Read((k + 1) * 2));
    out.weights[i] =
        static_cast<uint16_t>(negative ? out.weights[i - 1] - delta : out.weights[i - 1] + delta);
  }
  out.codeStart = bits.EndByte();
  return !bits.Failed();
}

int64_t ArchiveHuffmanDecodedSize(std::span<const uint8_t> stream) {
  Game_ArchiveHuffmanHeader header;
  if (!ReadArchiveHuffmanHeader(stream, header)) return -1;
  uint64_t codeBytes = stream.size() - header.codeStart;
  if (header.decodedSize > codeBytes * 8) return -1;
  return static_cast<int64_t>(header.decodedSize);
}

int64_t DecodeArchiveHuffman(std::span<const uint8_t> stream, std::span<uint8_t> out) {
  Game_ArchiveHuffmanHeader header;
  if (!ReadArchiveHuffmanHeader(stream, header)) return -1;
  uint64_t codeBytes = stream.size() - header.codeStart;
  if (header.decodedSize > codeBytes * 8 || header.decodedSize != out.size()) return -1;
  if (out.empty()) return 0;
  const auto nodes = BuildArchiveHuffmanTree(header.weights);

  // The 9-bit table: for each value of the next nine code bits (first bit lowest), the
  // leaf reached within them, or the inner node reached after all nine.
  std::vector<FastEntry> table(512);
  for (uint32_t v = 0; v < 512; ++v) {
    int node = kArchiveHuffmanRoot;
    int used = 0;
    while (node >= 256 && used < 9) node = nodes[node].child[(v >> used++) & 1];
    table[v] = FastEntry{static_cast<int16_t>(node), static_cast<uint8_t>(used)};
  }

  CodeBits bits(stream.data() + header.codeStart, static_cast<size_t>(codeBytes));
  uint8_t* dst = out.data();
  size_t produced = 0;
  const size_t total = out.size();
  while (produced < total) {
    const FastEntry& e = table[bits.Peek9()];
    bits.Skip(e.bits);
    int node = e.node;
    while (node >= 256) node = nodes[node].child[bits.Bit()];
    if (bits.Failed()) return -1;
    dst[produced++] = static_cast<uint8_t>(node);
  }
  return static_cast<int64_t>(header.decodedSize);
}
