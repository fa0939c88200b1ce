#include "data/data_file.h"

#include <algorithm>
#include <string>

#include "catalogue/catalogue.h"
#include "data/data_report.h"
#include "platform/file.h"
#include "platform/file_safe.h"

namespace {

constexpr char kOrle[] = "ORLE";
constexpr int kMaxRenameTries = 100;

struct HeaderOffsets {
  size_t seeds[3];
  int checksum;  // -1: none
  size_t utf8;
};

HeaderOffsets OffsetsOf(DataHeaderLayout layout) {
  switch (layout) {
    case DataHeaderLayout::kData10:
      return {{0, 3, 9}, 2, 6};
    case DataHeaderLayout::kGameDat10:
      return {{0, 8, 6}, -1, 9};
    case DataHeaderLayout::kMap20:
      break;
  }
  return {{0, 3, 9}, 2, 16};
}

bool IsPlain(std::span<const uint8_t> b, char typeLetter, DataHeaderLayout layout) {
  if (layout == DataHeaderLayout::kMap20) {
    return b[10] == 'O' && b[11] == 'R' && b[12] == 'L' && b[13] == 'E' && b[14] == 'M';
  }
  return b[1] == kOrle[0] && b[4] == kOrle[1] && b[5] == kOrle[2] && b[7] == kOrle[3] &&
         b[8] == static_cast<uint8_t>(typeLetter);
}

uint8_t SumOf(std::span<const uint8_t> bytes) {
  unsigned sum = 0;
  for (uint8_t b : bytes) sum += b;
  return static_cast<uint8_t>(sum);
}

// One pass of the scrambling: every stride-th byte of `body` XORed with the next draw of
// `rng`, in order, leaving `rng` where drawing one by one would. The generator is a linear
// congruence, so the draws of eight consecutive bytes follow eight independent chains that
// each jump eight draws at a time: the processor works them side by side instead of waiting
// for every multiplication in turn. The bytes are the same.
void XorWithDraws(std::span<uint8_t> body, size_t stride, MsRand& rng) {
  constexpr size_t kLanes = 8;
  constexpr uint32_t kMul = MsRand::kMultiplier;
  constexpr uint32_t kAdd = MsRand::kIncrement;
  // x(n + kLanes) = jumpMul * x(n) + jumpAdd.
  uint32_t jumpMul = 1;
  uint32_t jumpAdd = 0;
  for (size_t k = 0; k < kLanes; ++k) {
    jumpMul *= kMul;
    jumpAdd = jumpAdd * kMul + kAdd;
  }
  const size_t draws = body.empty() ? 0 : (body.size() - 1) / stride + 1;
  uint32_t lane[kLanes];
  uint32_t state = rng.State();
  for (size_t j = 0; j < kLanes; ++j) {
    state = state * kMul + kAdd;
    lane[j] = state;
  }
  auto mask = [](uint32_t x) {
    return static_cast<uint8_t>((MsRand::ValueOf(x) >> ScrambleParams::kShift) & 0xFF);
  };
  uint8_t* const bytes = body.data();
  size_t done = 0;
  // Whole groups while more than one group is left; the last 1..8 draws below.
  for (; draws - done > kLanes; done += kLanes) {
    uint8_t* at = bytes + done * stride;
    for (size_t j = 0; j < kLanes; ++j) {
      at[j * stride] ^= mask(lane[j]);
      lane[j] = lane[j] * jumpMul + jumpAdd;
    }
  }
  uint32_t last = rng.State();
  for (size_t j = 0; done + j < draws; ++j) {
    bytes[(done + j) * stride] ^= mask(lane[j]);
    last = lane[j];
  }
  rng.Seed(last);
}

}  // namespace

size_t DataHeaderSize(DataHeaderLayout layout) {
  return layout == DataHeaderLayout::kMap20 ? 20 : 10;
}

