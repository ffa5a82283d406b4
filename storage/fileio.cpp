#include "storage/fileio.h"

#include "storage/errors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace storage {
namespace {

std::string temporaryName(const std::filesystem::path& path) {
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string suffix = ".tmp";
    for (int i = 0; i < 8; ++i) {
        suffix += kDigits[generator() % 36];
    }
    return path.filename().string() + suffix;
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
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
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

void WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> data) {
    const std::filesystem::path folder =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    // A new file gets the usual permissions (0666 less the umask, applied by
    // open); a replaced file keeps its own.
    bool keepMode = false;
    mode_t mode = 0;
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) {
            ThrowIoError("无法写入文件", path, EISDIR);
        }
        keepMode = true;
        mode = existing.st_mode & 07777;
    }

    std::filesystem::path temporary;
    int raw = -1;
    for (int attempt = 0; attempt < 16 && raw < 0; ++attempt) {
        temporary = folder / temporaryName(path);
        raw = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (raw < 0 && errno != EEXIST) {
            ThrowIoError("无法创建文件", path, errno);
        }
    }
    if (raw < 0) {
        ThrowIoError("无法创建文件", path, EEXIST);
    }
    FileDescriptor fd(raw);
    try {
        WriteAll(fd.get(), data, path);
        if ((keepMode && ::fchmod(fd.get(), mode) != 0) || ::fsync(fd.get()) != 0) {
            ThrowIoError("无法写入文件", path, errno);
        }
        if (!fd.close()) {
            ThrowIoError("无法写入文件", path, errno);
        }
        if (::rename(temporary.c_str(), path.c_str()) != 0) {
            ThrowIoError("无法写入文件", path, errno);
        }
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    // Make the rename itself durable; a failure here no longer risks the data.
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) {
        ::fsync(dir.get());
    }
}

} // namespace storage
