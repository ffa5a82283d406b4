// Moving data between a category and the rest of the file system, without
// widgets: library files copied in and out byte for byte, and the main text
// of an entry written as a plain-text file.
//
// A library file is never replaced: a copy onto an existing file fails and
// leaves that file as it was.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace workbench {

/// How the import of one library file ended.
enum class ImportOutcome {
    Copied,      ///< copied in as a new library file
    Failed,      ///< not copied: a read or write failed, or the name cannot be a library name
    NameTaken,   ///< not copied: a library file of that name exists
    NotALibrary, ///< not copied: the file is not a library container
    Missing,     ///< the file was not there any more; nothing to report
};

struct ImportResult {
    ImportOutcome outcome = ImportOutcome::Failed;
    /// The library name: the file's name without folder and extension (UTF-8).
    std::string name;
    /// Why it was not copied (for Failed and NotALibrary).
    std::string reason;
};

/// Copies the library file `source` into `categoryFolder` as the file of the
/// library named after it (its extension replaced by ".qmc"), or named
/// `name` when one is given. The bytes are
/// checked to be a container with at least one item, then written as they
/// are; an existing file of that name, whatever its letter case, is never
/// replaced (so a file of the folder itself cannot be imported).
ImportResult ImportLibraryFile(const std::filesystem::path& categoryFolder,
                               const std::filesystem::path& source, std::string_view name = {});

/// A name for a library that would import as `name` while that name is
/// taken: "<name>（2）", "<name>（3）", … the first with no library file in
/// `categoryFolder` (whatever its letter case) and not in `listed`.
std::string FreeLibraryName(const std::filesystem::path& categoryFolder, std::string_view name,
                            const std::vector<std::string>& listed);

/// Copies the library file `source` to `target` byte for byte. Returns false,
/// writing nothing, when a file exists at `target`; storage::IoError when the
/// source cannot be read or the target cannot be written.
bool ExportLibraryFile(const std::filesystem::path& source, const std::filesystem::path& target);

/// Writes `text` to `path` as stored lines (GB18030), every line followed by
/// CR LF, replacing a file of that name. A text that shows nothing (empty,
/// or the single empty line of an empty entry) gives a file of zero bytes.
/// storage::IoError when the file cannot be written.
void SaveTextFile(const std::filesystem::path& path, std::u16string_view text);

} // namespace workbench
