// What a file looked like when it was read: its size, its modification time
// and a digest of its content. Taken when a library is loaded and compared
// before it is written back, it tells whether someone else changed the file
// meanwhile (a save would otherwise silently drop their change).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace storage {

struct FileStamp {
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0; ///< modification time, nanoseconds since the epoch
    std::uint64_t digest = 0;    ///< 64-bit FNV-1a of the content

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

/// The 64-bit FNV-1a digest of `bytes`.
std::uint64_t ContentDigest(std::span<const std::uint8_t> bytes);

/// Reads the file at `path` into `bytes` (as ReadFileInto does: regular
/// files only, IoError naming the file) and gives its stamp. The time and
/// size are taken before and after reading; when they differ (the file was
/// being written) the file is read once more, so the stamp describes the
/// content given.
FileStamp ReadFileStamped(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes);

/// The stamp of the file at `path` as it is now (reads it; IoError).
FileStamp TakeFileStamp(const std::filesystem::path& path);

enum class StampCheck {
    Same,    ///< size, time and content as stamped
    Changed, ///< the file differs from the stamp
    Missing, ///< no file at `path`
};

/// Compares the file at `path` with `stamp`. A different size or time is
/// decided without reading; otherwise the content's digest decides (a file
/// rewritten within the time resolution keeps its time). IoError when the
/// file exists but cannot be read.
StampCheck CheckFileStamp(const std::filesystem::path& path, const FileStamp& stamp);

} // namespace storage
