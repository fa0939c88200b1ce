#include "save/save_file.h"

#include <algorithm>

#include "save/save_cursor.h"

namespace {

// Seeds are the middle bits of a draw, filler bytes its upper bits.
constexpr int kSeedShift = 4;
constexpr int kFillerShift = 8;

bool AllSeedsZero(std::span<const uint8_t> image) {
  return std::all_of(kSaveSeedOffsets.begin(), kSaveSeedOffsets.end(),
                     [&](size_t at) { return image[at] == 0; });
}

std::array<uint8_t, 3> SeedsOf(std::span<const uint8_t> image) {
  return {image[kSaveSeedOffsets[0]], image[kSaveSeedOffsets[1]], image[kSaveSeedOffsets[2]]};
}

}  // namespace

void WriteSaveHeader(Game_SaveCursor& c, std::string_view title) {
  c.WriteText16(title);
  c.formatVersion = kSaveFormatVersion;
  c.WriteInt16(kSaveFormatVersion);
}

bool ReadSaveHeader(Game_SaveCursor& c, std::string& title, int16_t& version) {
  if (!c.ReadText16(title) || !c.ReadInt16(version)) return false;
  c.formatVersion = version;
  return true;
}

Game_SaveSeeds DrawSaveSeeds(int64_t unixSeconds) {
  // The C run time's srand takes the time as an unsigned int: its low 32 bits.
  MsRand rng(static_cast<uint32_t>(unixSeconds));
  Game_SaveSeeds out;
  for (int round = 0; round < 2; ++round) {
    for (uint8_t& seed : out.seeds) seed = static_cast<uint8_t>((rng.Next() >> kSeedShift) & 0xFF);
    // All three 0 would leave the body plain: drawn again, once.
    if (out.seeds != std::array<uint8_t, 3>{}) break;
  }
  out.generator = rng;
  return out;
}

void SealSaveImage(std::span<uint8_t> image, int64_t unixSeconds) {
  const Game_SaveSeeds drawn = DrawSaveSeeds(unixSeconds);
  MsRand rng = drawn.generator;
  uint8_t check = 0;
  DescrambleDataFile(image, kSaveHeaderSize, image.size(), 3, drawn.seeds, kScrambleWrite, &check,
                     {}, &rng);
  if (drawn.seeds == std::array<uint8_t, 3>{}) {
    // A plain body: the scrambler took no sum.
    unsigned sum = 0;
    for (size_t i = kSaveHeaderSize; i < image.size(); ++i) sum += image[i];
    check = static_cast<uint8_t>(sum);
  }
  // The filler goes on from where the scrambling left the generator.
  for (size_t i = 0; i < kSaveHeaderSize && i < image.size(); ++i) {
    image[i] = static_cast<uint8_t>((rng.Next() >> kFillerShift) & 0xFF);
  }
  for (size_t k = 0; k < 3; ++k) image[kSaveSeedOffsets[k]] = drawn.seeds[k];
  image[kSaveCheckOffset] = check;
  image[kSaveZeroOffset] = 0;
  image[kSaveUtf8Offset] = kSaveUtf8Mark;
}

void OpenSaveImage(std::span<uint8_t> image) {
  if (image.size() < kSaveHeaderSize) return;
  const std::array<uint8_t, 3> seeds = SeedsOf(image);
  DescrambleDataFile(image, kSaveHeaderSize, image.size(), 3, seeds, kScrambleRead, nullptr, {});
}

bool SaveCheckByteMatches(std::span<const uint8_t> image, size_t end) {
  if (image.size() < kSaveHeaderSize || AllSeedsZero(image)) return true;
  end = std::min(end, image.size());
  unsigned sum = 0;
  for (size_t i = kSaveHeaderSize; i < end; ++i) sum += image[i];
  return static_cast<uint8_t>(sum) == image[kSaveCheckOffset];
}
