#include "ebook/ebookwriter.h"

#include "ebook/bookfile.h"
#include "storage/errors.h"
#include "storage/fileio.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ebook {
namespace {

/// Removes a file this code created unless dismissed: whatever fails, nothing
/// half-written stays behind.
class RemoveUnlessKept {
public:
    explicit RemoveUnlessKept(std::filesystem::path path) : m_path(std::move(path)) {}
    RemoveUnlessKept(const RemoveUnlessKept&) = delete;
    RemoveUnlessKept& operator=(const RemoveUnlessKept&) = delete;
    ~RemoveUnlessKept() {
        if (!m_kept) {
            ::unlink(m_path.c_str());
        }
    }
    void keep() { m_kept = true; }

private:
    std::filesystem::path m_path;
    bool m_kept = false;
};

/// Creates `path` exclusively; O_EXCL also refuses a symbolic link there.
int createExclusively(const std::filesystem::path& path, mode_t mode) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

std::filesystem::path temporaryNameFor(const std::filesystem::path& output) {
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string name = ".ebook-";
    for (int i = 0; i < 10; ++i) {
        name += kDigits[generator() % 36];
    }
    return output.parent_path() / (name + ".part");
}

/// Renames `from` to `to` unless something is at `to`: then EEXIST.
bool renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // A file system without the no-replace rename: a hard link fails with
    // EEXIST just the same.
    if (::link(from.c_str(), to.c_str()) != 0) {
        return false;
    }
    ::unlink(from.c_str());
    return true;
}

void syncFolder(const std::filesystem::path& folder) {
    storage::FileDescriptor dir(
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) {
        ::fsync(dir.get());
    }
}

} // namespace

std::filesystem::path IntermediatePath(const std::filesystem::path& output) {
    std::filesystem::path path = output;
    path.replace_extension(".ku");
    return path;
}

void WriteNewFile(const std::filesystem::path& path, std::span<const std::uint8_t> data) {
    storage::FileDescriptor fd(createExclusively(path, 0666));
    if (fd.get() < 0) {
        storage::ThrowIoError("无法创建文件", path, errno);
    }
    RemoveUnlessKept guard(path);
    storage::WriteAll(fd.get(), data, path);
    if (!fd.close()) {
        storage::ThrowIoError("无法写入文件", path, errno);
    }
    guard.keep();
}

void WriteEbookFile(const std::filesystem::path& stub, const std::filesystem::path& containerFile,
                    const std::filesystem::path& output,
                    const std::function<void()>& betweenBlocks) {
    std::vector<std::uint8_t> head = storage::ReadFileBytes(stub);
    if (head.size() < kOffsetFieldEnd || head.size() > kMaxBookOffset) {
        throw storage::FormatError("阅读器程序“" + storage::DisplayPath(stub) +
                                   "”的长度不适合制作电子书");
    }
    WriteOffsetField(head, head.size());

    storage::FileDescriptor source(::open(containerFile.c_str(), O_RDONLY | O_CLOEXEC));
    if (source.get() < 0) {
        storage::ThrowIoError("无法打开文件", containerFile, errno);
    }

    // The executable permission comes from the mode asked for here, less the
    // umask, as for any program a build writes.
    std::filesystem::path temporary;
    int raw = -1;
    for (int attempt = 0; attempt < 16 && raw < 0; ++attempt) {
        temporary = temporaryNameFor(output);
        raw = createExclusively(temporary, 0777);
        if (raw < 0 && errno != EEXIST) {
            storage::ThrowIoError("无法创建文件", output, errno);
        }
    }
    if (raw < 0) {
        storage::ThrowIoError("无法创建文件", output, EEXIST);
    }
    storage::FileDescriptor target(raw);
    RemoveUnlessKept guard(temporary);

    // Block by block: the window paints between blocks, and each block's
    // write-back to disk starts at once, so the final flush is short.
    off_t written = 0;
    const auto writeBlock = [&](std::span<const std::uint8_t> data) {
        storage::WriteAll(target.get(), data, output);
        ::sync_file_range(target.get(), written, off_t(data.size()), SYNC_FILE_RANGE_WRITE);
        written += off_t(data.size());
        if (betweenBlocks) {
            betweenBlocks();
        }
    };
    for (std::size_t at = 0; at < head.size(); at += kCopyBlockSize) {
        writeBlock(std::span(head).subspan(at, std::min(kCopyBlockSize, head.size() - at)));
    }
    std::vector<std::uint8_t> block(kCopyBlockSize);
    for (;;) {
        const ssize_t n = ::read(source.get(), block.data(), block.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            storage::ThrowIoError("无法读取文件", containerFile, errno);
        }
        if (n == 0) {
            break;
        }
        writeBlock(std::span(block.data(), std::size_t(n)));
    }

    // Whoever may read the e-book may also run it.
    struct stat info {};
    if (::fstat(target.get(), &info) != 0 ||
        ::fchmod(target.get(), (info.st_mode & 07777) | ((info.st_mode & 0444) >> 2)) != 0 ||
        ::fsync(target.get()) != 0 || !target.close()) {
        storage::ThrowIoError("无法写入文件", output, errno);
    }
    if (betweenBlocks) {
        betweenBlocks(); // the flush may have taken a while
    }
    if (!renameWithoutReplacing(temporary, output)) {
        storage::ThrowIoError("无法写入文件", output, errno);
    }
    guard.keep();
    syncFolder(output.parent_path());
}

} // namespace ebook
