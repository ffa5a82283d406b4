/*
 * Unpacks a gzip-compressed tar package into a target folder under size, count and name limits,
 * hashes a file as a "sha512-" integrity string, reads a package version, and moves imported
 * category folders into a collection root. Unpacker opens the archive's descriptor, refuses
 * anything but a regular file, then walks the headers: each name and type is checked before
 * folders are made and files are created exclusively. A cancel flag is checked before each header
 * and each data piece. InstallCategories records every rename it makes and undoes them in reverse
 * order when any step throws.
 */
#include "storage/poetrypackage.h"

#include "storage/catalog.h"
#include "storage/errors.h"
#include "storage/fileio.h"
#include "storage/inifile.h"
#include "storage/poetryimport.h"

#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace poetryimport {
namespace {

namespace fs = std::filesystem;

// 65536 bytes: the buffer for hashing and unpacking, and the block size libarchive reads from the
// descriptor.
constexpr std::size_t kReadPiece = std::size_t{1} << 16;
// A package.json over 1 MiB (1048576 bytes) is skipped, so no version is read from it.
constexpr std::uintmax_t kMaxPackageJsonBytes = std::uintmax_t{1} << 20;

// A null flag means the work cannot be stopped; the flag is loaded at each check, so a store from
// another thread is seen at the next one.
bool cancelled(const std::atomic<bool>* cancel) {
    return cancel != nullptr && cancel->load();
}

/// Opens `path` for reading without blocking (a FIFO would wait for ever).
int openWithoutBlocking(const fs::path& path) {
    // O_NONBLOCK only keeps the open from waiting; requireRegularFile clears it once the file is
    // known to be regular.
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}

/// Refuses anything but a regular file opened by openWithoutBlocking (a
/// device would never end), then makes reads block again.
void requireRegularFile(const storage::FileDescriptor& fd, const fs::path& path) {
    if (fd.get() < 0) {
        storage::ThrowIoError("无法打开文件", path, errno);
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        storage::ThrowIoError("无法读取文件", path, errno);
    }
    // Checked on the open descriptor rather than the path, so the file checked is the file then
    // read.
    if (!S_ISREG(info.st_mode)) {
        throw storage::IoError("“" + storage::DisplayPath(path) + "”不是普通文件。");
    }
    // Back to blocking reads for a regular file.
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
}

/// An entry name fit for a message: control characters shown as "?".
std::string shownName(std::string_view name) {
    // At most 300 bytes are kept, so a long name cannot swamp the message.
    std::string shown(name.substr(0, 300));
    for (char& c : shown) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes 0x00–0x1F and DEL; bytes of multi-byte UTF-8 characters are all 0x80 or above and
        // stay.
        if (byte < 0x20 || byte == 0x7F) {
            c = '?';
        }
    }
    return shown;
}

/// The components of an entry name, or a reason to refuse it.
std::string splitEntryName(std::string_view name, const UnpackLimits& limits,
                           std::vector<std::string>& parts) {
    // On refusal `parts` may hold the components found so far; it is meant to be used only when
    // the result is empty.
    parts.clear();
    if (name.empty()) {
        return "名称为空";
    }
    if (name.size() > limits.maxNameBytes) {
        return "名称过长";
    }
    if (name.front() == '/') {
        return "是绝对路径";
    }
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            return "名称中有控制字符";
        }
        if (c == '\\') {
            return "名称中有反斜杠";
        }
    }
    // Example: "package/./dist//a.json" gives package, dist, a.json, because empty and "." pieces
    // are dropped while ".." anywhere is refused. `start <= size` lets a trailing slash yield one
    // empty last piece, after which start is size+1 and the loop ends.
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) {
            end = name.size();
        }
        const std::string_view part = name.substr(start, end - start);
        if (part == "..") {
            return "名称中有“..”";
        }
        if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        start = end + 1;
    }
    // A name such as "./" passes the checks above but leaves no component.
    if (parts.empty()) {
        return "名称为空";
    }
    // Depth counts only the kept components, after empty and "." pieces are dropped.
    if (parts.size() > limits.maxDepth) {
        return "层次过深";
    }
    return {};
}

// Deleter for the libarchive reader, so it is freed on every way out, the throws of fail included.
struct ArchiveCloser {
    void operator()(archive* reader) const { archive_read_free(reader); }
};

