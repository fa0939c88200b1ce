/*
 * Chooses the key-material provider, derives 7-byte archive keys from key texts and applies them
 * by XOR. The provider is a process-wide pointer: SetArchiveKeyMaterial replaces it, and
 * CurrentArchiveKeyMaterial reads it on each call, falling back to a static default.
 * MakeArchiveKey consults the provider only for texts under four bytes, so a provider must be
 * installed before such keys are made.
 */
#include "data/archive_keys.h"

#include "data/data_file.h"

#include "data/archive_crc.h"

namespace {

// Built on first use and returned whenever no provider is installed.
const ArchiveKeyMaterial& OurKeyMaterial() {
  static const ArchiveKeyMaterial ours;
  return ours;
}

const ArchiveKeyMaterial*& InstalledKeyMaterial() {
  static const ArchiveKeyMaterial* installed = nullptr;
  return installed;
}

// A key file's first line must equal one of these exactly, dot included; neither case nor spaces
// are forgiven.
constexpr std::string_view kExtensions[] = {".orle",   ".data",    ".pak", ".bin",
                                            ".assets", ".content", ".res", ".resource"};

// Removes trailing CR and LF, so files with CRLF line ends parse the same way.
std::string_view StripLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  return line;
}

}  // namespace

std::string ArchiveKeyMaterial::DefaultKeyText() const {
  return "OrPlKey8";
}

bool ArchiveKeyMaterial::ParseKeyFile(std::span<const uint8_t> content, std::string& extension,
                                      std::string& material) const {
  std::string_view text(reinterpret_cast<const char*>(content.data()), content.size());
  size_t eol = text.find('\n');
  std::string_view first = StripLineEnd(text.substr(0, eol));
  // Without a newline the second line is empty, and the material becomes an empty string.
  std::string_view rest = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
  std::string_view second = StripLineEnd(rest.substr(0, rest.find('\n')));
  for (std::string_view ext : kExtensions) {
    if (first == ext) {
      extension = std::string(ext);
      // The material is cut to kArchiveKeyStringMax (63) bytes, and lines after the second are
      // ignored.
      material = std::string(second.substr(0, kArchiveKeyStringMax));
      return true;
    }
  }
  return false;
}

std::string ArchiveKeyMaterial::VariantKeyString(int variant, std::string_view material) const {
  // Variants other than 10, 11 and 12 yield an empty string, so the default key text applies.
  if (variant < 10 || variant > 12) return {};
  return std::string(material.substr(0, kArchiveKeyStringMax));
}

const ArchiveKeyMaterial& CurrentArchiveKeyMaterial() {
  const ArchiveKeyMaterial* installed = InstalledKeyMaterial();
  return installed ? *installed : OurKeyMaterial();
}

void SetArchiveKeyMaterial(const ArchiveKeyMaterial* material) {
  InstalledKeyMaterial() = material;
}

std::vector<uint8_t> FormatArchiveKeyFile(std::string_view extension, std::string_view material) {
  // Writes the two lines that ParseKeyFile reads, each ending in LF.
  std::string text = std::string(extension) + "\n" + std::string(material) + "\n";
  return std::vector<uint8_t>(text.begin(), text.end());
}

Game_ArchiveKey MakeArchiveKey(std::string_view keyText) {
  std::string text(keyText);
  // With our default key text, a 3-byte text grows to 11 bytes before it is split below.
  if (text.size() < 4) text += CurrentArchiveKeyMaterial().DefaultKeyText();
  std::vector<uint8_t> even, odd;
  even.reserve(text.size() / 2 + 1);
  odd.reserve(text.size() / 2 + 1);
  // Example: ABCDE splits into ACE (even offsets) and BD (odd offsets).
  for (size_t i = 0; i < text.size(); ++i) {
    (i % 2 == 0 ? even : odd).push_back(static_cast<uint8_t>(text[i]));
  }
  uint32_t c1 = ComputeCrc32(even);
  uint32_t c2 = ComputeCrc32(odd);
  // The top byte of the second CRC is dropped.
  return Game_ArchiveKey{static_cast<uint8_t>(c1),       static_cast<uint8_t>(c1 >> 8),
                         static_cast<uint8_t>(c1 >> 16), static_cast<uint8_t>(c1 >> 24),
                         static_cast<uint8_t>(c2),       static_cast<uint8_t>(c2 >> 8),
                         static_cast<uint8_t>(c2 >> 16)};
}

void WipeArchiveKeyText(std::string& text) {
  // The generator is seeded once, from its own address, so later calls continue one sequence
  // instead of restarting it.
  static MsRand generator(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&generator)));
  // Through a volatile pointer: stores to a text about to be dropped may not be left out.
  volatile char* bytes = text.data();
  for (size_t i = 0; i < text.size(); ++i) bytes[i] = static_cast<char>(generator.Next() % 255);
}

void XorArchiveData(std::span<uint8_t> bytes, const Game_ArchiveKey& key, uint64_t start) {
  // XOR is its own inverse, so one routine both enciphers and deciphers. Starting at start mod 7
  // lets a range be processed in pieces with the same result as in one pass: start 10 begins at
  // key byte 3.
  size_t k = static_cast<size_t>(start % 7);
  for (uint8_t& b : bytes) {
    b ^= key[k];
    if (++k == 7) k = 0;
  }
}

std::string BuildArchiveFileKeySource(std::string_view archiveKeyText,
                                      std::string_view fileSearchName,
                                      std::span<const std::string> directorySearchNames,
                                      int unitSize) {
  std::string text(archiveKeyText);
  text += fileSearchName;
  for (const std::string& dir : directorySearchNames) {
    // The length is tested before each directory is added, so the text may pass the limit by one
    // name; the resize below cuts it back.
    if (text.size() >= kArchiveFileKeyTextMax) break;
    text += dir;
  }
  size_t unit = unitSize > 0 ? static_cast<size_t>(unitSize) : 1;
  // Because 2040 is a multiple of 1, 2 and 4, the limit stays 2040 for those unit sizes, and the
  // cut never splits a unit.
  size_t limit = kArchiveFileKeyTextMax / unit * unit;
  if (text.size() > limit) text.resize(limit);
  return text;
}
