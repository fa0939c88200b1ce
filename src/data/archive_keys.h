// Archive keys: the 7-byte keys built from key texts, the XOR that enciphers stored bytes,
// and the one configuration point for key material that the archive format leaves open
// (the default key text, the key file found beside a game, the key strings of variants).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

using Game_ArchiveKey = std::array<uint8_t, 7>;

inline constexpr size_t kArchiveKeyStringMax = 63;      // key string set for all archives
inline constexpr size_t kArchiveFileKeyTextMax = 2040;  // per-file key text

// Key material that archive writers and this reader must share. The default answers are
// our own values: our writer and our reader agree on them, so our archives open; archives
// written with other key material need a provider that knows it.
class ArchiveKeyMaterial {
 public:
  virtual ~ArchiveKeyMaterial() = default;
  // The eight-byte text used when no key string is set and to lengthen key texts of
  // fewer than four bytes.
  virtual std::string DefaultKeyText() const;
  // Reads a key file found by FindDataArchives: sets `extension` (with its dot, one of the
  // candidate extensions) and `material`; false when the content is not understood.
  virtual bool ParseKeyFile(std::span<const uint8_t> content, std::string& extension,
                            std::string& material) const;
  // The archive key string for a probed variant (10, 11 or 12) from the key material;
  // an empty result means "no key string" (the default key text applies).
  virtual std::string VariantKeyString(int variant, std::string_view material) const;
};

// The provider in use; ours unless one was installed.
const ArchiveKeyMaterial& CurrentArchiveKeyMaterial();
// Installs a provider (not owned; it must outlive its use); null restores ours.
void SetArchiveKeyMaterial(const ArchiveKeyMaterial* material);

// Our key file: the extension on the first line, the key material on the second.
std::vector<uint8_t> FormatArchiveKeyFile(std::string_view extension, std::string_view material);

// The key step: CRC-32 of the bytes at even offsets (key bytes 0-3, little-endian) and of
// the bytes at odd offsets (its three low bytes as key bytes 4-6). Texts under four bytes
// get the default key text appended first; an empty text gives the default's key.
Game_ArchiveKey MakeArchiveKey(std::string_view keyText);

// Overwrites every byte of a key text with pseudo-random values (the C run-time sequence,
// each taken modulo 255) once it has been handed on, so that the key does not linger in the
// program's memory; the length stays.
void WipeArchiveKeyText(std::string& text);

// XORs byte i of `bytes` with key byte (start + i) mod 7.
void XorArchiveData(std::span<uint8_t> bytes, const Game_ArchiveKey& key, uint64_t start);

// The per-file key text: the archive's key text, the file's search name, then the search
// names of the enclosing directories from the innermost outwards (root excluded), cut to
// 2040 bytes on a whole unit of `unitSize` bytes.
std::string BuildArchiveFileKeySource(std::string_view archiveKeyText,
                                      std::string_view fileSearchName,
                                      std::span<const std::string> directorySearchNames,
                                      int unitSize = 1);
