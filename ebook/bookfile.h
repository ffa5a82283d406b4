// The e-book file: a copy of the reader stub whose offset field (38 bytes at
// file offset 80) holds the stub's length S in decimal, followed at S by a
// container file that holds the book. See docs/formats.md, "E-book file".
#pragma once

#include "storage/container.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ebook {

inline constexpr std::size_t kOffsetFieldAt = 80;
inline constexpr std::size_t kOffsetFieldSize = 38;
inline constexpr std::size_t kOffsetFieldEnd = kOffsetFieldAt + kOffsetFieldSize; // 118
inline constexpr std::uint64_t kMaxBookOffset = 0x7FFFFFFF; // read as a signed 32-bit number

/// The book offset S held by the offset field of `file` (the file's bytes, or
/// at least its first 118). The field holds S when the bytes before its first
/// zero byte are one or more decimal digits whose value is at most
/// kMaxBookOffset; otherwise (a bare stub, a damaged book) there is no book.
std::optional<std::uint64_t> ReadOffsetField(std::span<const std::uint8_t> file);

/// Writes S into the offset field of `file` (at least 118 bytes): its decimal
/// digits, a zero byte, and zero bytes to the end of the field. Throws
/// std::invalid_argument when S is above kMaxBookOffset or the file is too short.
void WriteOffsetField(std::span<std::uint8_t> file, std::uint64_t offset);

/// What a look for the book in an e-book file found.
enum class BookState {
    Found,        ///< the book is loaded
    NoOffset,     ///< the offset field holds no number (a bare stub)
    PastTheEnd,   ///< the field names an offset beyond the end of the file
    NotAContainer ///< the bytes from the offset on are not a valid container
};

struct BookLookup {
    BookState state = BookState::NoOffset;
    storage::Container book; ///< empty unless state is Found
    std::string problem;     ///< why there is no book (Chinese), for diagnostics
    /// For a found book: 32 hexadecimal digits naming the book's bytes (a
    /// 128-bit hash of the container appended to the reader), the same for
    /// the same book wherever its file lies or whatever it is called; empty
    /// without a book.
    std::string contentKey;
};

/// The content key of the book bytes `container` (see BookLookup).
std::string BookContentKey(std::span<const std::uint8_t> container);

/// The book of the e-book `file` (its whole bytes): the offset field read as
/// ReadOffsetField says, and the bytes from S to the end loaded as a
/// container. Never throws for damaged data: the state says what was wrong.
BookLookup FindBook(std::span<const std::uint8_t> file, std::string_view name);

/// The book of the e-book file at `path`, reading only the offset field and
/// the bytes from S to the end. Throws storage::IoError when the file cannot
/// be read at all; damaged data gives a state other than Found.
BookLookup ReadBookFile(const std::filesystem::path& path);

} // namespace ebook
