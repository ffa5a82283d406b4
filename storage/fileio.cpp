#include "storage/fileio.h"

#include "storage/errors.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <random>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace storage {
namespace {

std::string randomName(const std::string& prefix, int digits, const std::string& suffix) {
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string name = prefix;
    for (int i = 0; i < digits; ++i) {
        name += kDigits[generator() % 36];
    }
    return name + suffix;
}

} // namespace

FileDescriptor::~FileDescriptor() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool FileDescriptor::close() {
    const int fd = m_fd;
    m_fd = -1;
    return ::close(fd) == 0;
}

void ThrowIoError(const std::string& what, const std::filesystem::path& path, int error) {
    throw IoError(what + "“" + DisplayPath(path) + "”：" + std::strerror(error));
}

void WriteAll(int fd, std::span<const std::uint8_t> data, const std::filesystem::path& path) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowIoError("无法写入文件", path, errno);
        }
        done += std::size_t(n);
    }
}

std::string DisplayPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

void ReadFileInto(const std::filesystem::path& path, std::vector<std::uint8_t>& data) {
    // O_NONBLOCK: opening a FIFO neither waits for a writer nor blocks; it is
    // then refused below like every file that is not a regular one (a device
    // such as /dev/zero would be read for ever). O_NOCTTY: a terminal never
    // becomes the controlling one.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) {
        ThrowIoError("无法打开文件", path, errno);
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        ThrowIoError("无法读取文件", path, errno);
    }
    if (S_ISDIR(info.st_mode)) {
        ThrowIoError("无法读取文件", path, EISDIR);
    }
    if (!S_ISREG(info.st_mode)) {
        throw IoError("无法读取文件“" + DisplayPath(path) +
                      "”：它不是普通文件（可能是管道、设备或套接字），请选择一个普通文件。");
    }
    // Reads are blocking again; a regular file never waits anyway.
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    // Read straight into the vector; one byte more than the file has, so
    // that a file of the size stat gave ends with the first short read. A
    // file that grows meanwhile is read to its end all the same.
    std::size_t size = 0;
    data.resize(std::max(data.size(), std::size_t(info.st_size) + 1));
    for (;;) {
        if (size == data.size()) {
            data.resize(data.size() * 2);
        }
        const ssize_t n = ::read(fd.get(), data.data() + size, data.size() - size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowIoError("无法读取文件", path, errno);
        }
        if (n == 0) {
            break;
        }
        size += std::size_t(n);
    }
    data.resize(size);
}

std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path) {
    std::vector<std::uint8_t> data;
    ReadFileInto(path, data);
    return data;
}

namespace {

std::filesystem::path folderOf(const std::filesystem::path& path) {
    return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

/// True when `name` is one of the temporary names writeTemporary gives for
/// the file named `target`: the name, ".tmp" and eight of [0-9a-z].
bool isTemporaryNameOf(std::string_view name, std::string_view target) {
    constexpr std::string_view kTmp = ".tmp";
    if (name.size() != target.size() + kTmp.size() + 8 || !name.starts_with(target) ||
        name.substr(target.size(), kTmp.size()) != kTmp) {
        return false;
    }
    return std::all_of(name.end() - 8, name.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); });
}

/// Removes the temporary files an earlier save of `path` left behind when it
/// was killed between creating and renaming them: regular files beside
/// `path` named as writeTemporary names them. Failures are ignored.
void removeStaleTemporaries(const std::filesystem::path& path) {
    const std::string target = path.filename().string();
    std::error_code error;
    for (std::filesystem::directory_iterator it(folderOf(path), error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!isTemporaryNameOf(name, target)) {
            continue;
        }
        struct stat info {};
        if (::lstat(it->path().c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            ::unlink(it->path().c_str());
        }
    }
}

/// Writes all of `data` to `fd`, sets the permission bits `mode` when given
/// and flushes it to disk; IoError naming `path`.
void fillAndFlush(int fd, std::span<const std::uint8_t> data, std::optional<mode_t> mode,
                  const std::filesystem::path& path) {
    WriteAll(fd, data, path);
    if ((mode && ::fchmod(fd, *mode) != 0) || ::fsync(fd) != 0) {
        ThrowIoError("无法写入文件", path, errno);
    }
}

/// Writes `data` to an unnamed file in the folder of `path` and links it in
/// under a temporary name only once it is complete, so that a process killed
/// while writing leaves nothing behind. Nothing when the file system cannot
/// create unnamed files or link them; IoError for a failed write.
std::optional<std::filesystem::path> writeUnnamedTemporary(const std::filesystem::path& path,
                                                           std::span<const std::uint8_t> data,
                                                           std::optional<mode_t> mode) {
#ifdef O_TMPFILE
    const std::filesystem::path folder = folderOf(path);
    FileDescriptor fd(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (fd.get() < 0) {
        return std::nullopt;
    }
    fillAndFlush(fd.get(), data, mode, path);
    // linkat with AT_EMPTY_PATH needs a privilege; the descriptor's entry in
    // /proc does not.
    const std::string self = "/proc/self/fd/" + std::to_string(fd.get());
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::filesystem::path temporary =
            folder / randomName(path.filename().string() + ".tmp", 8, "");
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            if (!fd.close()) {
                const int error = errno;
                ::unlink(temporary.c_str());
                ThrowIoError("无法写入文件", path, error);
            }
            return temporary;
        }
        if (errno != EEXIST) {
            return std::nullopt;
        }
    }
#else
    (void)path;
    (void)data;
    (void)mode;
#endif
    return std::nullopt;
}

