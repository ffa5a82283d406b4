#include "ebook/ebookwriter.h"

#include "ebook/bookfile.h"
#include "storage/errors.h"
#include "storage/fileio.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ebook {

std::filesystem::path IntermediatePath(const std::filesystem::path& output) {
    std::filesystem::path path = output;
    path.replace_extension(".ku");
    return path;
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
    storage::FileDescriptor target =
        storage::CreateTemporaryFile(output, ".ebook-", 10, ".part", 0777, temporary);
    storage::RemoveUnlessKept guard(temporary);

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
    if (const int error = storage::RenameNoReplace(temporary, output); error != 0) {
        storage::ThrowIoError("无法写入文件", output, error);
    }
    guard.keep();
}

} // namespace ebook
