// Compressed streams: a byte sequence of any length cut into chunks of
// kLzrwMaxChunk bytes, each stored as one LZRW block behind its length, the
// whole preceded by the total length of the chunk records.
// The byte format is described in docs/formats.md, "Compressed stream".
#pragma once

#include "storage/bytereader.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace storage {

/// The most bytes one compressed stream may decode to: 64 MiB, far above real
/// data (the largest library decodes to 4.4 MB in all), so that a small
/// damaged or hostile file cannot make a reader allocate gigabytes.
inline constexpr std::size_t kMaxDecodedStreamBytes = std::size_t(64) << 20;

/// Appends the compressed stream of `source` to `target`.
/// Fails only when the stream would exceed the 32-bit total length field
/// (std::length_error).
void SaveCompressedStream(std::span<const std::uint8_t> source, std::vector<std::uint8_t>& target);

/// Reads one compressed stream at the reader's position and appends the decoded
/// bytes to `target`; the reader is left after the last chunk record.
///
/// Refuses (storage::FormatError) a total length that runs past the data or
/// does not end on a chunk record, a block length of 0 or above kLzrwMaxBlock,
/// any malformed block, and a stream that decodes to more than `limit` bytes
/// (found before the excess is decoded). On failure `target` may hold part of
/// the output.
void LoadCompressedStream(ByteReader& source, std::vector<std::uint8_t>& target,
                          std::size_t limit = kMaxDecodedStreamBytes);

/// Reads one compressed stream like LoadCompressedStream and gives its
/// decoded bytes: a stream of one stored block is given where it stands in
/// the data, any other is decoded into `scratch`, whose room is kept for the
/// next stream (it only grows). The result is valid until `scratch` or the
/// data changes. Same refusals as LoadCompressedStream.
std::span<const std::uint8_t> ViewCompressedStream(ByteReader& source,
                                                   std::vector<std::uint8_t>& scratch,
                                                   std::size_t limit = kMaxDecodedStreamBytes);

} // namespace storage