// Unpacks one archive: construct, then call run once. The path and limits members are references,
// so an Unpacker must not outlive its arguments; UnpackPackage keeps it a temporary.
class Unpacker {
public:
    Unpacker(const fs::path& archivePath, const fs::path& target, const UnpackLimits& limits,
             const std::atomic<bool>* cancel)
        : m_archivePath(archivePath), m_target(target), m_limits(limits), m_cancel(cancel),
          m_file(openWithoutBlocking(archivePath)), m_reader(archive_read_new()) {
        // A throw here still frees the reader and closes the file, since both members are fully
        // constructed.
        requireRegularFile(m_file, archivePath);
        if (!m_reader) {
            throw std::bad_alloc();
        }
        // Only what npm delivers: tar, compressed with gzip.
        archive_read_support_filter_gzip(m_reader.get());
        archive_read_support_format_tar(m_reader.get());
        // The archive is read through the descriptor checked above and is not opened again by
        // path.
        if (archive_read_open_fd(m_reader.get(), m_file.get(), kReadPiece) != ARCHIVE_OK) {
            fail("", archiveError());
        }
    }

    void run(const std::function<void(const std::string& name)>& onEntry) {
        archive_entry* entry = nullptr;
        std::size_t entries = 0;
        std::vector<std::string> parts;
        for (;;) {
            // A stop takes effect between entries here, and between data pieces inside writeFile.
            if (cancelled(m_cancel)) {
                throw ImportCancelled();
            }
            const int status = archive_read_next_header(m_reader.get(), &entry);
            if (status == ARCHIVE_EOF) {
                break;
            }
            if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
                fail("", archiveError());
            }
            const char* utf8 = archive_entry_pathname_utf8(entry);
            const char* raw = archive_entry_pathname(entry);
            // Prefers the UTF-8 name, then the raw one; with neither, the empty name is refused by
            // splitEntryName.
            const std::string name = utf8 != nullptr ? utf8 : raw != nullptr ? raw : "";
            // Counted before any check, so folders and refused entries count too.
            if (++entries > m_limits.maxEntries) {
                fail("", "条目多于 " + std::to_string(m_limits.maxEntries) + " 个");
            }
            if (const std::string problem = splitEntryName(name, m_limits, parts);
                !problem.empty()) {
                fail(name, problem);
            }
            if (archive_entry_hardlink(entry) != nullptr) {
                fail(name, "是硬链接");
            }
            const auto type = archive_entry_filetype(entry);
            if (type == AE_IFLNK || archive_entry_symlink(entry) != nullptr) {
                fail(name, "是符号链接");
            }
            if (type != AE_IFREG && type != AE_IFDIR) {
                fail(name, "不是普通文件或文件夹");
            }
            // The header size is checked before writing; writeFile checks again for entries that
            // give no size or deliver more than they state.
            if (archive_entry_size_is_set(entry) &&
                static_cast<std::uint64_t>(archive_entry_size(entry)) > m_limits.maxFileBytes) {
                fail(name, "超过 " + std::to_string(m_limits.maxFileBytes >> 20) + " MiB");
            }
            // onEntry sees a name only after every check has passed and before anything for that
            // entry is written.
            if (onEntry) {
                onEntry(name);
            }
            // Built from the checked components, not the raw name, so the path stays below
            // m_target; links are refused, so the archive cannot plant one to redirect a later
            // entry.
            fs::path path = m_target;
            for (const std::string& part : parts) {
                path /= fs::u8path(part);
            }
            if (type == AE_IFDIR) {
                makeFolders(path, name);
            } else {
                // A file whose folders the archive does not list still gets its parent folders.
                makeFolders(path.parent_path(), name);
                writeFile(path, name);
            }
        }
    }

