// Archives: LZ and Huffman decoding throughput beside zlib's inflate on the same bytes,
// opening a 10 MB compressed file through the file layer, and path look-ups per second.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "archive/archive_encoders.h"
#include "archive/archive_writer.h"
#include "data/archive_huffman.h"
#include "data/archive_lz.h"
#include "data/archive_reader.h"
#include "platform/file.h"

namespace {

// Game-like bytes: text, an ARGB gradient with flat areas, and some noise.
const std::vector<uint8_t>& SampleData() {
  // Built once per process on first call and shared by the archive benchmarks, so every format
  // decodes the same bytes. The result is about 8 MiB: at least 3 MiB of text, then 1024 x 1024
  // four-byte pixels (4 MiB), then 1 MiB of noise.
  static const std::vector<uint8_t> data = [] {
    std::vector<uint8_t> out;
    // A fixed seed gives the same bytes, and so comparable ratios, on every run.
    std::mt19937 rng(3);
    const char* words[] = {"hero ", "slime ", "\\C[2]", "potion ", "村人 ", "\r\n"};
    // The loop stops at the first word that reaches 3 << 20 bytes, so the text part can overrun by
    // up to one word.
    while (out.size() < (3u << 20)) {
      std::string w = words[rng() % 6];
      out.insert(out.end(), w.begin(), w.end());
    }
    for (int y = 0; y < 1024; ++y) {
      for (int x = 0; x < 1024; ++x) {
        // Blocks of 32 x 32 pixels whose column and row block numbers sum to a multiple of 3 are
        // one constant colour. For example, x = 0, y = 0 gives 0 (flat), x = 32, y = 0 gives 1,
        // and x = 64, y = 32 gives 3 (flat).
        bool flat = (x / 32 + y / 32) % 3 == 0;
        out.push_back(flat ? 0x40 : static_cast<uint8_t>(x));
        out.push_back(flat ? 0x80 : static_cast<uint8_t>(y));
        out.push_back(flat ? 0xC0 : static_cast<uint8_t>(x ^ y));
        out.push_back(0xFF);
      }
    }
    // The cast keeps only the low 8 bits of each random word.
    for (int i = 0; i < (1 << 20); ++i) out.push_back(static_cast<uint8_t>(rng()));
    return out;
  }();
  return data;
}

void BM_ArchiveLzDecode(benchmark::State& state) {
  const std::vector<uint8_t>& data = SampleData();
  // Encoding happens before the timed loop, so only decoding is measured. The output buffer is
  // sized once and reused by every iteration.
  std::vector<uint8_t> stream = EncodeArchiveLz(data);
  std::vector<uint8_t> out(data.size());
  for (auto _ : state) benchmark::DoNotOptimize(DecodeArchiveLz(stream, out));
  // Throughput counts decoded bytes, so the LZ, Huffman and zlib figures share one scale.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
  // Compressed size over original size: below 1 means the stream is smaller.
  state.counters["ratio"] = static_cast<double>(stream.size()) / data.size();
}
BENCHMARK(BM_ArchiveLzDecode)->Unit(benchmark::kMillisecond);

void BM_ArchiveHuffmanDecode(benchmark::State& state) {
  const std::vector<uint8_t>& data = SampleData();
  std::vector<uint8_t> stream = EncodeArchiveHuffman(data);
  std::vector<uint8_t> out(data.size());
  for (auto _ : state) benchmark::DoNotOptimize(DecodeArchiveHuffman(stream, out));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
  state.counters["ratio"] = static_cast<double>(stream.size()) / data.size();
}
BENCHMARK(BM_ArchiveHuffmanDecode)->Unit(benchmark::kMillisecond);

// The yardstick: zlib's inflate on the same bytes.
void BM_ZlibInflate(benchmark::State& state) {
  const std::vector<uint8_t>& data = SampleData();
  // compressBound gives the worst-case size, and compress2 then shrinks packedSize to the real
  // length. That length is used both as inflate's input size and for the ratio.
  uLongf packedSize = compressBound(static_cast<uLong>(data.size()));
  std::vector<uint8_t> packed(packedSize);
  compress2(packed.data(), &packedSize, data.data(), static_cast<uLong>(data.size()), 6);
  std::vector<uint8_t> out(data.size());
  for (auto _ : state) {
    // uncompress overwrites outSize with the bytes it wrote, so it is reset before each call.
    uLongf outSize = static_cast<uLongf>(out.size());
    benchmark::DoNotOptimize(uncompress(out.data(), &outSize, packed.data(), packedSize));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
  state.counters["ratio"] = static_cast<double>(packedSize) / data.size();
}
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);

// A temporary folder named after the process id, so runs in parallel do not share files. It also
// sets the archive extension, key and lookup switch for the benchmark's lifetime. The destructor
// turns lookup off and closes the archives before the folder is removed.
class BenchFolder {
 public:
  BenchFolder() {
    path_ = std::filesystem::temp_directory_path() / ("archive_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(path_);
    SetArchiveExtension("orle");
    SetArchiveKeyString(std::string_view("FixtureKey01"));
    EnableArchiveLookup(1);
  }
  ~BenchFolder() {
    EnableArchiveLookup(0);
    CloseUnusedArchives(true);
    std::filesystem::remove_all(path_);
  }
  std::string Path(const std::string& relative) const { return (path_ / relative).string(); }

 private:
  std::filesystem::path path_;
};

// Opening a 10 MB LZ- and Huffman-coded file decodes it whole.
void BM_ArchiveOpenCompressed10MB(benchmark::State& state) {
  BenchFolder folder;
  // A copy, because it is padded to 10u << 20 = 10,485,760 bytes with 0x5A after the roughly 8 MiB
  // sample.
  std::vector<uint8_t> data = SampleData();
  data.resize(10u << 20, 0x5A);
  WriteArchiveFile(folder.Path("Data.orle"), {{"Movie/big.bin", data, true, true}}, {});
  // The entry is reached through the archive's name without its extension, used as a folder:
  // Data.orle holding Movie/big.bin is opened as Data/Movie/big.bin.
  const std::string path = folder.Path("Data/Movie/big.bin");
  for (auto _ : state) {
    // Each iteration opens and closes the file, and the handle is not checked.
    int32_t h = File_OpenRead(path);
    benchmark::DoNotOptimize(h);
    File_Close(h);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_ArchiveOpenCompressed10MB)->Unit(benchmark::kMillisecond);

// File_GetSize over 2,000 uncoded files in 20 folders of one archive.
void BM_ArchivePathLookup(benchmark::State& state) {
  BenchFolder folder;
  std::vector<Game_ArchiveWriterFile> files;
  std::vector<std::string> paths;
  // 20 folders x 100 files = 2,000 three-byte entries, with their full paths kept in the same
  // order.
  for (int d = 0; d < 20; ++d) {
    for (int f = 0; f < 100; ++f) {
      std::string name = "Folder" + std::to_string(d) + "/File" + std::to_string(f) + ".png";
      files.push_back({name, {1, 2, 3}});
      paths.push_back(folder.Path("Data/" + name));
    }
  }
  WriteArchiveFile(folder.Path("Data.orle"), files, {});
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(File_GetSize(paths[i]));
    // Wraps after 2,000, so each path is looked up equally often, in turn.
    if (++i == paths.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ArchivePathLookup);

}  // namespace
