// The library commands of a category on its folder, without widgets: a new
// library file, renaming and deleting a library file, and writing the
// category's catalog from the names of the library selector.
//
// Library names are UTF-8 here (GB18030 in the files). No routine ever
// replaces an existing file: a new library or a new name that is taken is
// refused, whatever the letter case of the file already there.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace workbench {

/// Whether `a` and `b` name the same library: equal once trimmed and with
/// Latin letters lower-cased (Chinese characters compare as they are).
bool SameLibraryName(std::string_view a, std::string_view b);

/// Whether the catalog of `categoryFolder` lists `name` (see SameLibraryName).
/// A missing catalog lists nothing.
bool CatalogListsName(const std::filesystem::path& categoryFolder, std::string_view name);

/// Whether `name` is taken in `categoryFolder`: listed in `listed` (the
/// library selector's names) or in the catalog. The two agree but for a
/// catalog write that failed.
bool LibraryNameTaken(const std::vector<std::string>& listed,
                      const std::filesystem::path& categoryFolder, std::string_view name);

/// Writes the file of the new library `name` into `categoryFolder`: the
/// container in the older five-item layout that the first load upgrades.
/// Returns false, writing nothing, when a file of that name exists. Throws
/// storage::Error, before anything is written, when `name` cannot be a
/// library name, and storage::IoError when the file cannot be written.
bool CreateLibraryFile(const std::filesystem::path& categoryFolder, std::string_view name);

/// Renames the file of library `oldName` to the file of `newName`, both in
/// `categoryFolder`, and returns the new path. Only that file is touched.
/// Throws storage::Error with the reason, changing nothing, when `newName`
/// cannot be a library name, the old file is missing, a file of the new name
/// exists, or the system refuses the rename.
std::filesystem::path RenameLibraryFile(const std::filesystem::path& categoryFolder,
                                        std::string_view oldName, std::string_view newName);

/// The file of library `name` in `categoryFolder`, which the window moves to
/// the trash. Throws storage::Error with the reason when `name` cannot be a
/// library name or the file is missing.
std::filesystem::path ExistingLibraryFile(const std::filesystem::path& categoryFolder,
                                          std::string_view name);

/// Deletes the file of library `name` in `categoryFolder`. Throws
/// storage::Error with the reason when it is missing or cannot be deleted.
void DeleteLibraryFile(const std::filesystem::path& categoryFolder, std::string_view name);

/// The catalog of `categoryFolder` := `names`, in that order.
void WriteCategoryCatalog(const std::filesystem::path& categoryFolder,
                          const std::vector<std::string>& names);

} // namespace workbench
