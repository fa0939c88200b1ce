// Image files made by ImageMagick decode to the pixels ImageMagick reports; damaged files fail
// cleanly; saved files read back.
#include <atomic>
#include <fstream>
#include <iterator>

// AddressSanitizer is on: GCC says so with a macro, clang as a feature.
#if defined(__SANITIZE_ADDRESS__)
#define GFX_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Set only when AddressSanitizer is on. The hook declaration, LargestAllocationDecoding and the
// allocation test depend on it.
#define GFX_TEST_ASAN 1
#endif
#endif

#if defined(GFX_TEST_ASAN)
// The sanitizer runtime's allocation hooks (GCC ships no header for them).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*,
                                                                          size_t),
                                                         void (*onFree)(const volatile void*));
#endif

#include "gfx_fixture.h"
#include "platform/file.h"

namespace gfxtest {
namespace {

namespace fs = std::filesystem;

// 4x3 straight RGBA with opaque, half-transparent and clear pixels.
std::string SourceRgba() {
  // Four pixels per row, top row first. The alphas 0, 1, 64, 128, 200, 254 and 255 test
  // premultiplied rounding at both ends and in the middle.
  const uint8_t px[12][4] = {{255, 0, 0, 255},     {0, 255, 0, 255},    {0, 0, 255, 255},
                             {255, 255, 255, 255}, {200, 100, 50, 128}, {10, 20, 30, 200},
                             {255, 255, 0, 1},     {0, 0, 0, 0},        {17, 34, 51, 255},
                             {128, 128, 128, 64},  {250, 5, 120, 255},  {90, 180, 45, 254}};
  return std::string(reinterpret_cast<const char*>(px), sizeof px);
}

class GfxImage : public GfxTest {
 protected:
  // Writes the source pixels and lets ImageMagick turn them into `name` with `options`.
  fs::path Convert(const std::string& name, const std::string& options,
                   const std::string& rgba = SourceRgba(), const std::string& size = "4x3") {
    // The raw file is overwritten on every call. rgba must hold exactly 4 bytes per pixel of
    // `size`.
    fs::path raw = Dir() / "source.rgba";
    std::ofstream(raw, std::ios::binary) << rgba;
    fs::path out = Dir() / name;
    // 2>&1 sends ImageMagick's messages into the pipe that Shell drains. Success still depends
    // only on the exit status.
    EXPECT_TRUE(Shell("convert -size " + size + " -depth 8 rgba:" + raw.string() + " " + options +
                      " " + out.string() + " 2>&1"));
    return out;
  }
  // What ImageMagick reads from a file, as premultiplied words.
  std::vector<uint32_t> Reported(const fs::path& file) {
    std::string rgba;
    EXPECT_TRUE(Shell("convert " + file.string() + " -depth 8 rgba:-", &rgba));
    return PremultipliedFromRgba(rgba);
  }
  std::vector<uint8_t> Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // Reads the whole file into bytes.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  // Loads the file with Gfx_Load, then requires the size and every premultiplied pixel word to
  // equal what ImageMagick decodes from the same file.
  void ExpectSameAsImageMagick(const fs::path& file, int w, int h) {
    int32_t g = Gfx_Load(file.string(), 0);
    ASSERT_GT(g, 0) << file;
    int gw, gh;
    Gfx_GetSize(g, &gw, &gh);
    EXPECT_EQ(gw, w);
    EXPECT_EQ(gh, h);
    std::vector<uint32_t> want = Reported(file);
    std::vector<uint32_t> got = Pixels(g);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(Hex(got[i]), Hex(want[i])) << file.filename() << " pixel " << i;
    }
  }
};

TEST_F(GfxImage, PngFromImageMagick) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick missing";
  // png:color-type=6 makes ImageMagick write RGB with an alpha channel.
  ExpectSameAsImageMagick(Convert("a.png", "-define png:color-type=6"), 4, 3);
  ExpectSameAsImageMagick(Convert("palette.png", "-alpha off -colors 4 -type Palette"), 4, 3);
  ExpectSameAsImageMagick(Convert("grey.png", "-colorspace Gray"), 4, 3);
}

TEST_F(GfxImage, TiffFromImageMagick) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick missing";
  ExpectSameAsImageMagick(Convert("a.tif", "-compress lzw"), 4, 3);
  ExpectSameAsImageMagick(Convert("rgb.tif", "-alpha off -compress none"), 4, 3);
}

