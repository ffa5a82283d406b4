// Picture text: how a book container carries a picture file (the frame and the
// background of an e-book) as one line of text. Every byte of the file becomes
// "$" and the byte's value read as a signed 8-bit number in decimal; an end
// mark "$-1" follows the last byte. A two-byte file FF D8 is "$-1$-40$-1".
// See docs/formats.md, "E-book file".
#pragma once

#include "storage/container.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ebook {

/// The end mark written after the last byte.
inline constexpr std::string_view kPictureEndMark = "$-1";

/// The picture text of `bytes`. An empty file gives just the end mark.
std::string EncodePictureText(std::span<const std::uint8_t> bytes);

/// The picture text of the file at `path`; the empty text when there is no
/// such file or it cannot be read (a folder, no permission). Never throws for
/// a file that is missing or unreadable.
std::string PictureTextOfFile(const std::filesystem::path& path);

/// Decodes picture text: `text` is split at "$"; every non-empty piece that is
/// followed by a "$" is a decimal integer (an optional sign and digits, at
/// most 32 bits) whose low 8 bits are the next byte; the piece after the last
/// "$" (the end mark and the line end) is not read. Text without "$" gives no
/// bytes. Returns nothing when a piece that must be read is not such an
/// integer. The result is never longer than `text`.
std::optional<std::vector<std::uint8_t>> DecodePictureText(std::string_view text);

/// The picture carried by a container item whose lines are `lines`: the lines
/// joined, each followed by CR LF as the container keeps them, then decoded.
std::optional<std::vector<std::uint8_t>> DecodePictureLines(const storage::Lines& lines);

} // namespace ebook
