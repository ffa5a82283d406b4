// Small collections for the workbench's tests and benchmarks, written with
// the storage library: category folders, catalogs, libraries in the current
// and the older layout, and the settings file.
#pragma once

#include "storage/catalog.h"
#include "storage/container.h"
#include "storage/inifile.h"
#include "storage/librarylayout.h"
#include "storage/textcodec.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace collectionbuilder {

/// One entry, in UTF-8; lines separated by "\n".
struct Entry {
    std::string title;
    std::string text;
    std::string note;
};

inline storage::Lines StoredLines(std::string_view utf8) {
    storage::Lines lines;
    std::size_t start = 0;
    while (start <= utf8.size()) {
        const std::size_t end = utf8.find('\n', start);
        const std::string_view line = utf8.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        lines.push_back(storage::Utf8ToGb18030(line));
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

inline storage::ContainerItem Item(std::string_view description, std::string_view text) {
    return storage::ContainerItem(storage::Utf8ToGb18030(description), true, StoredLines(text));
}

/// A library in the layout of format `format`: 5 (and above) with a title
/// list at item 1; below 5 the older layout without one.
inline storage::Container MakeLibrary(const std::vector<Entry>& entries,
                                      std::string_view preface = "序",
                                      std::string_view prefaceNote = "", int format = 5) {
    storage::Container library;
    library.Add(storage::ContainerItem(std::to_string(format), true, {std::string()}));
    if (format >= storage::kLibraryFormat) {
        storage::Lines titles;
        for (const Entry& entry : entries) {
            titles.push_back(storage::Utf8ToGb18030(entry.title));
        }
        library.Add(storage::ContainerItem("L1", true, titles));
    }
    library.Add(Item(preface, preface));
    library.Add(Item("", prefaceNote));
    for (const Entry& entry : entries) {
        library.Add(Item(entry.title, entry.text));
        library.Add(Item("", entry.note));
    }
    return library;
}

/// `count` entries titled "<stem>1", "<stem>2", … with a short poem each.
inline std::vector<Entry> NumberedEntries(std::size_t count, std::string_view stem = "诗") {
    std::vector<Entry> entries;
    entries.reserve(count);
    for (std::size_t i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i);
        entries.push_back({std::string(stem) + n,
                           "白日依山尽，黄河入海流。\n欲穷千里目，更上一层楼。" + n, "注" + n});
    }
    return entries;
}

class Collection {
public:
    explicit Collection(std::filesystem::path root) : m_root(std::move(root)) {}
    const std::filesystem::path& root() const { return m_root; }

    std::filesystem::path categoryFolder(int category) const {
        return storage::CategoryFolder(m_root, category);
    }
    std::filesystem::path libraryFile(int category, std::string_view name) const {
        return storage::LibraryPath(categoryFolder(category), name);
    }

    /// Writes library `name` of `category` (folder created when missing).
    void writeLibrary(int category, std::string_view name,
                      const storage::Container& library) const {
        std::filesystem::create_directories(categoryFolder(category));
        library.SaveToFile(libraryFile(category, name));
    }

    /// Writes the catalog of `category` listing `names` in that order.
    void writeCatalog(int category, const std::vector<std::string>& names) const {
        std::filesystem::create_directories(categoryFolder(category));
        storage::RewriteCatalog(storage::CatalogPath(categoryFolder(category)),
                                storage::kCatalogSection, names);
    }

    /// Libraries written and listed in this order.
    void writeCategory(int category,
                       const std::vector<std::pair<std::string, storage::Container>>& libs) {
        std::vector<std::string> names;
        for (const auto& [name, library] : libs) {
            writeLibrary(category, name, library);
            names.push_back(name);
        }
        writeCatalog(category, names);
    }

    std::filesystem::path settingsFile() const {
        return m_root / "QMSystem" / "System" / "QMsystem.dll";
    }

    /// Writes the settings file from (section, key, value) triples.
    void writeSettings(
        const std::vector<std::tuple<std::string, std::string, std::string>>& values) const {
        std::filesystem::create_directories(settingsFile().parent_path());
        storage::IniFile ini;
        for (const auto& [section, key, value] : values) {
            ini.Write(section, key, value);
        }
        ini.Save(settingsFile());
    }

    storage::IniFile readSettings() const { return storage::IniFile::Load(settingsFile()); }

private:
    std::filesystem::path m_root;
};

} // namespace collectionbuilder
