// The archive LZ coder's stream: a 9-byte header (decoded size u32, stream size u32 with
// the header, escape byte K) and a body of literals and matches. A literal K is K,K; a
// match is K, c, [e], 1-3 distance bytes. Decoding checks every length and distance: a
// damaged stream is refused, never read or written out of bounds.
#pragma once

#include <cstdint>
#include <span>

inline constexpr size_t kArchiveLzHeaderSize = 9;
inline constexpr uint32_t kArchiveLzMaxLength = 8195;
inline constexpr uint32_t kArchiveLzMaxDistance = 1u << 24;

// The decoded size stated in the stream's header, or -1 when the header is damaged (too
// short, a stream size outside 9 .. the bytes given, or a decoded size the body cannot
// produce).
int64_t ArchiveLzDecodedSize(std::span<const uint8_t> stream);

// Decodes the stream into `out`, which must hold exactly the decoded size. Returns that
// size, or -1 when the stream is damaged: a match reaching before the start, a distance
// with four bytes, output beyond the decoded size, or a body that ends early.
int64_t DecodeArchiveLz(std::span<const uint8_t> stream, std::span<uint8_t> out);
