// The settings file of the workbench: "QMSystem\System\QMsystem.dll" below the
// collection root, an INI text in GB18030 whatever its extension
// (docs/formats.md, "INI files").
//
// Three ways of touching it are in use and give the same results when mixed,
// because each of them goes through the file itself and never through a cache
// that could go stale:
//   - start-up (and the bookmark menu) reads the whole file once: Load();
//   - exit reads the whole file, changes the reading position and the window
//     size in that copy and writes the whole copy back: Load(), Save();
//   - single changes while the program runs (skin, mode, bookmarks) open the
//     file afresh for every key: SettingsAccess().
// Plain C++: no Qt here, so the rules are tested without a window.
#pragma once

#include "storage/inifile.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

class SettingsFile {
public:
    /// The settings file of the collection below `collectionRoot`.
    explicit SettingsFile(std::filesystem::path collectionRoot);

    const std::filesystem::path& collectionRoot() const { return m_root; }

    /// The file's path; an existing file or folder is found whatever the case
    /// of its name.
    std::filesystem::path path() const;

    /// Creates "QMSystem\System" when it is missing. A failure is ignored
    /// (later writes then fail); returns whether the folder exists afterwards.
    bool EnsureFolder() const;

    /// The whole file in memory; a missing file gives an empty copy.
    /// storage::IoError when the file exists but cannot be read.
    storage::IniFile Load() const;

    /// Writes the whole copy back, atomically (storage::IoError on failure).
    void Save(const storage::IniFile& copy) const;

    /// One single change or read, through a fresh open of the file, after
    /// creating "QMSystem\System" when missing:
    ///   "w" writes `value` under `key` in `section`,
    ///   "d" deletes `key` from `section`,
    ///   "r" reads `key` of `section`, the empty string when absent.
    /// Returns the value read, trimmed of leading and trailing blanks and
    /// control characters, and the empty string for "w" and "d". The file is
    /// rewritten only when the change alters it. A file that cannot be read
    /// or written makes the access do nothing (a read gives the empty string):
    /// settings never stop the program. Names or values that cannot be stored
    /// so as to read back unchanged throw storage::Error; any other mode
    /// throws std::invalid_argument.
    std::string SettingsAccess(std::string_view mode, std::string_view section,
                               std::string_view key, std::string_view value = {}) const;

private:
    std::filesystem::path m_root;
};

} // namespace platform
