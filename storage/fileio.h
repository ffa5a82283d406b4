// Whole-file reading and crash-safe writing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace storage {

/// An open POSIX file descriptor, closed when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor();
    int get() const { return m_fd; }
    /// Closes now; false when the close reported an error.
    bool close();

private:
    int m_fd;
};

/// Throws IoError: `what`, the file's name and the system's text for `error`.
[[noreturn]] void ThrowIoError(const std::string& what, const std::filesystem::path& path,
                               int error);

/// Writes all of `data` to `fd`, retrying interrupted writes; IoError naming
/// `path` on failure.
void WriteAll(int fd, std::span<const std::uint8_t> data, const std::filesystem::path& path);

/// The path as UTF-8 text for messages.
std::string DisplayPath(const std::filesystem::path& path);

/// Reads the whole file; IoError naming the file when it cannot be read.
std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path);
/// ReadFileBytes into `data` (replacing its content), reusing its room: a
/// caller reading many files one after another keeps one buffer.
void ReadFileInto(const std::filesystem::path& path, std::vector<std::uint8_t>& data);

/// Replaces the file at `path` by `data` so that a failure at any point
/// (disk full, folder not writable, process killed) leaves either the old file
/// or the complete new one: the data goes to a temporary file in the same
/// folder, is flushed to disk and then renamed over `path`. An existing file's
/// permission bits are kept. Throws IoError naming the file.
void WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> data);

/// Writes `data` as a new file at `path`, never replacing anything: the data
/// goes to a temporary file in the same folder, is flushed and then linked in
/// under `path` in one step, so the file appears complete or not at all.
/// Returns false, writing nothing, when `path` exists (also when it appears
/// while writing). Throws IoError naming the file for any other failure.
bool WriteNewFile(const std::filesystem::path& path, std::span<const std::uint8_t> data);

/// Gives the file `from` the name `to` in one step, never replacing a file or
/// folder at `to`. Throws IoError naming `from`, with the system's reason (for
/// instance that `to` exists or `from` is missing).
void MoveFileNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace storage
