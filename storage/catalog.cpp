/*
 * Maps category numbers and library names to paths inside a collection folder and reads and
 * rewrites catalogs, ini files whose sections list names under the keys 0, 1, 2 and so on. Paths
 * go through ResolvePath, so the letter case of folders and files need not match. Library names
 * are checked by LibraryNameProblem, and catalog names that fail the check are set aside as
 * skipped rather than used. Each catalog query loads the file afresh; RewriteCatalog replaces one
 * section and saves the file.
 */
#include "storage/catalog.h"

#include "storage/casepath.h"
#include "storage/errors.h"
#include "storage/inifile.h"

#include <cstdio>

namespace storage {

// Pads to four digits, so 7 gives "0007" while 12345 stays "12345"; the 16-byte buffer holds any
// int with its sign.
std::string CategoryFolderName(int number) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d", number);
    return buffer;
}

std::filesystem::path CategoryFolder(const std::filesystem::path& root, int number) {
    // The backslash is a separator for ResolvePath, so both components are matched regardless of
    // case.
    return ResolvePath(root, std::string(kCollectionFolder) + "\\" + CategoryFolderName(number));
}

std::filesystem::path CatalogPath(const std::filesystem::path& categoryFolder) {
    return ResolvePath(categoryFolder, kCatalogFile);
}

std::filesystem::path LibraryPath(const std::filesystem::path& categoryFolder,
                                  std::string_view name) {
    // The name is one component even if it held a separator; callers check
    // names before creating files, and a lookup must never leave the folder.
    const std::string file = std::string(name) + std::string(kLibraryExtension);
    // Such names skip the case-insensitive lookup, so ResolvePath never splits them into
    // components or follows "..".
    if (file.find_first_of("/\\") != std::string::npos || name == "." || name == "..") {
        return categoryFolder / file;
    }
    return ResolvePath(categoryFolder, file);
}

namespace {

/// The names of keys 0, 1, … of `section`, up to the first key that is
/// missing or empty, read from one index of the section.
std::vector<std::string> listedNames(const IniFile& ini, std::string_view section) {
    // The section is read once; a missing key or an empty value ends the list, so keys 0, 1 and 3
    // give two names.
    const auto values = ini.Values(section);
    std::vector<std::string> names;
    for (std::size_t key = 0;; ++key) {
        const auto found = values.find(std::to_string(key));
        if (found == values.end() || found->second.empty()) {
            break;
        }
        names.push_back(found->second);
    }
    return names;
}

} // namespace

bool IsLibraryInFolder(const std::filesystem::path& categoryFolder, std::string_view name) {
    if (LibraryNameProblem(name)) {
        return false;
    }
    // Decided on the name alone (no folder listing per name): the file name
    // must be one plain component, so the folder joined with it, whatever
    // case the lookup finds, stays directly inside the folder.
    const std::filesystem::path file(std::string(name) + std::string(kLibraryExtension));
    const std::filesystem::path joined = categoryFolder / file;
    // Comparing against the parent of folder/"x" lets the library normalise both sides, so a
    // trailing separator on categoryFolder does not cause a mismatch.
    return file.is_relative() && file == file.filename() && file != "." && file != ".." &&
           joined.parent_path() == (categoryFolder / "x").parent_path();
}

CatalogListing ReadCatalogListing(const std::filesystem::path& catalog) {
    const std::filesystem::path folder = catalog.parent_path();
    CatalogListing listing;
    for (std::string& name : listedNames(IniFile::Load(catalog), kCatalogSection)) {
        (IsLibraryInFolder(folder, name) ? listing.names : listing.skipped)
            .push_back(std::move(name));
    }
    return listing;
}

std::vector<std::string> ReadCatalog(const std::filesystem::path& catalog) {
    return ReadCatalogListing(catalog).names;
}

bool CatalogHasName(const std::filesystem::path& catalog, std::string_view section,
                    std::string_view candidate) {
    // Only the candidate is trimmed, while both sides have Latin letters lowered, so " Poems "
    // matches a listed "poems".
    const std::string wanted = LowerLatin(TrimBlanks(candidate));
    for (const std::string& name : listedNames(IniFile::Load(catalog), section)) {
        if (LowerLatin(name) == wanted) {
            return true;
        }
    }
    return false;
}

void RewriteCatalog(const std::filesystem::path& catalog, std::string_view section,
                    const std::vector<std::string>& names) {
    IniFile ini = IniFile::Load(catalog);
    std::vector<std::pair<std::string, std::string>> entries;
    entries.reserve(names.size());
    // Keys are renumbered from 0 in the given order so listedNames reads them all back, unless a
    // name is empty, which ends the list when it is read.
    for (std::size_t i = 0; i < names.size(); ++i) {
        entries.emplace_back(std::to_string(i), names[i]);
    }
    ini.ReplaceSection(section, entries);
    ini.Save(catalog);
}

bool CatalogHasNameOrRewrite(const std::filesystem::path& catalog, std::string_view section,
                             std::string_view value,
                             const std::vector<std::string>& selectorNames) {
    // The special value rewrites the section from selectorNames and reports no match; any other
    // value is looked up.
    if (value == kRewriteCatalogValue) {
        RewriteCatalog(catalog, section, selectorNames);
        return false;
    }
    return CatalogHasName(catalog, section, value);
}

std::optional<std::string> LibraryNameProblem(std::string_view name) {
    if (TrimBlanks(name).empty()) {
        return "库名不能为空。";
    }
    if (name == "." || name == "..") {
        return "库名不能是“.”或“..”。";
    }
    // Bytes are tested as unsigned, so bytes of 0x80 and above pass and multi-byte characters are
    // allowed; only ASCII control bytes are refused.
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F) {
            return "库名不能含有控制字符。";
        }
    }
    if (name.find_first_of("\\/:*?\"<>|") != std::string_view::npos) {
        return "库名不能含有下列字符：\\ / : * ? \" < > |";
    }
    return std::nullopt;
}

void CheckLibraryName(std::string_view name) {
    // The thrown message holds both the rejected name and the problem text.
    if (const auto problem = LibraryNameProblem(name)) {
        throw Error("“" + std::string(name) + "”不能作为库名：" + *problem);
    }
}

} // namespace storage
