// The archive's CRC, keys and its two coders, against published values, the format's own
// hand-made vectors and round trips through our encoders.
#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "archive/archive_encoders.h"
#include "data/archive_crc.h"
#include "data/archive_huffman.h"
#include "data/archive_keys.h"
#include "data/archive_lz.h"

namespace {

// Copies the characters of the text byte for byte, so tests can hand string literals to functions
// that take byte vectors.
std::vector<uint8_t> Bytes(std::string_view s) {
  return {s.begin(), s.end()};
}

// The same seed always gives the same bytes. Each byte falls in 0 to alphabet - 1, so an alphabet
// of 4 gives only the values 0 to 3 (the "narrow alphabet" input).
std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed, int alphabet = 256) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> out(n);
  for (auto& b : out) b = static_cast<uint8_t>(rng() % alphabet);
  return out;
}

// Text made of short repeating words, including multi-byte UTF-8 and backslash sequences, so LZ
// matches have plenty to find.
std::vector<uint8_t> TextBytes(size_t n) {
  const std::string words[] = {"the ",   "quick ", "brown ",
                               "fox ",   "jumps ", "over ",
                               "lazy ",  "dog.\n", "村人A「こんにちは」\n",
                               "\\C[2]", "\\v[10]"};
  // The fixed seed makes every call with the same n return identical bytes, so the
  // compression-ratio check below is repeatable.
  std::mt19937 rng(7);
  std::string text;
  while (text.size() < n) text += words[rng() % std::size(words)];
  // Cuts the last word to make exactly n bytes, possibly in the middle of a multi-byte character;
  // the coders see only bytes, so this does no harm.
  text.resize(n);
  return Bytes(text);
}

// A 32-bit ARGB gradient with a few flat areas, like game graphics.
std::vector<uint8_t> ImageBytes(int w, int h) {
  // Holds four bytes per pixel, so 256 by 128 gives 131072 bytes. The fourth byte of every pixel
  // is 0xFF.
  std::vector<uint8_t> out;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // 16 by 16 blocks where (x/16 + y/16) % 3 == 0 are flat. For example, the block at x 0-15, y
      // 0-15 holds the constant 0x40, 0x80, 0xC0.
      bool flat = (x / 16 + y / 16) % 3 == 0;
      out.push_back(flat ? 0x40 : static_cast<uint8_t>(x * 3));
      out.push_back(flat ? 0x80 : static_cast<uint8_t>(y * 5));
      out.push_back(flat ? 0xC0 : static_cast<uint8_t>(x ^ y));
      out.push_back(0xFF);
    }
  }
  return out;
}

// Asks for the decoded size first, then requires the decoder to fill exactly that many bytes. Any
// refusal collapses to the one-byte {0xEE} marker that the failure tests compare against.
std::vector<uint8_t> LzDecode(const std::vector<uint8_t>& stream) {
  int64_t size = ArchiveLzDecodedSize(stream);
  if (size < 0) return {0xEE};
  std::vector<uint8_t> out(static_cast<size_t>(size));
  if (DecodeArchiveLz(stream, out) != size) return {0xEE};
  return out;
}

// Works the same way as LzDecode, with the same {0xEE} marker for a refused stream.
std::vector<uint8_t> HuffmanDecode(const std::vector<uint8_t>& stream) {
  int64_t size = ArchiveHuffmanDecodedSize(stream);
  if (size < 0) return {0xEE};
  std::vector<uint8_t> out(static_cast<size_t>(size));
  if (DecodeArchiveHuffman(stream, out) != size) return {0xEE};
  return out;
}

// An LZ stream from a hand-written body.
std::vector<uint8_t> LzStream(uint32_t decoded, uint8_t escape, std::vector<uint8_t> body) {
  // Lays out a 9-byte header: the decoded size as 4 little-endian bytes, the whole stream's size
  // as 4 little-endian bytes counting the header, and the escape byte at offset 8. For example, a
  // 3-byte body gives a stored size of 12.
  std::vector<uint8_t> s(9);
  uint32_t size = static_cast<uint32_t>(body.size() + 9);
  for (int i = 0; i < 4; ++i) {
    s[i] = static_cast<uint8_t>(decoded >> (8 * i));
    s[4 + i] = static_cast<uint8_t>(size >> (8 * i));
  }
  s[8] = escape;
  s.insert(s.end(), body.begin(), body.end());
  return s;
}

