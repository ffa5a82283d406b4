// The chinese-poetry package as npm delivers it (a gzip-compressed tar file,
// "chinese-poetry-2.0.1.tgz", whose entries lie below "package/") or
// unpacked: checking it, unpacking it safely, and moving the categories of a
// collection imported from it into an existing collection.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace poetryimport {

inline constexpr std::string_view kPinnedVersion = "2.0.1";
/// npm's integrity value of chinese-poetry 2.0.1, the sha512 of its .tgz in
/// base64. The same value as "integrity" in tools/prepare-collection.sh.
inline constexpr std::string_view kPinnedIntegrity =
    "sha512-KtYARvV7CWNtax0na9+Jn6PlhGgSoid7PWyDzXI4KsCEm2odZcqEQyval5koaLygZnM/"
    "EQ3lfJ//25K8p3uHNg==";

/// The integrity value npm gives a file: "sha512-" and the base64 of its
/// sha512. Reads only a regular file (storage::IoError naming it otherwise),
/// in pieces; when `cancel` becomes true between two pieces, throws
/// ImportCancelled.
std::string FileIntegrity(const std::filesystem::path& file,
                          const std::atomic<bool>* cancel = nullptr);

/// The "version" of the package.json of an unpacked package: `folder` is the
/// package folder or its dist folder. Empty when there is no such regular
/// file, it is larger than 1 MiB, or it holds no version string.
std::string PackageVersion(const std::filesystem::path& folder);

/// What an archive may hold before it is refused as not a dataset package.
/// The real package holds 2,248 files, the largest 4.2 MB, 350 MB in all.
struct UnpackLimits {
    std::size_t maxEntries = 20000;
    std::uint64_t maxFileBytes = std::uint64_t{64} << 20;
    std::uint64_t maxTotalBytes = std::uint64_t{2} << 30;
    std::size_t maxNameBytes = 1024;
    std::size_t maxDepth = 16;
};

/// Unpacks the gzip-compressed tar file `archive` into `target`, an existing
/// empty folder. Only folders and regular files are unpacked; names are
/// checked before they become paths. The archive is refused (ImportError
/// naming it and the entry, after which `target` may hold a part of it, for
/// the caller to remove) for: a name that is empty, absolute, holds "..",
/// a backslash or a control character, or is longer or deeper than the
/// limits; a symbolic or hard link, device, FIFO or other special entry; a
/// name that is already unpacked; a file larger than the limit or an archive
/// larger in all; more entries than the limit; an archive that is not
/// gzip-compressed tar or is damaged. `onEntry` is called with each entry's
/// name before it is unpacked. When `cancel` becomes true between two entries
/// or while one is written, throws ImportCancelled.
void UnpackPackage(const std::filesystem::path& archive, const std::filesystem::path& target,
                   const UnpackLimits& limits = {},
                   const std::function<void(const std::string& name)>& onEntry = {},
                   const std::atomic<bool>* cancel = nullptr);

/// What InstallCategories did, by category number.
struct InstalledCategories {
    std::vector<int> added; ///< moved into the collection
    std::vector<int> kept;  ///< the collection's own folder stayed
};

/// Moves the category folders QMSystem/0001 … QMSystem/0010 of the collection
/// at `imported` into the collection at `root` where the collection has no
/// such folder, or an unused one: one that holds nothing but, at most, a
/// catalog (sys.lik) that lists no library. An unused folder is replaced
/// (moved aside into `imported` first); every other folder of `root` stays
/// exactly as it is, with all it holds. `imported` must be on the same file
/// system as `root` (below it), since folders are renamed, not copied. On a
/// failure every move made is undone before the error passes on, so `root`
/// is as before.
InstalledCategories InstallCategories(const std::filesystem::path& imported,
                                      const std::filesystem::path& root);

/// True when no category folder QMSystem/0001 … QMSystem/0010 of the
/// collection at `root` is in use: each is missing or holds nothing but, at
/// most, a catalog listing no library (a collection made on first start).
bool CollectionHoldsNoLibrary(const std::filesystem::path& root);

} // namespace poetryimport
