// LZRW1/KH block codec.
//
// One block holds the compressed form of at most kLzrwMaxChunk input bytes.
// Byte 0 is the block flag: kLzrwStored (the input follows unchanged) or
// anything else, written as kLzrwCompressed (control words and codes follow).
// The byte format is described in docs/formats.md, "LZRW block".
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace storage {

inline constexpr std::size_t kLzrwMaxChunk = 32781;             ///< input bytes of one block
inline constexpr std::size_t kLzrwMaxBlock = kLzrwMaxChunk + 1; ///< longest valid block
inline constexpr std::size_t kLzrwOutputSlack = 16; ///< extra room the compressor may write into
inline constexpr std::uint8_t kLzrwCompressed = 0x40;
inline constexpr std::uint8_t kLzrwStored = 0x80;

/// Compresses `input` into one block and returns the block length.
///
/// Contract: input.size() <= kLzrwMaxChunk and
/// output.size() >= input.size() + kLzrwOutputSlack (the compressor works a few
/// bytes past the input length before it falls back to the stored form).
/// The result is at most input.size() + 1. Violating the contract throws
/// std::invalid_argument; nothing else can fail.
std::uint16_t LMDLZRWCompress(std::span<const std::uint8_t> input, std::span<std::uint8_t> output);

/// Decodes one block and returns the number of output bytes.
///
/// Contract: output.size() >= kLzrwMaxChunk (otherwise std::invalid_argument).
/// Never reads outside `block` or writes outside `output`. A malformed block
/// (empty, longer than kLzrwMaxBlock, a code cut short by the end of the block,
/// a copy reaching before the start of the output, more than kLzrwMaxChunk
/// output bytes) throws storage::FormatError; `output` then holds garbage.
std::uint16_t LMDLZRWDecompress(std::span<const std::uint8_t> block,
                                std::span<std::uint8_t> output);

} // namespace storage
