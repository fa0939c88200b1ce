/*
 * Compares a drawn image with a committed PNG under the source tree's tests/<folder>/golden/
 * folder, pixel for pixel in row-major ARGB. MatchesGolden reads a region of the headless back
 * screen into such a vector and hands it to MatchesGoldenImage, which does the comparison. When
 * PLAYER_UPDATE_GOLDEN is "1", the golden is written instead and the check passes. On a mismatch
 * the drawn image is saved under the build folder's golden_actual, and the failure reports the
 * count and first differing pixel.
 */
#include "support/golden_image.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/gfx.h"

namespace {

namespace fs = std::filesystem;

// Only the exact value "1" turns updating on; "0", "true" or an empty value compare as usual.
bool UpdatingGoldens() {
  const char* value = std::getenv("PLAYER_UPDATE_GOLDEN");
  return value != nullptr && std::string(value) == "1";
}

bool ReadImage(const fs::path& path, Gfx_Image& image, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path.string();
    return false;
  }
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  return Gfx_DecodeImage(bytes.data(), bytes.size(), image, error);
}

}  // namespace

::testing::AssertionResult MatchesGolden(const std::string& folder, const std::string& name,
                                         int width, int height) {
  std::vector<uint32_t> actual;
  // Pixels are gathered row by row, the same y * width + x order MatchesGoldenImage indexes and
  // Gfx_WritePng is given with a stride of width.
  actual.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) actual.push_back(Gfx_GetPixel(kGfxBackScreen, x, y));
  }
  return MatchesGoldenImage(folder, name, actual, width, height);
}

::testing::AssertionResult MatchesGoldenImage(const std::string& folder, const std::string& name,
                                              const std::vector<uint32_t>& actual, int width,
                                              int height) {
  // The size check guards every actual[i] below, and a zero or negative size makes no image to
  // write or compare.
  if (width <= 0 || height <= 0 ||
      actual.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
    return ::testing::AssertionFailure() << name << ": " << actual.size() << " pixels are no "
                                         << width << "x" << height << " image";
  }
  const fs::path path = fs::path(PLAYER_SOURCE_DIR) / "tests" / folder / "golden" / (name + ".png");
  // While updating, nothing is compared: whatever is drawn becomes the golden, so a wrong drawing
  // passes until the images are looked at.
  if (UpdatingGoldens()) {
    fs::create_directories(path.parent_path());
    if (!Gfx_WritePng(path.string(), actual.data(), width, height, width)) {
      return ::testing::AssertionFailure() << "cannot write " << path;
    }
    return ::testing::AssertionSuccess();
  }
  Gfx_Image golden;
  std::string error;
  if (!ReadImage(path, golden, error)) return ::testing::AssertionFailure() << error;
  int differing = 0;
  int firstX = -1, firstY = -1;
  uint32_t want = 0, got = 0;
  // Pixels are only compared when the golden has the drawn size, since otherwise golden.argb[i]
  // would not be the same pixel.
  if (golden.width == width && golden.height == height) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + x;
        if (golden.argb[i] == actual[i]) continue;
        // Only the first difference in row-major order is kept for the message; later ones just
        // add to the count.
        if (differing++ == 0) {
          firstX = x;
          firstY = y;
          want = golden.argb[i];
          got = actual[i];
        }
      }
    }
  } else {
    // A golden of another size counts every drawn pixel as differing, for example 3072 for a 64x48
    // drawing, and leaves the first position at (-1, -1).
    differing = width * height;
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  const fs::path out = fs::path(PLAYER_BINARY_DIR) / "golden_actual";
  std::error_code ec;
  // Errors while making the folder or writing the PNG are ignored, so the failure below is still
  // reported.
  fs::create_directories(out, ec);
  const fs::path written = out / (name + ".png");
  Gfx_WritePng(written.string(), actual.data(), width, height, width);
  // std::hex prints the two ARGB colours, and std::dec is restored afterwards for any later output
  // to the stream.
  return ::testing::AssertionFailure()
         << name << ": " << differing << " pixels differ from the golden " << golden.width << "x"
         << golden.height << " (drawn " << width << "x" << height << "); first at (" << firstX
         << ", " << firstY << ") golden " << std::hex << want << " drawn " << got << std::dec
         << "; drawn image in " << written.string();
}
