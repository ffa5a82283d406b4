// Category folders and their catalogs.
//
// The collection root holds one folder per category ("QMSystem\0001" …
// "QMSystem\0010"); each holds the library files ("<name>.qmc") and the catalog
// "sys.lik", an INI file whose section "01" lists the library names under the
// keys 0, 1, 2, … in display order. See docs/formats.md, "Catalog".
// Names are UTF-8 here and GB18030 in the file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace storage {

inline constexpr std::string_view kCollectionFolder = "QMSystem";
inline constexpr std::string_view kCatalogFile = "sys.lik";
inline constexpr std::string_view kCatalogSection = "01";
inline constexpr std::string_view kLibraryExtension = ".qmc";
/// The value that makes the combined catalog routine rewrite instead of test.
inline constexpr std::string_view kRewriteCatalogValue = "^&*1";
inline constexpr int kFirstCategory = 1;
inline constexpr int kLastCategory = 10;

/// The folder name of category `number`: four digits with leading zeros.
std::string CategoryFolderName(int number);

/// The folder of category `number` below `root` (found whatever its case).
std::filesystem::path CategoryFolder(const std::filesystem::path& root, int number);
/// The catalog file of a category folder (found whatever its case).
std::filesystem::path CatalogPath(const std::filesystem::path& categoryFolder);
/// The file of library `name` in a category folder (found whatever its case).
std::filesystem::path LibraryPath(const std::filesystem::path& categoryFolder,
                                  std::string_view name);

/// True when `name` can be a library of `categoryFolder`: it passes
/// LibraryNameProblem and its file lies directly inside the folder.
bool IsLibraryInFolder(const std::filesystem::path& categoryFolder, std::string_view name);

/// What a catalog lists, split by IsLibraryInFolder for the catalog's folder.
struct CatalogListing {
    std::vector<std::string> names;   ///< usable library names, catalog order
    std::vector<std::string> skipped; ///< names that would lead outside the folder
                                      ///< or are no file name ("../x", "/abs", "a/b", "..")
};

/// The names listed in the catalog: the values of keys 0, 1, … of section
/// "01", up to the first key that is missing or empty. A missing catalog
/// lists nothing. Names that could lead outside the category folder (see
/// IsLibraryInFolder) are never used as libraries: they go to `skipped`, for
/// the window to name once, so that no command opens, writes, renames or
/// deletes through them.
CatalogListing ReadCatalogListing(const std::filesystem::path& catalog);
/// The usable names of ReadCatalogListing.
std::vector<std::string> ReadCatalog(const std::filesystem::path& catalog);

/// True when a name listed in `section` equals `candidate`, both trimmed and
/// compared without regard to the case of Latin letters.
bool CatalogHasName(const std::filesystem::path& catalog, std::string_view section,
                    std::string_view candidate);

/// Replaces `section` by keys 0 … n-1 holding `names`; nothing else in the file
/// changes. The file is created when missing; with no names the section is
/// simply removed. Error when a name cannot be stored; IoError on write failure.
void RewriteCatalog(const std::filesystem::path& catalog, std::string_view section,
                    const std::vector<std::string>& names);

/// The workbench's combined routine: the value "^&*1" rewrites `section` from
/// `selectorNames` and answers false; any other value is a candidate to test.
bool CatalogHasNameOrRewrite(const std::filesystem::path& catalog, std::string_view section,
                             std::string_view value, const std::vector<std::string>& selectorNames);

/// Why `name` (UTF-8, already trimmed) cannot be a library name, or nothing when
/// it can: empty, ".", "..", a path separator, a control character, or one of
/// : * ? " < > | would put the file outside its folder or fail half-way.
std::optional<std::string> LibraryNameProblem(std::string_view name);
/// Throws storage::Error with the problem of LibraryNameProblem.
void CheckLibraryName(std::string_view name);

} // namespace storage
