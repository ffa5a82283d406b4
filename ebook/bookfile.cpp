/*
 * Finds and loads the book container stored after the reader program in an e-book file. A decimal
 * offset field at a fixed place in the file's head says where the container starts. FindBook works
 * on bytes already in memory, while ReadBookFile reads the head first and then only the bytes from
 * the offset to the end. Both give NoOffset or PastTheEnd without loading when the field is
 * unusable, and otherwise go through loadBook, which turns a storage::Error into NotAContainer.
 * WriteOffsetField writes the same field, and BookContentKey names a container by its bytes.
 */
#include "ebook/bookfile.h"

#include "storage/errors.h"
#include "storage/fileio.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ebook {
namespace {

[[noreturn]] void failRead(const std::filesystem::path& path, int error) {
    // The message joins the displayed path with the system's text for the errno value.
    throw storage::IoError("无法读取文件“" + storage::DisplayPath(path) + "”：" +
                           std::strerror(error));
}

/// Reads up to `size` bytes at `offset`; fewer only at the end of the file.
std::vector<std::uint8_t> readAt(int fd, std::uint64_t offset, std::size_t size,
                                 const std::filesystem::path& path) {
    std::vector<std::uint8_t> data(size);
    std::size_t done = 0;
    // pread may return fewer bytes than asked, so the loop continues and retries interrupted
    // calls; zero means end of file, and the vector is shrunk to what was read.
    while (done < size) {
        const ssize_t n = ::pread(fd, data.data() + done, size - done, off_t(offset + done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            failRead(path, errno);
        }
        if (n == 0) {
            break;
        }
        done += std::size_t(n);
    }
    data.resize(done);
    return data;
}

BookLookup loadBook(std::span<const std::uint8_t> container, std::string_view name) {
    BookLookup lookup;
    try {
        lookup.book.LoadFromMemory(container, name);
        lookup.state = BookState::Found;
        // The key is taken only after a successful load, so a NotAContainer lookup has none.
        lookup.contentKey = BookContentKey(container);
    } catch (const storage::Error& error) {
        lookup.state = BookState::NotAContainer;
        lookup.problem = error.what();
    }
    return lookup;
}

BookLookup noBook(BookState state, std::string problem) {
    BookLookup lookup;
    lookup.state = state;
    lookup.problem = std::move(problem);
    return lookup;
}

const char* const kNoOffset = "文件中没有电子书的书籍位置";
const char* const kPastTheEnd = "电子书的书籍位置超出了文件末尾";

} // namespace

std::string BookContentKey(std::span<const std::uint8_t> container) {
    // Two 64-bit FNV-1a hashes from different starting values, the second
    // over the bytes rotated, and the length: a name for the book, not a
    // protection against anyone making two books that share it.
    constexpr std::uint64_t kPrime = 0x100000001b3ull;
    std::uint64_t first = 0xcbf29ce484222325ull;
    std::uint64_t second = 0x6c62272e07bb0142ull ^ container.size();
    for (const std::uint8_t b : container) {
        first = (first ^ b) * kPrime;
        // The byte is rotated left by three before mixing, so 0x81 enters the second hash as 0x0C.
        second = (second ^ std::uint8_t((b << 3) | (b >> 5))) * kPrime;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string key;
    for (const std::uint64_t half : {first, second}) {
        // Each hash becomes 16 lowercase hex digits, top nibble first, giving a 32-character key.
        for (int shift = 60; shift >= 0; shift -= 4) {
            key += kHex[(half >> shift) & 0xF];
        }
    }
    return key;
}

std::optional<std::uint64_t> ReadOffsetField(std::span<const std::uint8_t> file) {
    // The field must hold digits followed by a zero byte; no terminator, no digits or a non-digit
    // byte all give nullopt.
    if (file.size() < kOffsetFieldEnd) {
        return std::nullopt;
    }
    const auto field = file.subspan(kOffsetFieldAt, kOffsetFieldSize);
    const auto zero = std::find(field.begin(), field.end(), std::uint8_t(0));
    if (zero == field.end() || zero == field.begin()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (auto it = field.begin(); it != zero; ++it) {
        if (*it < '0' || *it > '9') {
            return std::nullopt;
        }
        value = value * 10 + (*it - '0');
        // Checked after every digit, so the value is rejected before it could wrap around.
        if (value > kMaxBookOffset) {
            return std::nullopt;
        }
    }
    return value;
}

void WriteOffsetField(std::span<std::uint8_t> file, std::uint64_t offset) {
    if (offset > kMaxBookOffset) {
        throw std::invalid_argument("阅读器程序过大，无法制作电子书");
    }
    if (file.size() < kOffsetFieldEnd) {
        throw std::invalid_argument("阅读器程序文件过短，无法写入书籍位置");
    }
    const std::string digits = std::to_string(offset);
    auto field = file.subspan(kOffsetFieldAt, kOffsetFieldSize);
    // Zero-filled first so the bytes after the digits are zero, which is the terminator
    // ReadOffsetField looks for, and nothing of an older value remains.
    std::fill(field.begin(), field.end(), std::uint8_t(0));
    std::copy(digits.begin(), digits.end(), field.begin());
}

BookLookup FindBook(std::span<const std::uint8_t> file, std::string_view name) {
    const std::optional<std::uint64_t> offset = ReadOffsetField(file);
    if (!offset) {
        return noBook(BookState::NoOffset, kNoOffset);
    }
    // An offset equal to the size is accepted and gives an empty span for loadBook.
    if (*offset > file.size()) {
        return noBook(BookState::PastTheEnd, kPastTheEnd);
    }
    return loadBook(file.subspan(std::size_t(*offset)), name);
}

BookLookup ReadBookFile(const std::filesystem::path& path) {
    // O_NONBLOCK: a FIFO is refused below instead of waiting for a writer.
    const int raw = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (raw < 0) {
        failRead(path, errno);
    }
    // Closes the descriptor on every way out, including the throws from failRead.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{raw};
    struct stat info {};
    if (::fstat(raw, &info) != 0) {
        failRead(path, errno);
    }
    if (!S_ISREG(info.st_mode)) {
        // Directories, FIFOs and devices are all refused here with the message for EISDIR.
        failRead(path, EISDIR);
    }
    // Only the head is read first, so a file without a valid field costs one small read; a file
    // shorter than the head yields a short vector, which the field check rejects.
    const std::vector<std::uint8_t> head = readAt(raw, 0, kOffsetFieldEnd, path);
    const std::optional<std::uint64_t> offset = ReadOffsetField(head);
    if (!offset) {
        return noBook(BookState::NoOffset, kNoOffset);
    }
    // The length comes from fstat before the reads; if the file shrinks meanwhile, readAt just
    // returns fewer bytes.
    const std::uint64_t length = std::uint64_t(info.st_size);
    if (*offset > length) {
        return noBook(BookState::PastTheEnd, kPastTheEnd);
    }
    const std::vector<std::uint8_t> container =
        readAt(raw, *offset, std::size_t(length - *offset), path);
    return loadBook(container, storage::DisplayPath(path));
}

} // namespace ebook
