// BMP files built byte by byte: run-length code streams (runs, literal runs with their padding,
// line ends, moves, streams cut short), bit masks without bits, and the compressions the reader
// refuses. Where a stream covers every pixel, ImageMagick's own decoding is the reference.
#include <fstream>

#include "gfx_fixture.h"

namespace gfxtest {
namespace gfx_image_bmp_test {

// The fields MakeBmp writes: header values, optional masks, a grey palette and the raw pixel bytes
// that follow.
struct BmpSpec {
  int32_t width = 0;
  int32_t height = 0;
  uint16_t bpp = 8;
  uint32_t compression = 0;
  uint32_t headerSize = 40;
  // Bit masks: right after a 40-byte header, else inside the header from byte 40 on.
  std::vector<uint32_t> masks;
  int colours = 0;  // palette entries, entry i the grey i * 17
  std::vector<uint8_t> pixels;
};

// Builds a 14-byte file header and a headerSize-byte info header, all zero apart from the fields
// set below. Masks and palette follow, then the pixel bytes.
std::vector<uint8_t> MakeBmp(const BmpSpec& s) {
  std::vector<uint8_t> b(14 + s.headerSize, 0);
  // Stores the low `bytes` bytes of v at offset `at`, least significant first.
  auto put = [&b](size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  auto append = [&b](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  b[0] = 'B';
  b[1] = 'M';
  put(14, s.headerSize, 4);
  put(18, static_cast<uint32_t>(s.width), 4);
  put(22, static_cast<uint32_t>(s.height), 4);
  // The plane count, always 1.
  put(26, 1, 2);
  put(28, s.bpp, 2);
  put(30, s.compression, 4);
  // Offset 46 holds the number of colours used.
  put(46, static_cast<uint32_t>(s.colours), 4);
  for (size_t i = 0; i < s.masks.size(); ++i) {
    if (s.headerSize > 40) {
      put(54 + 4 * i, s.masks[i], 4);
    } else {
      append(s.masks[i]);
    }
  }
  // Each palette entry takes 4 bytes, with i * 17 copied into all three colour bytes. With 16
  // entries this gives greys 0, 17, ..., 255.
  for (int i = 0; i < s.colours; ++i) append(static_cast<uint32_t>(i * 17) * 0x010101u);
  // The pixel data starts right after the headers, masks and palette, so its offset is the size so
  // far.
  put(10, static_cast<uint32_t>(b.size()), 4);
  b.insert(b.end(), s.pixels.begin(), s.pixels.end());
  // The file size is written last, once the pixel bytes are in.
  put(2, static_cast<uint32_t>(b.size()), 4);
  return b;
}

// Rows top first: '.' a pixel left transparent, a hex digit a palette index (grey digit * 17).
std::vector<uint32_t> Expected(const std::vector<std::string>& rows) {
  std::vector<uint32_t> out;
  for (const std::string& row : rows) {
    for (char c : row) {
      // For example, 'A' parses to 10, giving grey 170 and the word 0xFFAAAAAA. A '.' gives the
      // all-zero transparent word.
      uint32_t grey =
          c == '.' ? 0 : static_cast<uint32_t>(std::stoi(std::string(1, c), nullptr, 16)) * 17;
      out.push_back(c == '.' ? 0 : 0xFF000000u | grey * 0x010101u);
    }
  }
  return out;
}

class GfxImageBmp : public GfxTest {
 protected:
  // A failed decode counts as a test failure and shows the reason. image.argb is returned either
  // way.
  std::vector<uint32_t> Decode(const std::vector<uint8_t>& bytes, std::string* error = nullptr) {
    Gfx_Image image;
    std::string reason;
    EXPECT_TRUE(Gfx_DecodeImage(bytes.data(), bytes.size(), image, reason)) << reason;
    if (error) *error = reason;
    return image.argb;
  }
  // What ImageMagick reads from the same bytes, as premultiplied words.
  std::vector<uint32_t> MagickDecode(const std::vector<uint8_t>& bytes) {
    // The bytes go into the test's own folder, so ImageMagick reads exactly the bytes our decoder
    // saw.
    std::filesystem::path file = Dir() / "in.bmp";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    std::string rgba;
    // rgba:- writes raw straight RGBA bytes to standard output, where Shell captures them.
    EXPECT_TRUE(Shell("convert " + file.string() + " -depth 8 rgba:-", &rgba));
    return PremultipliedFromRgba(rgba);
  }
};

struct RleCase {
  const char* what;
  uint16_t bpp;
  std::vector<uint8_t> codes;
  std::vector<std::string> rows;  // top row first, as Expected reads them
  bool magick = false;            // every pixel is drawn: ImageMagick must agree
};

TEST_F(GfxImageBmp, RunLengthCodesDrawTheirPixelsAndLeaveTheRestClear) {
  // Trace of the first case. Rows fill from the bottom: run 3 of index 1 makes "111.", then 0,0
  // ends the line. Run 2 of index 2 and run 1 of index 5 make "225.", then 0,1 ends the bitmap. In
  // the second case the literal 7,8,9 is followed by one pad byte, then a run of two 4s, giving
  // "78944".
  const RleCase cases[] = {
      {"runs and line ends, rows from the bottom",
       8,
       {3, 1, 0, 0, 2, 2, 1, 5, 0, 1},
       {"225.", "111."}},
      {"a literal run of odd length skips its pad byte",
       8,
       {0, 3, 7, 8, 9, 0, 2, 4, 0, 1},
       {"78944"},
       true},
      {"RLE4: runs alternate the nibbles; a literal of three bytes is padded, of two is not",
       4,
       {9, 0x12, 0, 0, 0,    5,    0xAB, 0xCD, 0xE0, 0,    2, 0xFF,
        0, 0,    0, 3, 0x67, 0x80, 3,    0x9A, 1,    0xB0, 0, 1},
       {"6789A9B", "ABCDEFF", "1212121"},
       true},
      {"a move goes right and up; what no code reaches stays transparent",
       8,
       {1, 1, 0, 2, 2, 1, 1, 2, 0, 0, 1, 3, 0, 1},
       {"3....", "...2.", "1...."}},
      {"runs past the row's end are dropped, not wrapped",
       8,
       {5, 1, 0, 4, 2, 3, 4, 5, 0, 0, 0, 1},
       {"...", "111"}},
      {"RLE4: a literal run past the row's end is dropped too",
       4,
       {0, 5, 0x12, 0x34, 0x50, 0, 0, 0, 2, 0x67, 0, 1},
       {"67.", "123"}},
      {"the end of bitmap ends the image", 8, {2, 1, 0, 1, 3, 2}, {"...", "11."}},
      {"a move above the top row ends the image", 8, {1, 1, 0, 2, 0, 9, 2, 3}, {"..", "1."}},
      {"a stream cut inside a literal run keeps what was read",
       8,
       {4, 1, 0, 0, 0, 4, 2, 3},
       {"23..", "1111"}},
      {"a stream cut inside a move keeps what was drawn", 8, {1, 1, 0, 2, 1}, {"...", "1.."}},
  };
  for (const RleCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Width and height come from the expected rows, so every row string in a case must be the same
    // length. Compression 1 is chosen for 8 bits and 2 for 4 bits.
    BmpSpec spec{.width = static_cast<int32_t>(c.rows[0].size()),
                 .height = static_cast<int32_t>(c.rows.size()),
                 .bpp = c.bpp,
                 .compression = c.bpp == 8 ? 1u : 2u,
                 .colours = 16,
                 .pixels = c.codes};
    std::vector<uint8_t> bytes = MakeBmp(spec);
    std::vector<uint32_t> want = Expected(c.rows);
    std::vector<uint32_t> got = Decode(bytes);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(Hex(got[i]), Hex(want[i])) << "pixel " << i;
    // Without ImageMagick, only the hand-written expected pixels are checked.
    if (c.magick && HaveImageMagick()) {
      EXPECT_EQ(MagickDecode(bytes), want);
    }
  }
}

TEST_F(GfxImageBmp, ColoursWithoutMaskBitsAreZeroAndOnlyAMissingAlphaIsOpaque) {
  // 16 bits with no bits for blue; 32 bits (a version 3 header) with none for green or alpha.
  BmpSpec rgb16{.width = 2,
                .height = 1,
                .bpp = 16,
                .compression = 3,
                .masks = {0xFF00, 0x00FF, 0},
                .pixels = {0x34, 0x12, 0xCD, 0xAB}};
  // The bytes 34 12 read as the word 0x1234. The red mask 0xFF00 gives 0x12, the green mask 0x00FF
  // gives 0x34, and the empty blue mask gives 0.
  EXPECT_EQ(Decode(MakeBmp(rgb16)), (std::vector<uint32_t>{0xFF123400u, 0xFFABCD00u}));
  BmpSpec rgb32{.width = 1,
                .height = 1,
                .bpp = 32,
                .compression = 3,
                .headerSize = 56,
                .masks = {0x00FF0000, 0, 0x000000FF, 0},
                .pixels = {0x44, 0x33, 0x22, 0x11}};
  // The bytes 44 33 22 11 read as the word 0x11223344. Red is 0x22 and blue 0x44. The empty green
  // mask gives 0, and the empty alpha mask makes the pixel opaque.
  EXPECT_EQ(Decode(MakeBmp(rgb32)), (std::vector<uint32_t>{0xFF220044u}));
}

// Each case must fail in Gfx_DecodeImage with exactly the expected message, and
// Gfx_CreateFromImageMem must return -1 for the same bytes.
TEST_F(GfxImageBmp, CompressionsNotDecodedAreRefused) {
  struct Refused {
    const char* what;
    uint32_t headerSize;
    uint16_t bpp;
    uint32_t compression;
    int32_t height = 4;
    // The message every case expects unless it names its own.
    const char* error = "BMP: compressed files are not supported";
  };
  const Refused cases[] = {
      {"Huffman 1-D (an OS/2 2.x header)", 64, 1, 3},
      {"RLE24 (an OS/2 2.x header)", 64, 24, 4},
      {"bit masks on palette indices", 40, 8, 3},
      {"alpha bit masks on palette indices", 40, 1, 6},
      {"JPEG inside", 40, 24, 4},
      {"PNG inside", 40, 24, 5},
      {"RLE8 on 4-bit rows", 40, 4, 1},
      {"RLE4 on 8-bit rows", 40, 8, 2},
      {"an unknown value", 40, 24, 7},
      {"the largest value", 40, 32, 0xFFFFFFFFu},
      {"RLE8 stored top-down", 40, 8, 1, -4, "BMP: run-length coded rows must be bottom-up"},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.what);
    // Bytes enough behind the header for any reading of them: masks, a palette, plain rows.
    BmpSpec spec{.width = 4,
                 .height = c.height,
                 .bpp = c.bpp,
                 .compression = c.compression,
                 .headerSize = c.headerSize,
                 .colours = c.bpp <= 8 ? 1 << c.bpp : 0,
                 .pixels = std::vector<uint8_t>(128, 0x55)};
    // The spec gives 2^bpp palette entries for 8 bits or fewer, e.g. 256 for the 8-bit cases, and
    // none above that. Every case is followed by the same 128 bytes of 0x55.
    std::vector<uint8_t> bytes = MakeBmp(spec);
    Gfx_Image image;
    std::string error;
    EXPECT_FALSE(Gfx_DecodeImage(bytes.data(), bytes.size(), image, error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(Gfx_CreateFromImageMem(bytes.data(), bytes.size()), -1);
  }
}

}  // namespace gfx_image_bmp_test
}  // namespace gfxtest
