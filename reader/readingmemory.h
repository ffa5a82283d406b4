// What the reader remembers between runs: the last chapter shown of each
// book, keyed by the book's content (ebook::BookLookup::contentKey), and the
// zoom of the pages. It is one small text file in the user's configuration
// folder, never beside the e-book:
//
//   LumarchBook reading memory 1
//   zoom 125
//   book 0123456789abcdef0123456789abcdef 17
//   …
//
// books most recent first, at most kMaxRememberedBooks of them. A file that
// is missing, too large, not a regular file or not in this form is read as
// empty; lines that do not fit are skipped. No Qt.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace reader {

inline constexpr std::size_t kMaxRememberedBooks = 200;
/// A memory file larger than this is not read (200 books take about 10 KB).
inline constexpr std::size_t kMaxMemoryFileBytes = 256 * 1024;
inline constexpr std::string_view kMemoryHeader = "LumarchBook reading memory 1";
/// The file's name in the configuration folder.
inline constexpr std::string_view kMemoryFileName = "lumarchbook-memory.txt";

/// The zoom levels of the pages, in percent; kDefaultZoom is the book's own
/// size.
inline constexpr int kZoomLevels[] = {50, 60, 70, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300};
inline constexpr int kDefaultZoom = 100;
/// The level `steps` levels above (or, negative, below) the level nearest
/// to `percent`, kept within the table.
int ZoomStep(int percent, int steps);
/// The level nearest to `percent`.
int NearestZoom(int percent);

class ReadingMemory {
public:
    /// The memory held by `text` (the file's content).
    static ReadingMemory Parse(std::string_view text);
    /// The file's content.
    std::string Serialize() const;

    /// The memory in `file`: empty when it is missing or cannot be read as
    /// one (see the header). Never throws.
    static ReadingMemory Load(const std::filesystem::path& file);
    /// Writes the memory to `file` in one step (the old file or the new one,
    /// never half of it), creating its folder. Throws storage::IoError.
    void Save(const std::filesystem::path& file) const;

    /// The chapter last shown of the book `key`; nothing for a book not
    /// remembered. The caller checks it against the book's chapters.
    std::optional<std::size_t> Chapter(std::string_view key) const;
    /// Remembers `chapter` for the book `key`, which becomes the most
    /// recent; the oldest beyond kMaxRememberedBooks are forgotten.
    void Remember(std::string_view key, std::size_t chapter);

    int Zoom() const { return m_zoom; }
    void SetZoom(int percent) { m_zoom = NearestZoom(percent); }

    /// The books remembered, most recent first.
    const std::vector<std::pair<std::string, std::size_t>>& Books() const { return m_books; }

private:
    std::vector<std::pair<std::string, std::size_t>> m_books;
    int m_zoom = kDefaultZoom;
};

/// Whether `key` has the form of a content key: 32 lower-case hexadecimal
/// digits.
bool IsContentKey(std::string_view key);

} // namespace reader