// A Huffman header written bit by bit, most significant first, with all 256 weights equal.
std::vector<uint8_t> EqualWeightsStream(uint64_t decoded, std::vector<uint8_t> code) {
  // Collects one int per bit and packs them into bytes only at the end, which keeps the field
  // widths easy to read.
  std::vector<int> bits;
  auto put = [&](uint64_t v, int n) {
    for (int i = n - 1; i >= 0; --i) bits.push_back(static_cast<int>((v >> i) & 1));
  };
  // __builtin_clzll is undefined for 0, so 0 is guarded. n is the index of the highest set bit;
  // for decoded 3, n is 1, so 6 bits hold 1 and the next 2 bits hold 11.
  int n = decoded == 0 ? 0 : 63 - __builtin_clzll(decoded);
  put(n, 6), put(decoded, n + 1);
  put(0, 6), put(0, 1);             // second size 0
  // Each weight is 3 zero bits, a sign bit and a 2-bit magnitude, taken as a change from the
  // previous weight. The first weight is +1 and every later change is 0, so all 256 weights are 1.
  put(0, 3), put(0, 1), put(1, 2);  // W[0] = 1
  for (int i = 1; i < 256; ++i) put(0, 3), put(0, 1), put(0, 2);
  // Packs the bits most significant first. Unused bits of the last byte stay zero, so the code
  // bytes start on a byte boundary.
  std::vector<uint8_t> out((bits.size() + 7) / 8);
  for (size_t i = 0; i < bits.size(); ++i) {
    if (bits[i]) out[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
  }
  out.insert(out.end(), code.begin(), code.end());
  return out;
}

TEST(ArchiveCrc, MatchesCheckValueAndZlib) {
  // 0xCBF43926 is the well-known CRC-32 check value for "123456789", and an empty input must give
  // 0.
  EXPECT_EQ(ComputeCrc32(Bytes("123456789")), 0xCBF43926u);
  EXPECT_EQ(ComputeCrc32({}), 0u);
  // Each size also serves as its own seed, so every length gets different bytes. Each result is
  // compared with zlib's crc32 started from 0.
  for (size_t n : {1u, 7u, 255u, 4096u}) {
    std::vector<uint8_t> data = RandomBytes(n, static_cast<uint32_t>(n));
    EXPECT_EQ(ComputeCrc32(data), crc32(0, data.data(), static_cast<uInt>(data.size()))) << n;
  }
}

// Builds the expected key independently with zlib. Bytes at even indexes go to one CRC and bytes
// at odd indexes to another. The key is the first CRC's four bytes, low byte first, followed by
// the second CRC's three low bytes, seven bytes in all. For "abcd" the two parts are "ac" and
// "bd".
Game_ArchiveKey ReferenceKey(std::string text) {
  std::vector<uint8_t> even, odd;
  for (size_t i = 0; i < text.size(); ++i) (i % 2 ? odd : even).push_back(text[i]);
  uLong c1 = crc32(0, even.data(), static_cast<uInt>(even.size()));
  uLong c2 = crc32(0, odd.data(), static_cast<uInt>(odd.size()));
  return {uint8_t(c1), uint8_t(c1 >> 8), uint8_t(c1 >> 16), uint8_t(c1 >> 24),
          uint8_t(c2), uint8_t(c2 >> 8), uint8_t(c2 >> 16)};
}

TEST(ArchiveKeys, KeyStepFollowsTheCrcsOfEvenAndOddBytes) {
  // Text shorter than four bytes is padded with this default, so the default must be exactly 8
  // bytes for the padded cases below.
  const std::string def = CurrentArchiveKeyMaterial().DefaultKeyText();
  ASSERT_EQ(def.size(), 8u);
  EXPECT_EQ(MakeArchiveKey("FixtureKey01"), ReferenceKey("FixtureKey01"));
  EXPECT_EQ(MakeArchiveKey("abcd"), ReferenceKey("abcd"));  // four bytes: unchanged
  EXPECT_EQ(MakeArchiveKey("abc"), ReferenceKey("abc" + def));
  EXPECT_EQ(MakeArchiveKey("a"), ReferenceKey("a" + def));
  EXPECT_EQ(MakeArchiveKey(""), ReferenceKey(def));
  // An empty key text and the default text itself must give the same key.
  EXPECT_EQ(MakeArchiveKey(""), MakeArchiveKey(def));
}

TEST(ArchiveKeys, XorStartsAtTheGivenKeyPosition) {
  Game_ArchiveKey key{1, 2, 4, 8, 16, 32, 64};
  std::vector<uint8_t> data(9, 0);
  // The key index wraps after byte 6 to byte 0, so the nine bytes use key bytes 3, 4, 5, 6, 0, 1,
  // 2, 3, 4.
  XorArchiveData(data, key, 10);  // a file of data size 10 starts at key byte 3
  EXPECT_EQ(data, (std::vector<uint8_t>{8, 16, 32, 64, 1, 2, 4, 8, 16}));
  // XOR with the same key and size is its own inverse, so a second pass restores the zeros.
  XorArchiveData(data, key, 10);
  EXPECT_EQ(data, std::vector<uint8_t>(9, 0));
}

TEST(ArchiveKeys, FileKeyTextJoinsNamesInnermostFirstWithinTheLimit) {
  std::vector<std::string> dirs{"BGM", "SOUND"};
  // The parts are joined with no separators: key text, file name, then folders in the order given.
  EXPECT_EQ(BuildArchiveFileKeySource("KEY", "TITLE.OGG", dirs), "KEYTITLE.OGGBGMSOUND");
  EXPECT_EQ(BuildArchiveFileKeySource("KEY", "A.TXT", {}), "KEYA.TXT");
  // 300 folders of 10 bytes make about 3000 bytes, more than the limit, so the result must be cut
  // to exactly kArchiveFileKeyTextMax.
  std::vector<std::string> deep(300, std::string(10, 'D'));
  EXPECT_EQ(BuildArchiveFileKeySource("KEY", "A", deep).size(), kArchiveFileKeyTextMax);
  // The fourth argument makes the cut length a multiple of 4.
  EXPECT_EQ(BuildArchiveFileKeySource("KEY", "A", deep, 4).size() % 4, 0u);
}

TEST(ArchiveKeys, OurKeyFileNamesExtensionAndMaterial) {
  std::string ext, material;
  const ArchiveKeyMaterial& ours = CurrentArchiveKeyMaterial();
  EXPECT_TRUE(ours.ParseKeyFile(FormatArchiveKeyFile(".pak", "Secret"), ext, material));
  EXPECT_EQ(ext, ".pak");
  EXPECT_EQ(material, "Secret");
  // A key file written for another extension is refused.
  EXPECT_FALSE(ours.ParseKeyFile(FormatArchiveKeyFile(".zip", "Secret"), ext, material));
  EXPECT_EQ(ours.VariantKeyString(11, "Secret"), "Secret");
  // Only some variant numbers pass the material through; variant 9 gives an empty key string.
  EXPECT_EQ(ours.VariantKeyString(9, "Secret"), "");
}

TEST(ArchiveLz, HandVectors) {
  // 0x10 is the escape byte for every hand-made stream in this test.
  const uint8_t K = 0x10;
  // An empty body decodes to nothing.
  EXPECT_EQ(LzDecode(LzStream(0, K, {})), std::vector<uint8_t>{});
  // K,K is one literal K.
  EXPECT_EQ(LzDecode(LzStream(2, K, {K, K, 'a'})), (std::vector<uint8_t>{K, 'a'}));
  // K, K+1 is a match with c' = K: length (K >> 3) + 4 = 6, K & 3 = 0: one distance byte.
  EXPECT_EQ(LzDecode(LzStream(7, K, {'x', K, K + 1, 0})), std::vector<uint8_t>(7, 'x'));
  // Distance 1, length 10: c' = (10 - 4) << 3 = 48 (greater than K: written as 49).
  EXPECT_EQ(LzDecode(LzStream(11, K, {'z', K, 49, 0})), std::vector<uint8_t>(11, 'z'));
  // An extension byte: c' = 4 (bit 2), e = 2: length ((0) | 2 << 5) + 4 = 68, distance 2.
  std::vector<uint8_t> expect(70);
  for (size_t i = 0; i < expect.size(); ++i) expect[i] = i % 2 ? 'b' : 'a';
  // Two literals come first. The distance byte 1 means distance 2, because the earlier vectors
  // show a byte of 0 copying at distance 1. Copying 68 bytes at distance 2 repeats "ab", and 2 +
  // 68 = 70.
  EXPECT_EQ(LzDecode(LzStream(70, K, {'a', 'b', K, 4, 2, 1})), expect);
}

TEST(ArchiveLz, DamagedStreamsAreRefused) {
  const uint8_t K = 0x10;
  // Each case carries a description, so the failure message names the stream that was wrongly
  // accepted.
  struct Case {
    const char* what;
    std::vector<uint8_t> stream;
  } cases[] = {
      {"distance beyond the output", LzStream(5, K, {'a', K, 8, 1})},
      {"four distance bytes", LzStream(5, K, {'a', K, 3, 0, 0, 0, 0})},
      {"match beyond the decoded size", LzStream(3, K, {'a', K, 8, 0})},
      {"escape at the end", LzStream(2, K, {'a', K})},
      {"distance bytes missing", LzStream(6, K, {'a', K, 2, 0})},
      {"body ends early", LzStream(9, K, {'a', 'b'})},
      {"stream size beyond the bytes", {5, 0, 0, 0, 200, 0, 0, 0, K, 'a'}},
      {"header cut", {1, 0, 0}},
      {"decoded size the body cannot make", LzStream(100000, K, {'a', K, 255, 255, 0})},
  };
  // Every damaged stream must give the {0xEE} marker, with no partial output.
  for (const Case& c : cases) EXPECT_EQ(LzDecode(c.stream), std::vector<uint8_t>{0xEE}) << c.what;
}

TEST(ArchiveHuffman, EqualWeightsGiveEightBitCodesFromTheRoot) {
  // Byte value 1 is seven 0 bits and a 1 from the root; code bits are read from the
  // least significant bit, so the byte 0x80 decodes to 1 and 0x00 to 0.
  EXPECT_EQ(HuffmanDecode(EqualWeightsStream(1, {0x80})), std::vector<uint8_t>{1});
  // Two code bytes decode to 0 then 1, each value taking exactly 8 bits.
  EXPECT_EQ(HuffmanDecode(EqualWeightsStream(2, {0x00, 0x80})), (std::vector<uint8_t>{0, 1}));
  // A decoded size of 0 with no code bytes must decode to an empty result.
  EXPECT_EQ(HuffmanDecode(EqualWeightsStream(0, {})), std::vector<uint8_t>{});
  // Code bits that run out are refused.
  EXPECT_EQ(HuffmanDecode(EqualWeightsStream(3, {0x00, 0x80})), std::vector<uint8_t>{0xEE});
  std::vector<uint8_t> twoBytes = EqualWeightsStream(2, {0x00, 0x80});
  std::vector<uint8_t> out(1);
  EXPECT_EQ(DecodeArchiveHuffman(twoBytes, out), -1);  // S must be the buffer's size
  EXPECT_EQ(ArchiveHuffmanDecodedSize(twoBytes), 2);   // a size query decodes nothing
}

TEST(ArchiveHuffman, NegativeDeltasWrapAtSixteenBits) {
  std::vector<int> bits;
  auto put = [&](uint64_t v, int n) {
    for (int i = n - 1; i >= 0; --i) bits.push_back(static_cast<int>((v >> i) & 1));
  };
  // Both size fields are written as 6 zero bits and a single 0 bit, so both sizes are 0.
  put(0, 6), put(0, 1), put(0, 6), put(0, 1);
  put(0, 3), put(0, 1), put(0, 2);  // W[0] = 0
  put(0, 3), put(1, 1), put(1, 2);  // W[1] = 0 - 1 = 0xFFFF
  // Every later change is 0, so W[2] through W[255] stay at the wrapped 0xFFFF.
  for (int i = 2; i < 256; ++i) put(0, 3), put(0, 1), put(0, 2);
  std::vector<uint8_t> stream((bits.size() + 7) / 8);
  for (size_t i = 0; i < bits.size(); ++i) {
    if (bits[i]) stream[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
  }
  Game_ArchiveHuffmanHeader header;
  ASSERT_TRUE(ReadArchiveHuffmanHeader(stream, header));
  EXPECT_EQ(header.weights[1], 0xFFFF);
  EXPECT_EQ(header.weights[255], 0xFFFF);
  // The header is 14 + 256 * 6 = 1550 bits, padded to 194 bytes. With no code bytes, codeStart
  // must land exactly at the end of the stream.
  EXPECT_EQ(header.codeStart, stream.size());
}

// The tree built literally as described: scan the parentless nodes in index order for the
// least weight, then for the least among the others.
std::vector<std::pair<int, int>> ReferenceMerges(const std::array<uint16_t, 256>& w) {
  // Weights are widened to 64 bits, so node sums never wrap.
  std::vector<uint64_t> weight(w.begin(), w.end());
  std::vector<bool> hasParent(511, false);
  std::vector<std::pair<int, int>> merges;
  // 256 leaves take 255 merges, which create nodes 256 through 510.
  for (int next = 256; next < 511; ++next) {
    int a = -1, b = -1;
    for (int i = 0; i < next; ++i) {
      // The strict < keeps the lowest index among equal weights, which is the tie rule the built
      // tree must follow.
      if (!hasParent[i] && (a < 0 || weight[i] < weight[a])) a = i;
    }
    for (int i = 0; i < next; ++i) {
      if (!hasParent[i] && i != a && (b < 0 || weight[i] < weight[b])) b = i;
    }
    hasParent[a] = hasParent[b] = true;
    weight.push_back(weight[a] + weight[b]);
    merges.emplace_back(a, b);
  }
  return merges;
}

TEST(ArchiveHuffman, TreeMatchesTheLiteralScanWithTiesAndZeros) {
  std::mt19937 rng(11);
  for (int trial = 0; trial < 40; ++trial) {
    std::array<uint16_t, 256> w{};
    // The trials cycle through four spreads. A spread of 1 makes every weight 0, so every choice
    // is a tie; a spread of 65536 covers the full 16-bit range.
    int spread = trial % 4 == 0 ? 1 : trial % 4 == 1 ? 3 : trial % 4 == 2 ? 50 : 65536;
    for (auto& v : w) v = static_cast<uint16_t>(rng() % spread);
    auto nodes = BuildArchiveHuffmanTree(w);
    auto merges = ReferenceMerges(w);
    for (int k = 0; k < 255; ++k) {
      // Internal node 256 + k must hold the k-th merge: the least weight as child 0 and the next
      // least as child 1.
      ASSERT_EQ(nodes[256 + k].child[0], merges[k].first) << trial << " " << k;
      ASSERT_EQ(nodes[256 + k].child[1], merges[k].second) << trial << " " << k;
    }
  }
}

TEST(ArchiveCoders, RoundTripTextRandomAndImageData) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> inputs;
  // The sizes include the empty input, one byte, short inputs of 17 and 18 bytes, and 1 MiB.
  for (size_t n : {0u, 1u, 17u, 18u, 4096u, 1u << 20}) {
    inputs.emplace_back("random " + std::to_string(n), RandomBytes(n, 1 + n));
  }
  inputs.emplace_back("narrow alphabet", RandomBytes(100000, 3, 4));
  inputs.emplace_back("one value", std::vector<uint8_t>(50000, 0x41));
  inputs.emplace_back("text", TextBytes(200000));
  inputs.emplace_back("image", ImageBytes(256, 128));
  for (const auto& [name, data] : inputs) {
    EXPECT_EQ(LzDecode(EncodeArchiveLz(data, true)), data) << "LZ " << name;
    // With false, the encoder writes literals only, so the decoder's literal path is tested on its
    // own.
    EXPECT_EQ(LzDecode(EncodeArchiveLz(data, false)), data) << "LZ literals " << name;
    EXPECT_EQ(HuffmanDecode(EncodeArchiveHuffman(data)), data) << "Huffman " << name;
  }
  // Matches do their work on repetitive data.
  std::vector<uint8_t> text = TextBytes(200000);
  // On 200000 bytes of repetitive text, the LZ output must be under half the input size.
  EXPECT_LT(EncodeArchiveLz(text).size(), text.size() / 2);
}

TEST(ArchiveCoders, EveryTruncationOfAStreamFailsCleanly) {
  std::vector<uint8_t> data = TextBytes(1500);
  std::vector<uint8_t> lz = EncodeArchiveLz(data);
  std::vector<uint8_t> huff = EncodeArchiveHuffman(data);
  // Every strict prefix, including the empty one, must be refused and never decoded as shorter
  // valid data.
  for (size_t n = 0; n < lz.size(); ++n) {
    std::vector<uint8_t> cut(lz.begin(), lz.begin() + n);
    EXPECT_EQ(LzDecode(cut), std::vector<uint8_t>{0xEE}) << n;
  }
  for (size_t n = 0; n < huff.size(); ++n) {
    std::vector<uint8_t> cut(huff.begin(), huff.begin() + n);
    EXPECT_EQ(HuffmanDecode(cut), std::vector<uint8_t>{0xEE}) << n;
  }
}

}  // namespace

TEST(ArchiveKeyText, WipingLeavesNoByteOfTheKeyWhereItWas) {
  const std::string key = "Secret key text of the game, 40 bytes!!";
  std::string text = key;
  WipeArchiveKeyText(text);
  ASSERT_EQ(text.size(), key.size());
  EXPECT_EQ(text.find("Secret"), std::string::npos);
  // Counts the positions where the wiped text still equals the key.
  size_t same = 0;
  for (size_t i = 0; i < key.size(); ++i) same += text[i] == key[i];
  EXPECT_LT(same, 4u);  // a pseudo-random byte matches now and then, never the text
}