TEST_F(GfxImage, BmpFromImageMagick) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick missing";
  ExpectSameAsImageMagick(Convert("rgb.bmp", "-alpha off -type TrueColor"), 4, 3);
  ExpectSameAsImageMagick(Convert("alpha.bmp", "-type TrueColorAlpha"), 4, 3);
  ExpectSameAsImageMagick(Convert("pal.bmp", "-alpha off -colors 5 -type Palette"), 4, 3);
  ExpectSameAsImageMagick(Convert("bw.bmp", "-alpha off -monochrome"), 4, 3);
  // bmp3 asks for the older BMP with the 40-byte header.
  ExpectSameAsImageMagick(Convert("v3.bmp", "-alpha off -define bmp:format=bmp3"), 4, 3);
  // Run-length coded rows (RLE8) of an odd width, whose last run ImageMagick carries into the
  // row's padding: runs of six colours, some one pixel long.
  const uint8_t colours[6][4] = {{255, 0, 0, 255},   {0, 128, 0, 255}, {0, 0, 255, 255},
                                 {250, 250, 0, 255}, {9, 9, 9, 255},   {200, 100, 50, 255}};
  std::string runs;
  // Colour index (x*x/5 + y) % 6. Row 0 gives 0,0,0,1,3,5,1,3,0,4,2,0,4: one run of three, then
  // pixels of length one.
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 13; ++x)
      runs.append(reinterpret_cast<const char*>(colours[(x * x / 5 + y) % 6]), 4);
  }
  fs::path rle =
      Convert("rle.bmp", "-alpha off -colors 6 -type Palette -compress RLE -define bmp:format=bmp3",
              runs, "13x7");
  std::string compression;
  // identify confirms the file really is RLE-coded, so the decoder's run-length path is what gets
  // tested.
  ASSERT_TRUE(Shell("identify -format %C " + rle.string(), &compression));
  EXPECT_EQ(compression, "RLE");
  ExpectSameAsImageMagick(rle, 13, 7);
}

TEST_F(GfxImage, JpegFromImageMagick) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick missing";
  std::string big;
  for (int i = 0; i < 24 * 16; ++i) {
    // Each cast keeps only the low byte, so the channels wrap around over the 384 pixels. Alpha
    // stays 255.
    big += static_cast<char>(i * 7);
    big += static_cast<char>(i * 3);
    big += static_cast<char>(255 - i);
    big += static_cast<char>(255);
  }
  ExpectSameAsImageMagick(Convert("a.jpg", "-quality 90 -sampling-factor 2x2", big, "24x16"), 24,
                          16);
  ExpectSameAsImageMagick(Convert("grey.jpg", "-colorspace Gray", big, "24x16"), 24, 16);
}

TEST_F(GfxImage, FromMemoryAndReloadInPlace) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick missing";
  std::vector<uint8_t> png = Bytes(Convert("a.png", ""));
  int32_t g = Gfx_CreateFromImageMem(png.data(), png.size(), nullptr, 0, 1, 0);
  ASSERT_GT(g, 0);
  int32_t cell = Gfx_CreateSubGraph(1, 0, 1, 1, g);
  // Source pixel 1 is opaque green.
  EXPECT_EQ(Gfx_GetPixel(cell, 0, 0), 0xFF00FF00u);
  // Reversed: mirrored left to right.
  int32_t mirrored = Gfx_CreateFromImageMem(png.data(), png.size(), nullptr, 0, 1, 1);
  // Mirrored, source pixel 0 (opaque red) lands at x = 3.
  EXPECT_EQ(Gfx_GetPixel(mirrored, 3, 0), 0xFFFF0000u);
  // Reloading other pixels into the same handle: the cell sees them.
  std::string blue(4 * 3 * 4, '\0');
  // In RGBA order, byte 2 is blue and byte 3 is alpha, so every pixel is opaque blue.
  for (size_t i = 0; i < blue.size(); i += 4) blue[i + 2] = blue[i + 3] = '\xff';
  std::vector<uint8_t> other = Bytes(Convert("b.png", "", blue));
  // The cell was created as a sub-graph of g, and it shows g's new pixels after the reload.
  EXPECT_EQ(Gfx_RecreateFromImageMem(other.data(), other.size(), g), 0);
  EXPECT_EQ(Gfx_GetPixel(cell, 0, 0), 0xFF0000FFu);
  EXPECT_EQ(Gfx_Reload((Dir() / "a.png").string(), g, 0), 0);
  EXPECT_EQ(Gfx_GetPixel(cell, 0, 0), 0xFF00FF00u);
  // A failed reload leaves the graphic as it was.
  EXPECT_EQ(Gfx_Reload((Dir() / "missing.png").string(), g, 0), -1);
  EXPECT_EQ(Gfx_GetPixel(cell, 0, 0), 0xFF00FF00u);
}

