/*
 * Converts between file bytes and picture text, and reads a file's bytes without blocking on
 * special files. EncodePictureText writes each byte as "$" and its signed value. DecodePictureText
 * splits text at "$" and parses each piece through parseInteger, and DecodePictureLines joins
 * container lines before decoding.
 */
#include "ebook/picturetext.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ebook {
namespace {

/// Reads a whole regular file; nothing when it cannot be opened or read.
std::optional<std::vector<std::uint8_t>> readIfPossible(const std::filesystem::path& path) {
    // O_NONBLOCK: a FIFO is passed over instead of waiting for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return std::nullopt;
    }
    std::optional<std::vector<std::uint8_t>> data;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        data.emplace();
        // st_size only sizes the reservation; the loop reads until end of file whatever the size
        // turns out to be.
        data->reserve(std::size_t(info.st_size));
        std::uint8_t buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                // A read error drops the bytes read so far, so a partial file is never returned.
                data.reset();
                break;
            }
            if (n == 0) {
                break;
            }
            data->insert(data->end(), buffer, buffer + n);
        }
    }
    ::close(fd);
    return data;
}

/// A piece of picture text read as a 32-bit decimal integer.
std::optional<std::int32_t> parseInteger(std::string_view piece) {
    // from_chars accepts a leading "-" but not "+", so one "+" is removed here; "+-5" stays
    // refused.
    if (!piece.empty() && piece.front() == '+') {
        piece.remove_prefix(1);
        if (!piece.empty() && piece.front() == '-') {
            return std::nullopt;
        }
    }
    std::int32_t value = 0;
    const char* end = piece.data() + piece.size();
    const auto [stop, error] = std::from_chars(piece.data(), end, value);
    // Values beyond 32 bits fail as out of range, and trailing characters such as "5x" leave stop
    // short of end.
    if (piece.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::string EncodePictureText(std::span<const std::uint8_t> bytes) {
    std::string text;
    // At most five characters per byte ("$-128"), usually four.
    text.reserve(bytes.size() * 4 + kPictureEndMark.size());
    char number[8];
    for (const std::uint8_t byte : bytes) {
        text += '$';
        const auto result =
            std::to_chars(number, number + sizeof number, int(static_cast<std::int8_t>(byte)));
        text.append(number, result.ptr);
    }
    text += kPictureEndMark;
    return text;
}

std::string PictureTextOfFile(const std::filesystem::path& path) {
    const std::optional<std::vector<std::uint8_t>> bytes = readIfPossible(path);
    return bytes ? EncodePictureText(*bytes) : std::string();
}

std::optional<std::vector<std::uint8_t>> DecodePictureText(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dollar = text.find('$', start);
        if (dollar == std::string_view::npos) {
            return bytes; // the piece after the last "$" is not read
        }
        // Only the text between start and the next "$" is read, so "$$" yields an empty piece that
        // is skipped, and "7$" gives byte 7.
        const std::string_view piece = text.substr(start, dollar - start);
        if (!piece.empty()) {
            const std::optional<std::int32_t> value = parseInteger(piece);
            if (!value) {
                return std::nullopt;
            }
            // Only the low 8 bits are kept: -40 gives 0xD8 and 300 gives 44.
            bytes.push_back(std::uint8_t(std::uint32_t(*value) & 0xFF));
        }
        start = dollar + 1;
    }
}

std::optional<std::vector<std::uint8_t>> DecodePictureLines(const storage::Lines& lines) {
    return DecodePictureText(storage::JoinLines(lines));
}

} // namespace ebook