bool DescrambleDataFile(std::span<uint8_t> buffer, size_t start, size_t end, int seedCount,
                        std::span<const uint8_t> seeds, int mode, uint8_t* checksum,
                        std::string_view fileName, MsRand* generator) {
  end = std::min(end, buffer.size());
  start = std::min(start, end);
  seedCount = std::clamp(seedCount, 0, static_cast<int>(std::min<size_t>(3, seeds.size())));
  if (seedCount >= 1 &&
      std::all_of(seeds.begin(), seeds.begin() + seedCount, [](uint8_t s) { return s == 0; })) {
    return true;
  }
  std::span<uint8_t> body = buffer.subspan(start, end - start);
  if (mode < 0 && checksum) *checksum = SumOf(body);
  for (int k = 0; k < seedCount; ++k) {
    MsRand rng(seeds[static_cast<size_t>(k)]);
    XorWithDraws(body, ScrambleParams::kStrides[static_cast<size_t>(k)], rng);
    if (generator) *generator = rng;
  }
  if (mode > 0 && checksum && SumOf(body) != *checksum) {
    RunBrokenFileProcedure(fileName);
    return false;
  }
  return true;
}

bool ReadWholeDataFile(std::string_view path, Game_DataCursor& cursor) {
  cursor.Reset({});
  std::vector<uint8_t> bytes;
  if (!File_ReadAll(path, bytes, kMaxDataFileBytes)) return false;
  cursor.Reset(std::move(bytes));
  return true;
}

bool OpenDataFileBody(Game_DataCursor& cursor, char typeLetter, DataHeaderLayout layout,
                      Game_DataFileHeader& header) {
  header = {};
  const size_t headerSize = DataHeaderSize(layout);
  if (cursor.Size() < headerSize) {
    cursor.position = cursor.Size();
    cursor.overrun = true;
    return false;
  }
  const HeaderOffsets at = OffsetsOf(layout);
  std::span<const uint8_t> bytes(cursor.buffer);
  for (size_t k = 0; k < 3; ++k) header.seeds[k] = bytes[at.seeds[k]];
  header.hasChecksum = at.checksum >= 0;
  if (header.hasChecksum) header.checksum = bytes[static_cast<size_t>(at.checksum)];
  header.plain = IsPlain(bytes, typeLetter, layout);
  header.textsAreUtf8 = bytes[at.utf8] == 'U';
  header.bodyStart = headerSize;

  cursor.position = headerSize;
  if (!header.plain) {
    DescrambleDataFile(cursor.buffer, headerSize, cursor.Size(), 3, header.seeds, kScrambleRead,
                       nullptr, {});
  }
  cursor.textsAreUtf8 = header.textsAreUtf8;
  return true;
}

bool VerifyDataFileChecksum(const Game_DataCursor& cursor, const Game_DataFileHeader& header,
                            std::string_view fileName) {
  if (!header.hasChecksum) return true;
  if (std::all_of(header.seeds.begin(), header.seeds.end(), [](uint8_t s) { return s == 0; })) {
    return true;
  }
  size_t end = std::min(cursor.position, cursor.Size());
  size_t start = std::min(header.bodyStart, end);
  std::span<const uint8_t> body(cursor.buffer.data() + start, end - start);
  if (SumOf(body) == header.checksum) return true;
  RunBrokenFileProcedure(fileName);
  return false;
}

std::string RenameFileAside(std::string_view fileName, std::string_view suffix) {
  // The file the loader read, found by the file layer without regard to letter case, with
  // "\" or "/", relative names against the program folder; its new name is its own name on
  // disk with the suffix. A name that leads out of the game folder is never renamed.
  std::string added(suffix);
  for (int attempt = 0; attempt < kMaxRenameTries; ++attempt, added += 'x') {
    if (File_RenameAside(fileName, added)) return std::string(fileName) + added;
  }
  return {};
}

void RunBrokenFileProcedure(std::string_view fileName) {
  // The box says what became of the file: one that stays under its name (read from an
  // archive, in a read-only folder) is not said to be renamed.
  const bool renamed = !RenameFileAside(fileName, ".broken").empty();
  const char* format = LookupMessageUtf8(
      renamed ? "ファイル %s が改竄されたか、破損している可能性があります。\nファイル名を変更しま"
                "した。"
              : "ファイル %s が改竄されたか、破損している可能性があります。\nファイル名を変更でき"
                "ませんでした。");
  ShowDataErrorBox(FormatMessageText(format, {fileName}), true, /*endsProgram=*/true);
  TerminateForDamagedData(1);
}