TEST_F(GfxImage, DamagedFilesGiveMinusOne) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick missing";
  std::string big;
  for (int i = 0; i < 64 * 64; ++i) big += std::string{char(i), char(i >> 3), char(i * 5), '\xff'};
  const char* names[] = {"t.png", "t.jpg", "t.tif", "t.bmp"};
  for (const char* name : names) {
    std::vector<uint8_t> whole = Bytes(Convert(name, "-alpha off", big, "64x64"));
    ASSERT_GT(whole.size(), 64u) << name;
    // The handle count before the broken file is tried, for the check below.
    int count = Gfx_GetGraphHandleCount();
    // TIFF keeps its directory at the end, where the last bytes hold no pixel data.
    size_t tail = std::string(name) == "t.tif" ? whole.size() / 2 : whole.size() - 10;
    // Cuts at 1 and 20 bytes end near the start of the file. The half and tail cuts end partway
    // through.
    for (size_t keep : {size_t{1}, size_t{20}, whole.size() / 2, tail}) {
      std::vector<uint8_t> cut(whole.begin(), whole.begin() + keep);
      EXPECT_EQ(Gfx_CreateFromImageMem(cut.data(), cut.size()), -1) << name << " cut to " << keep;
    }
    std::vector<uint8_t> broken = whole;
    // Every seventh byte from offset 8 on is flipped. The first eight bytes stay intact.
    for (size_t i = 8; i < broken.size(); i += 7) broken[i] ^= 0x5A;
    Gfx_CreateFromImageMem(broken.data(), broken.size());  // may decode garbage; must not crash
    // The broken file may produce at most one new handle.
    EXPECT_LE(Gfx_GetGraphHandleCount(), count + 1);
  }
  // Both a null buffer and plain text must give -1.
  EXPECT_EQ(Gfx_CreateFromImageMem(nullptr, 0), -1);
  const char text[] = "hello";
  EXPECT_EQ(Gfx_CreateFromImageMem(text, sizeof text), -1);
  EXPECT_EQ(Gfx_Load((Dir() / "nothing.png").string(), 0), -1);
}

TEST_F(GfxImage, FuzzSeedsAndFoundCrashersDecodeSafely) {
  // PLAYER_SOURCE_DIR is supplied by the build, and the folder must exist.
  fs::path corpus = fs::path(PLAYER_SOURCE_DIR) / "fuzz" / "corpus" / "image_load";
  int seeds = 0;
  for (const auto& entry : fs::directory_iterator(corpus)) {
    std::vector<uint8_t> bytes = Bytes(entry.path());
    Gfx_Image image;
    std::string error;
    bool ok = Gfx_DecodeImage(bytes.data(), bytes.size(), image, error);
    // Only files whose names begin with "seed" must decode. The other files only have to return.
    if (entry.path().filename().string().rfind("seed", 0) == 0) {
      EXPECT_TRUE(ok) << entry.path() << ": " << error;
      ++seeds;
    }
  }
  // The test fails if the corpus holds no seed file.
  EXPECT_GT(seeds, 0);
}

#if defined(GFX_TEST_ASAN)
// g_recording limits measurement to the decode call. g_largest holds the largest single request
// seen in that window.
std::atomic<bool> g_recording{false};
std::atomic<size_t> g_largest{0};

void OnMalloc(const volatile void*, size_t size) {
  // Frees are not tracked, so this is the largest single block, not the peak total in use.
  if (g_recording.load() && size > g_largest.load()) g_largest.store(size);
}
void OnFree(const volatile void*) {}
#endif

// The largest single block allocated while decoding `bytes`; 0 without the sanitizer's
// allocation hooks.
size_t LargestAllocationDecoding(const std::vector<uint8_t>& bytes) {
#if defined(GFX_TEST_ASAN)
  // A nonzero return means the hooks were installed. They stay installed for the rest of the
  // process, and OnMalloc records only while g_recording is true.
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
  if (!installed) return 0;
  // Reset before each decode, so each result covers this one call only.
  g_largest = 0;
  g_recording = true;
  Gfx_Image image;
  std::string error;
  Gfx_DecodeImage(bytes.data(), bytes.size(), image, error);
  g_recording = false;
  return g_largest;
#else
  (void)bytes;
  return 0;
#endif
}