private:
    // Message: the archive path, the shown entry name when there is one, then the reason.
    [[noreturn]] void fail(const std::string& name, const std::string& what) const {
        std::string message = "压缩包“" + storage::DisplayPath(m_archivePath) + "”不能导入：";
        if (!name.empty()) {
            message += "条目“" + shownName(name) + "”";
        }
        throw ImportError(message + what + "。");
    }

    std::string archiveError() const {
        const char* text = archive_error_string(m_reader.get());
        return std::string("不是完好的 gzip 压缩的 tar 文件（") +
               shownName(text != nullptr ? text : "未知错误") + "）";
    }

    void makeFolders(const fs::path& folder, const std::string& name) const {
        std::error_code error;
        fs::create_directories(folder, error);
        // create_directories reports no error for an existing path, so symlink_status also refuses
        // one that is a link or a file.
        if (error || !fs::is_directory(fs::symlink_status(folder))) {
            fail(name, "无法建立文件夹（" + error.message() + "）");
        }
    }

    void writeFile(const fs::path& path, const std::string& name) {
        // O_EXCL turns a second entry with the same path into EEXIST instead of an overwrite;
        // O_NOFOLLOW refuses a link as the final component.
        storage::FileDescriptor out(
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (out.get() < 0) {
            if (errno == EEXIST) {
                fail(name, "重复出现");
            }
            storage::ThrowIoError("无法写入文件", path, errno);
        }
        std::vector<std::uint8_t> buffer(kReadPiece);
        std::uint64_t written = 0;
        for (;;) {
            if (cancelled(m_cancel)) {
                throw ImportCancelled();
            }
            const la_ssize_t got = archive_read_data(m_reader.get(), buffer.data(), buffer.size());
            if (got < 0) {
                fail(name, archiveError());
            }
            if (got == 0) {
                break;
            }
            written += static_cast<std::uint64_t>(got);
            // m_total sums over every file of the archive, so maxTotalBytes bounds the whole
            // unpack.
            m_total += static_cast<std::uint64_t>(got);
            // Both limits are checked before the piece is written, so no file on disk exceeds
            // them.
            if (written > m_limits.maxFileBytes) {
                fail(name, "超过 " + std::to_string(m_limits.maxFileBytes >> 20) + " MiB");
            }
            if (m_total > m_limits.maxTotalBytes) {
                fail(name, "解开后超过 " + std::to_string(m_limits.maxTotalBytes >> 20) + " MiB");
            }
            storage::WriteAll(out.get(), {buffer.data(), static_cast<std::size_t>(got)}, path);
        }
        // The close result is checked because a write error may surface only there.
        if (!out.close()) {
            storage::ThrowIoError("无法写入文件", path, errno);
        }
    }

    const fs::path& m_archivePath;
    const fs::path& m_target;
    const UnpackLimits& m_limits;
    const std::atomic<bool>* m_cancel;
    storage::FileDescriptor m_file;
    std::unique_ptr<archive, ArchiveCloser> m_reader;
    std::uint64_t m_total = 0;
};

/// True when the category folder `folder` is a real folder that holds
/// nothing but, at most, a catalog listing no library.
bool isUnusedCategory(const fs::path& folder) {
    std::error_code error;
    // A link to a folder, or a missing path, counts as not unused.
    if (!fs::is_directory(fs::symlink_status(folder, error))) {
        return false;
    }
    for (fs::directory_iterator it(folder, error), end; it != end; it.increment(error)) {
        if (error) {
            return false;
        }
        // The catalog name is matched in any Latin case; any other file or folder makes the
        // category used.
        const std::string name = storage::LowerLatin(it->path().filename().string());
        if (name != storage::kCatalogFile || !it->is_regular_file(error)) {
            return false;
        }
        try {
            const storage::CatalogListing listing = storage::ReadCatalogListing(it->path());
            // A catalog with skipped rows also counts as used, as does one that cannot be read.
            if (!listing.names.empty() || !listing.skipped.empty()) {
                return false;
            }
        } catch (const storage::Error&) {
            return false;
        }
    }
    // An empty folder gives true; an error during iteration gives false.
    return !error;
}

void renameOrThrow(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::rename(from, to, error);
    if (error) {
        throw storage::IoError("无法把“" + storage::DisplayPath(from) + "”移到“" +
                               storage::DisplayPath(to) + "”：" + error.message());
    }
}

} // namespace

// A category folder that does not exist passes; any other must be unused.
bool CollectionHoldsNoLibrary(const fs::path& root) {
    for (int number = storage::kFirstCategory; number <= storage::kLastCategory; ++number) {
        const fs::path folder = storage::CategoryFolder(root, number);
        std::error_code error;
        if (fs::symlink_status(folder, error).type() != fs::file_type::not_found &&
            !isUnusedCategory(folder)) {
            return false;
        }
    }
    return true;
}

