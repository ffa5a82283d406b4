/*
 * Reads a file together with its size, modification time and FNV-1a digest, and later compares the
 * file on disk against that record. statOf supplies size and time; ReadFileStamped brackets one
 * read between two statOf calls and retries once; CheckFileStamp answers from stat alone when size
 * or time differ, and reads the whole file again only when they match.
 */
#include "storage/filestamp.h"

#include "storage/fileio.h"

#include <cerrno>
#include <sys/stat.h>

namespace storage {
namespace {

/// Size and time of the file at `path`; false when there is none.
bool statOf(const std::filesystem::path& path, FileStamp& stamp) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        // A missing file, or a path through something that is not a folder, counts as no file; any
        // other stat failure throws.
        if (errno == ENOENT || errno == ENOTDIR) {
            return false;
        }
        ThrowIoError("无法读取文件", path, errno);
    }
    stamp.size = std::uint64_t(info.st_size);
    // Whole seconds times 1e9 plus the nanosecond part: 2 s and 500 ns give 2000000500.
    stamp.modifiedNs = std::int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return true;
}

} // namespace

std::uint64_t ContentDigest(std::span<const std::uint8_t> bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const std::uint8_t b : bytes) {
        hash = (hash ^ b) * 0x100000001b3ull;
    }
    return hash;
}

FileStamp ReadFileStamped(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes) {
    FileStamp stamp;
    // At most two reads. When the second also sees a change, its stamp is returned anyway: the
    // size and time from before that read, and the digest of the bytes read.
    for (int attempt = 0; attempt < 2; ++attempt) {
        FileStamp before;
        if (!statOf(path, before)) {
            ThrowIoError("无法打开文件", path, ENOENT);
        }
        ReadFileInto(path, bytes);
        FileStamp after;
        const bool present = statOf(path, after);
        stamp = before;
        stamp.digest = ContentDigest(bytes);
        if (present && after.size == before.size && after.modifiedNs == before.modifiedNs &&
            bytes.size() == before.size) {
            break;
        }
    }
    return stamp;
}

FileStamp TakeFileStamp(const std::filesystem::path& path) {
    std::vector<std::uint8_t> bytes;
    return ReadFileStamped(path, bytes);
}

StampCheck CheckFileStamp(const std::filesystem::path& path, const FileStamp& stamp) {
    FileStamp now;
    if (!statOf(path, now)) {
        return StampCheck::Missing;
    }
    if (now.size != stamp.size || now.modifiedNs != stamp.modifiedNs) {
        return StampCheck::Changed;
    }
    return TakeFileStamp(path) == stamp ? StampCheck::Same : StampCheck::Changed;
}

} // namespace storage