TEST_F(GfxImage, NoDecoderAllocatesBeyondTheImageLimitWhateverTheFileClaims) {
#if !defined(GFX_TEST_ASAN)
  GTEST_SKIP() << "needs the sanitizer's allocation hooks";
#endif
  // Every seed and every input fuzzing found, the 41-byte PNG whose text chunk claims
  // 1.7 GB among them.
  fs::path corpus = fs::path(PLAYER_SOURCE_DIR) / "fuzz" / "corpus" / "image_load";
  for (const auto& entry : fs::directory_iterator(corpus)) {
    // Every file in the corpus must keep its largest single allocation at or below
    // kGfxMaxImageBytes.
    EXPECT_LE(LargestAllocationDecoding(Bytes(entry.path())), size_t{kGfxMaxImageBytes})
        << entry.path();
  }
}

TEST_F(GfxImage, OversizedDimensionsAreRefusedBeforeAllocating) {
  // A BMP header claiming 30000 x 30000 pixels with no pixel data behind it.
  std::vector<uint8_t> bmp(54, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  // The pixel data offset is 54, right after a 40-byte info header.
  put32(10, 54);
  put32(14, 40);
  put32(18, 30000);
  put32(22, 30000);
  bmp[26] = 1;
  // 24 bits per pixel, so the header claims 30000 * 30000 * 3 bytes with nothing behind them.
  bmp[28] = 24;
  EXPECT_EQ(Gfx_CreateFromImageMem(bmp.data(), bmp.size()), -1);
  put32(18, 100);
  put32(22, 0x80000000u);  // height -2^31
  // A width of 100 with a height of -2^31 must be refused as well.
  EXPECT_EQ(Gfx_CreateFromImageMem(bmp.data(), bmp.size()), -1);
}

TEST_F(GfxImage, SavedPngAndJpegReadBack) {
  // The second word is premultiplied half alpha, and the third is fully transparent. The PNG round
  // trip must give back all four words exactly.
  std::vector<uint32_t> p = {0xFFFF0000u, 0x80400000u, 0x00000000u, 0xFF0000FFu};
  int32_t g = Make(2, 2, p);
  fs::path png = Dir() / "out.png";
  ASSERT_EQ(Gfx_SaveGraphPng(png.string(), g, 6), 0);
  int32_t back = Gfx_Load(png.string(), 0);
  EXPECT_EQ(Pixels(back), p);
  if (HaveImageMagick()) {
    std::string rgba;
    ASSERT_TRUE(Shell("convert " + png.string() + " -depth 8 rgba:-", &rgba));
    EXPECT_EQ(PremultipliedFromRgba(rgba), p);
  }
  // Gfx_WritePng on raw rows with a pitch.
  std::vector<uint32_t> rows = {0xFF010203u, 0xDEADBEEFu, 0xFF040506u, 0xDEADBEEFu};
  // The rows are two words apart, so the 0xDEADBEEF fillers are skipped and each row keeps one
  // pixel.
  ASSERT_TRUE(Gfx_WritePng((Dir() / "raw.png").string(), rows.data(), 1, 2, 2));
  EXPECT_EQ(Pixels(Gfx_Load((Dir() / "raw.png").string(), 0)),
            (std::vector<uint32_t>{0xFF010203u, 0xFF040506u}));
  // Writing into a folder that does not exist must fail.
  EXPECT_FALSE(Gfx_WritePng((Dir() / "no" / "dir.png").string(), rows.data(), 1, 2, 2));

  // JPEG of the draw screen, 2x1 sampling: a flat colour survives closely.
  ASSERT_EQ(Gfx_SetGraphMode(16, 16, 32, 60), 0);
  Gfx_DrawBox(0, 0, 16, 16, Gfx_MakeColor(40, 120, 200), 1);
  fs::path jpg = Dir() / "shot.jpg";
  ASSERT_EQ(Gfx_SaveScreenJpeg(0, 0, 16, 16, jpg.string(), 95, 1), 0);
  int32_t shot = Gfx_Load(jpg.string(), 0);
  int w, h;
  Gfx_GetSize(shot, &w, &h);
  EXPECT_EQ(w, 16);
  // Pixel (5,5) lies inside the flat box. JPEG loss may move each channel by up to 3.
  uint32_t px = Gfx_GetPixel(shot, 5, 5);
  EXPECT_NEAR(int((px >> 16) & 0xFF), 40, 3);
  EXPECT_NEAR(int((px >> 8) & 0xFF), 120, 3);
  EXPECT_NEAR(int(px & 0xFF), 200, 3);
  if (HaveImageMagick()) {
    std::string info;
    ASSERT_TRUE(Shell("identify -format '%[jpeg:sampling-factor]' " + jpg.string(), &info));
    EXPECT_EQ(info, "2x1,1x1,1x1");
  }
  // An empty area must give -1.
  EXPECT_EQ(Gfx_SaveScreenJpeg(0, 0, 0, 0, jpg.string(), 95, 1), -1);
}

}  // namespace
}  // namespace gfxtest