// The result has the Subresource Integrity form: "sha512-" followed by the base64 of the digest.
std::string FileIntegrity(const fs::path& file, const std::atomic<bool>* cancel) {
    const storage::FileDescriptor fd(openWithoutBlocking(file));
    requireRegularFile(fd, file);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                          &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha512(), nullptr) != 1) {
        throw std::runtime_error("无法计算 sha512 摘要。");
    }
    std::vector<unsigned char> buffer(kReadPiece);
    for (;;) {
        if (cancelled(cancel)) {
            throw ImportCancelled();
        }
        // A read interrupted by a signal is retried.
        const ssize_t got = ::read(fd.get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            storage::ThrowIoError("无法读取文件", file, errno);
        }
        if (got == 0) {
            break;
        }
        EVP_DigestUpdate(context.get(), buffer.data(), static_cast<std::size_t>(got));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest, &length);
    // Base64 gives 4 characters per 3 bytes, rounded up, plus the NUL that EVP_EncodeBlock writes;
    // for sha512's 64 bytes that is 88 characters.
    unsigned char encoded[4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1];
    const int encodedLength = EVP_EncodeBlock(encoded, digest, static_cast<int>(length));
    return "sha512-" + std::string(reinterpret_cast<const char*>(encoded),
                                   static_cast<std::size_t>(encodedLength));
}

// Tries folder/package.json, then the parent's when folder is named dist. The first candidate that
// is a regular file of at most 1 MiB decides: without a string "version" the result is empty, and
// later candidates are not tried.
std::string PackageVersion(const fs::path& folder) {
    std::vector<fs::path> candidates{folder / "package.json"};
    if (folder.filename() == "dist") {
        candidates.push_back(folder.parent_path() / "package.json");
    }
    for (const fs::path& candidate : candidates) {
        std::error_code error;
        if (!fs::is_regular_file(candidate, error) ||
            fs::file_size(candidate, error) > kMaxPackageJsonBytes || error) {
            continue;
        }
        try {
            const std::vector<std::uint8_t> bytes = storage::ReadFileBytes(candidate);
            const nlohmann::json package = nlohmann::json::parse(bytes.begin(), bytes.end());
            if (package.is_object() && package.contains("version") &&
                package["version"].is_string()) {
                return package["version"].get<std::string>();
            }
        } catch (const std::exception&) {
            // Unreadable or not JSON: no version.
        }
        return {};
    }
    return {};
}

void UnpackPackage(const fs::path& archive, const fs::path& target, const UnpackLimits& limits,
                   const std::function<void(const std::string& name)>& onEntry,
                   const std::atomic<bool>* cancel) {
    Unpacker(archive, target, limits, cancel).run(onEntry);
}

// Moves each category folder found in `imported` into `root`. A category absent from root is moved
// in; an unused one is first moved aside into imported as "replaced-" plus its folder name, then
// replaced; a used one is left in place and reported as kept.
InstalledCategories InstallCategories(const fs::path& imported, const fs::path& root) {
    struct Move {
        fs::path from;
        fs::path to;
        fs::path aside; ///< where the replaced unused folder went; empty: none
    };
    std::vector<Move> moves;
    InstalledCategories result;
    try {
        for (int number = storage::kFirstCategory; number <= storage::kLastCategory; ++number) {
            const fs::path from = storage::CategoryFolder(imported, number);
            std::error_code error;
            if (!fs::is_directory(fs::symlink_status(from, error))) {
                continue;
            }
            const fs::path to = storage::CategoryFolder(root, number);
            const fs::file_status status = fs::symlink_status(to, error);
            if (status.type() == fs::file_type::not_found) {
                // An error here is ignored; the rename that follows then fails and throws.
                fs::create_directories(to.parent_path(), error);
                renameOrThrow(from, to);
                moves.push_back({from, to, {}});
            } else if (isUnusedCategory(to)) {
                const fs::path aside =
                    imported / ("replaced-" + storage::CategoryFolderName(number));
                renameOrThrow(to, aside);
                // Recorded before the second rename, so if that rename fails the old folder is
                // still moved back.
                moves.push_back({{}, to, aside});
                renameOrThrow(from, to);
                moves.back().from = from;
            } else {
                result.kept.push_back(number);
                continue;
            }
            result.added.push_back(number);
        }
    } catch (...) {
        std::error_code ignored;
        // Undone in reverse: each new folder goes back to `imported`, then any set-aside folder
        // returns to its place. Errors are ignored so every move is tried, and the first exception
        // is rethrown.
        for (auto it = moves.rbegin(); it != moves.rend(); ++it) {
            if (!it->from.empty()) {
                fs::rename(it->to, it->from, ignored);
            }
            if (!it->aside.empty()) {
                fs::rename(it->aside, it->to, ignored);
            }
        }
        throw;
    }
    return result;
}

} // namespace poetryimport