/// Writes `data` to a new temporary file beside `path`, flushed to disk and
/// closed, with the permission bits `mode` when given. Returns its path;
/// IoError naming `path` (the temporary file is removed then). Temporary
/// files left by an earlier save of `path` that was killed are removed first.
std::filesystem::path writeTemporary(const std::filesystem::path& path,
                                     std::span<const std::uint8_t> data,
                                     std::optional<mode_t> mode) {
    removeStaleTemporaries(path);
    if (auto temporary = writeUnnamedTemporary(path, data, mode)) {
        return *temporary;
    }
    std::filesystem::path temporary;
    FileDescriptor fd =
        CreateTemporaryFile(path, path.filename().string() + ".tmp", 8, "", 0666, temporary);
    try {
        fillAndFlush(fd.get(), data, mode, path);
        if (!fd.close()) {
            ThrowIoError("无法写入文件", path, errno);
        }
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    return temporary;
}

/// Creates `path` exclusively; O_EXCL also refuses a symbolic link there.
int createExclusively(const std::filesystem::path& path, mode_t mode) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

} // namespace

FileDescriptor CreateTemporaryFile(const std::filesystem::path& path, const std::string& prefix,
                                   int digits, const std::string& suffix, unsigned mode,
                                   std::filesystem::path& temporary) {
    const std::filesystem::path folder = folderOf(path);
    int raw = -1;
    for (int attempt = 0; attempt < 16 && raw < 0; ++attempt) {
        temporary = folder / randomName(prefix, digits, suffix);
        raw = createExclusively(temporary, mode_t(mode));
        if (raw < 0 && errno != EEXIST) {
            ThrowIoError("无法创建文件", path, errno);
        }
    }
    if (raw < 0) {
        ThrowIoError("无法创建文件", path, EEXIST);
    }
    return FileDescriptor(raw);
}

void SyncFolderOf(const std::filesystem::path& path) {
    const std::filesystem::path folder = folderOf(path);
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) {
        ::fsync(dir.get());
    }
}

RemoveUnlessKept::~RemoveUnlessKept() {
    if (!m_kept) {
        ::unlink(m_path.c_str());
    }
}

void CreateNewFile(const std::filesystem::path& path, std::span<const std::uint8_t> data) {
    FileDescriptor fd(createExclusively(path, 0666));
    if (fd.get() < 0) {
        ThrowIoError("无法创建文件", path, errno);
    }
    RemoveUnlessKept guard(path);
    WriteAll(fd.get(), data, path);
    if (!fd.close()) {
        ThrowIoError("无法写入文件", path, errno);
    }
    guard.keep();
}

void WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> data) {
    // A new file gets the usual permissions (0666 less the umask, applied by
    // open); a replaced file keeps its own.
    std::optional<mode_t> mode;
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) {
            ThrowIoError("无法写入文件", path, EISDIR);
        }
        mode = existing.st_mode & 07777;
    }
    const std::filesystem::path temporary = writeTemporary(path, data, mode);
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        ThrowIoError("无法写入文件", path, error);
    }
    SyncFolderOf(path);
}

bool WriteNewFile(const std::filesystem::path& path, std::span<const std::uint8_t> data) {
    struct stat existing {};
    if (::lstat(path.c_str(), &existing) == 0) {
        return false;
    }
    const std::filesystem::path temporary = writeTemporary(path, data, std::nullopt);
    // link() fails when the name exists: a file that appeared meanwhile is
    // never replaced.
    const int linked = ::link(temporary.c_str(), path.c_str());
    const int error = errno;
    ::unlink(temporary.c_str());
    if (linked != 0) {
        if (error == EEXIST) {
            return false;
        }
        ThrowIoError("无法创建文件", path, error);
    }
    SyncFolderOf(path);
    return true;
}

int RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        SyncFolderOf(to);
        return 0;
    }
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
        // A file system without the no-replace rename: link under the new
        // name (which fails when it exists), then drop the old one.
        struct stat source {};
        if (::lstat(from.c_str(), &source) != 0) {
            return errno;
        }
        if (S_ISDIR(source.st_mode)) {
            return EISDIR;
        }
        if (::link(from.c_str(), to.c_str()) != 0) {
            return errno;
        }
        if (::unlink(from.c_str()) != 0) {
            error = errno;
            ::unlink(to.c_str());
            return error;
        }
        SyncFolderOf(to);
        return 0;
    }
    return error;
}

void MoveFileNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (const int error = RenameNoReplace(from, to); error != 0) {
        ThrowIoError("无法移动文件", from, error);
    }
}

} // namespace storage
