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

/// Creates the file `path` exclusively and writes `data` into it, not flushed
/// to disk: for a file that serves a while and is removed again. Anything
/// already at `path` (a file, a folder, a symbolic link, even a dangling one)
/// makes it fail: nothing is followed or overwritten. On any failure the file
/// this call created is removed. Throws IoError naming the file.
void CreateNewFile(const std::filesystem::path& path, std::span<const std::uint8_t> data);

/// Removes the file at `path` when it goes out of scope, unless keep() was
/// called: whatever fails after a file is created, nothing half-written stays.
class RemoveUnlessKept {
public:
    explicit RemoveUnlessKept(std::filesystem::path path) : m_path(std::move(path)) {}
    RemoveUnlessKept(const RemoveUnlessKept&) = delete;
    RemoveUnlessKept& operator=(const RemoveUnlessKept&) = delete;
    ~RemoveUnlessKept();
    void keep() { m_kept = true; }

private:
    std::filesystem::path m_path;
    bool m_kept = false;
};

/// Creates a new file in the folder of `path`, named `prefix`, `digits`
/// random letters and digits, then `suffix`, with the permission bits `mode`
/// less the umask; its path goes to `temporary`. Throws IoError naming `path`.
FileDescriptor CreateTemporaryFile(const std::filesystem::path& path, const std::string& prefix,
                                   int digits, const std::string& suffix, unsigned mode,
                                   std::filesystem::path& temporary);

/// Flushes the folder that holds `path`, making a rename or link of it
/// durable; a failure is ignored (the data itself is safe by then).
void SyncFolderOf(const std::filesystem::path& path);

/// Gives the file `from` the name `to` in one step, never replacing a file or
/// folder at `to`, as MoveFileNoReplace does; returns 0, or the system's error
/// number instead of throwing.
int RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

/// Gives the file `from` the name `to` in one step, never replacing a file or
/// folder at `to`. Throws IoError naming `from`, with the system's reason (for
/// instance that `to` exists or `from` is missing).
void MoveFileNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace storage
