// What the reader remembers between runs (readingmemory.h).
#include "reader/readingmemory.h"

#include "storage/fileio.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace reader {
namespace {

/// A chapter number larger than this is not a chapter of any book.
constexpr std::size_t kMaxChapter = 100'000'000;

// Accepts only text made wholly of decimal digits: from_chars takes no sign and stops at the first
// other character, so "12a" fails the end check, an empty text fails, and a number too large for
// size_t fails with result_out_of_range.
std::optional<std::size_t> parseNumber(std::string_view text) {
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

/// The fields of `line` separated by single blanks.
std::vector<std::string_view> fields(std::string_view line) {
    // Splits on each single blank, so two blanks give an empty field and a trailing blank adds
    // one; "zoom 125" gives "zoom" and "125", while "zoom  125" gives three fields and is not a
    // zoom line.
    std::vector<std::string_view> out;
    std::size_t start = 0;
    // Stops after four fields, so a longer line has four parts and matches neither the two-field
    // zoom form nor the three-field book form; an empty line yields one empty field.
    while (start <= line.size() && out.size() < 4) {
        const std::size_t end = std::min(line.find(' ', start), line.size());
        out.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

/// The file's bytes when it is a regular file of at most the limit.
std::optional<std::string> readSmallFile(const std::filesystem::path& file) {
    // O_NONBLOCK: a FIFO put in the file's place does not hold the reader.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return std::nullopt;
    }
    // Closes the descriptor on every return below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    // The checks use the open descriptor, so they hold for the file actually read even if the path
    // is replaced meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        std::uintmax_t(info.st_size) > kMaxMemoryFileBytes) {
        return std::nullopt;
    }
    // One byte more than the limit is read for, so a file that grew past the limit after fstat is
    // seen and refused.
    std::string text(kMaxMemoryFileBytes + 1, '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
        // A read interrupted by a signal is retried.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        done += std::size_t(n);
    }
    if (done > kMaxMemoryFileBytes) {
        return std::nullopt; // it grew meanwhile
    }
    text.resize(done);
    return text;
}

} // namespace

// Starts from kDefaultZoom and takes a level only when it is strictly nearer, so a tie keeps the
// lower level: 105 gives 100, 55 gives 50, and 1000 gives 300.
int NearestZoom(int percent) {
    int best = kDefaultZoom;
    for (const int level : kZoomLevels) {
        if (std::abs(level - percent) < std::abs(best - percent)) {
            best = level;
        }
    }
    return best;
}

// NearestZoom always returns a value of the table, so find gives a valid index; 120 snaps to 125
// at index 7, one step up gives 150, and ten steps down clamp to index 0, giving 50.
int ZoomStep(int percent, int steps) {
    const int count = int(std::size(kZoomLevels));
    const int at =
        int(std::find(std::begin(kZoomLevels), std::end(kZoomLevels), NearestZoom(percent)) -
            std::begin(kZoomLevels));
    return kZoomLevels[std::clamp(at + steps, 0, count - 1)];
}

bool IsContentKey(std::string_view key) {
    return key.size() == 32 && std::all_of(key.begin(), key.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// An empty text or a wrong first line gives the default memory: zoom 100 and no books.
ReadingMemory ReadingMemory::Parse(std::string_view text) {
    ReadingMemory memory;
    std::size_t start = 0;
    bool first = true;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // A trailing carriage return is dropped, so files with CRLF line ends parse the same.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (first) {
            if (line != kMemoryHeader) {
                return {};
            }
            first = false;
            continue;
        }
        const std::vector<std::string_view> parts = fields(line);
        if (parts.size() == 2 && parts[0] == "zoom") {
            // Zoom values above 10000 are ignored and others snap to a level, so "zoom 130" gives
            // 125; a later zoom line replaces an earlier one.
            if (const auto zoom = parseNumber(parts[1]); zoom && *zoom <= 10000) {
                memory.m_zoom = NearestZoom(int(*zoom));
            }
        } else if (parts.size() == 3 && parts[0] == "book" && IsContentKey(parts[1]) &&
                   memory.m_books.size() < kMaxRememberedBooks) {
            const auto chapter = parseNumber(parts[2]);
            const bool known =
                std::any_of(memory.m_books.begin(), memory.m_books.end(),
                            [&](const auto& book) { return book.first == parts[1]; });
            if (chapter && *chapter <= kMaxChapter && !known) {
                memory.m_books.emplace_back(std::string(parts[1]), *chapter);
            }
        }
    }
    return memory;
}

// Writes the form Parse reads back: the header, the zoom line, then the books in stored order.
std::string ReadingMemory::Serialize() const {
    std::string text(kMemoryHeader);
    text += "\nzoom " + std::to_string(m_zoom) + "\n";
    for (const auto& [key, chapter] : m_books) {
        text += "book " + key + " " + std::to_string(chapter) + "\n";
    }
    return text;
}

// Any failure to read, including a missing or oversized file, gives the default memory.
ReadingMemory ReadingMemory::Load(const std::filesystem::path& file) {
    const std::optional<std::string> text = readSmallFile(file);
    return text ? Parse(*text) : ReadingMemory();
}

// A folder that already exists is not an error; a failure to create it throws with the folder's
// path before anything is written.
void ReadingMemory::Save(const std::filesystem::path& file) const {
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) {
        storage::ThrowIoError("无法创建文件夹", file.parent_path(), error.value());
    }
    const std::string text = Serialize();
    storage::WriteFileAtomically(file,
                                 {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

std::optional<std::size_t> ReadingMemory::Chapter(std::string_view key) const {
    for (const auto& [known, chapter] : m_books) {
        if (known == key) {
            return chapter;
        }
    }
    return std::nullopt;
}

// Keys not in content-key form are ignored, so the saved file holds only book lines that Parse
// accepts.
void ReadingMemory::Remember(std::string_view key, std::size_t chapter) {
    if (!IsContentKey(key)) {
        return;
    }
    // Removing any earlier entry for the key before inserting at the front keeps the list free of
    // duplicates and ordered by recency.
    std::erase_if(m_books, [&](const auto& book) { return book.first == key; });
    // The chapter is capped at kMaxChapter so a saved value is never rejected on the next Parse.
    m_books.insert(m_books.begin(), {std::string(key), std::min(chapter, kMaxChapter)});
    // With 200 books remembered, a new key makes 201 and the last, oldest entry is dropped.
    if (m_books.size() > kMaxRememberedBooks) {
        m_books.resize(kMaxRememberedBooks);
    }
}

} // namespace reader
