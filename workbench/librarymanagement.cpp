/*
 * Carries out the file side of a category's library commands: checking names against the
 * selector's list and the catalog, creating, renaming, locating and deleting a library file, and
 * rewriting the catalog. Every routine builds its library path with storage::LibraryPath from the
 * folder and the name. Creating and renaming test for a file at the target path first, so nothing
 * already there is replaced. Errors reach the caller as storage exceptions, and no state is kept
 * between calls.
 */
#include "workbench/librarymanagement.h"

#include "storage/catalog.h"
#include "storage/errors.h"
#include "storage/fileio.h"
#include "storage/inifile.h"
#include "storage/librarylayout.h"
#include "storage/textcodec.h"

#include <cerrno>
#include <cstring>
#include <system_error>

namespace workbench {
namespace {

std::string FileName(const std::filesystem::path& path) {
    return storage::DisplayPath(path.filename());
}

// symlink_status does not follow links, so a dangling link at the path also counts as existing. A
// status error gives false.
bool Exists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// is_regular_file follows links, so a link to a regular file counts as a file. Any error gives
// false.
bool IsFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

} // namespace

bool SameLibraryName(std::string_view a, std::string_view b) {
    return storage::LowerLatin(storage::TrimBlanks(a)) ==
           storage::LowerLatin(storage::TrimBlanks(b));
}

bool CatalogListsName(const std::filesystem::path& categoryFolder, std::string_view name) {
    return storage::CatalogHasName(storage::CatalogPath(categoryFolder), storage::kCatalogSection,
                                   name);
}

bool LibraryNameTaken(const std::vector<std::string>& listed,
                      const std::filesystem::path& categoryFolder, std::string_view name) {
    // The selector's names are checked first, and the catalog is read only when none of them
    // matches, so a name found in either one counts as taken.
    for (const std::string& item : listed) {
        if (SameLibraryName(item, name)) {
            return true;
        }
    }
    return CatalogListsName(categoryFolder, name);
}

bool CreateLibraryFile(const std::filesystem::path& categoryFolder, std::string_view name) {
    // The name is checked before the path is built, so a bad name throws before any file is looked
    // at or written.
    storage::CheckLibraryName(name);
    const std::filesystem::path file = storage::LibraryPath(categoryFolder, name);
    if (Exists(file)) {
        return false;
    }
    // The container stores the name converted to GB18030, while the path is built from the UTF-8
    // name.
    const storage::Container library = storage::NewLibraryContainer(storage::Utf8ToGb18030(name));
    return storage::WriteNewFile(file, library.SaveToMemory());
}

std::filesystem::path RenameLibraryFile(const std::filesystem::path& categoryFolder,
                                        std::string_view oldName, std::string_view newName) {
    // Both names are checked before any path is used, so a bad name leaves the folder untouched.
    storage::CheckLibraryName(oldName);
    storage::CheckLibraryName(newName);
    const std::filesystem::path from = storage::LibraryPath(categoryFolder, oldName);
    if (!IsFile(from)) {
        throw storage::Error("库文件“" + FileName(from) + "”不存在。");
    }
    const std::filesystem::path to = storage::LibraryPath(categoryFolder, newName);
    if (Exists(to)) {
        throw storage::Error("库文件“" + FileName(to) + "”已经存在。");
    }
    storage::MoveFileNoReplace(from, to);
    return to;
}

std::filesystem::path ExistingLibraryFile(const std::filesystem::path& categoryFolder,
                                          std::string_view name) {
    storage::CheckLibraryName(name);
    std::filesystem::path file = storage::LibraryPath(categoryFolder, name);
    if (!IsFile(file)) {
        throw storage::Error("库文件“" + FileName(file) + "”不存在。");
    }
    return file;
}

void DeleteLibraryFile(const std::filesystem::path& categoryFolder, std::string_view name) {
    const std::filesystem::path file = ExistingLibraryFile(categoryFolder, name);
    std::error_code error;
    if (!std::filesystem::remove(file, error)) {
        // remove returns false without an error when nothing was at the path. ENOENT stands for
        // that case, since error.value() would then be 0.
        storage::ThrowIoError("无法删除文件", file, error ? error.value() : ENOENT);
    }
}

void WriteCategoryCatalog(const std::filesystem::path& categoryFolder,
                          const std::vector<std::string>& names) {
    // This uses the same catalog path and section that CatalogListsName reads, so a name written
    // here is found there.
    storage::RewriteCatalog(storage::CatalogPath(categoryFolder), storage::kCatalogSection, names);
}

} // namespace workbench
