/*
 * Copies library files into and out of a category folder, finds a free numbered name for an import
 * whose name is taken, and writes an entry's text as a file. ImportLibraryFile reports its
 * expected cases through an ImportResult. It settles the name, checks that the source exists and
 * the name is valid, and checks that the bytes load as a non-empty container. Only then does it
 * write those bytes unchanged with storage::WriteNewFile.
 */
#include "workbench/librarytransfer.h"

#include "storage/catalog.h"
#include "storage/container.h"
#include "storage/errors.h"
#include "storage/fileio.h"
#include "storage/textfile.h"
#include "workbench/librarymanagement.h"
#include "workbench/workbenchmodel.h"

#include <algorithm>
#include <system_error>
#include <vector>

namespace workbench {
namespace {

// The u8string's bytes are copied unchanged, so the std::string holds UTF-8.
std::string Utf8(const std::u8string& text) {
    return std::string(text.begin(), text.end());
}

} // namespace

ImportResult ImportLibraryFile(const std::filesystem::path& categoryFolder,
                               const std::filesystem::path& source, std::string_view name) {
    ImportResult result;
    // Example: with no name given, a source named 全宋词.qmc gives 全宋词. stem drops the folder and
    // only the last extension.
    result.name = name.empty() ? Utf8(source.stem().u8string()) : std::string(name);
    std::error_code error;
    // A missing source, or a status error, is reported as Missing before the name is checked.
    if (!std::filesystem::is_regular_file(source, error)) {
        result.outcome = ImportOutcome::Missing;
        return result;
    }
    // A bad name leaves the outcome at its default, Failed, with the problem as the reason.
    if (const auto problem = storage::LibraryNameProblem(result.name)) {
        result.reason = *problem;
        return result;
    }
    try {
        const std::vector<std::uint8_t> bytes = storage::ReadFileBytes(source);
        storage::Container library;
        try {
            // Only FormatError means the file is not a library. An IoError from reading or writing
            // reaches the outer catch and leaves the outcome Failed.
            library.LoadFromMemory(bytes, storage::DisplayPath(source.filename()));
        } catch (const storage::FormatError& notContainer) {
            result.outcome = ImportOutcome::NotALibrary;
            result.reason = notContainer.what();
            return result;
        }
        // A container that loads but holds no items is refused as well.
        if (library.GetCount() == 0) {
            result.outcome = ImportOutcome::NotALibrary;
            result.reason = "文件中没有任何内容。";
            return result;
        }
        const std::filesystem::path target = storage::LibraryPath(categoryFolder, result.name);
        // A false from WriteNewFile is read as a file of that name being there. The bytes written
        // are the ones read, not a re-save of the loaded container.
        if (!storage::WriteNewFile(target, bytes)) {
            result.outcome = ImportOutcome::NameTaken;
            result.reason = "库文件“" + Utf8(target.filename().u8string()) + "”已经存在。";
            return result;
        }
        result.outcome = ImportOutcome::Copied;
    } catch (const storage::IoError& failure) {
        result.reason = failure.what();
    }
    return result;
}

std::string FreeLibraryName(const std::filesystem::path& categoryFolder, std::string_view name,
                            const std::vector<std::string>& listed) {
    // The loop ends at the first free candidate. Numbering starts at 2, in full-width brackets:
    // 全宋词 gives 全宋词（2）.
    for (int number = 2;; ++number) {
        std::string candidate = std::string(name) + "（" + std::to_string(number) + "）";
        std::error_code error;
        // A candidate must be free on both sides: symlink_status finds even a dangling link, and
        // listed names compare through SameLibraryName.
        const bool fileThere = std::filesystem::exists(std::filesystem::symlink_status(
            storage::LibraryPath(categoryFolder, candidate), error));
        const bool isListed =
            std::any_of(listed.begin(), listed.end(), [&](const std::string& other) {
                return SameLibraryName(other, candidate);
            });
        if (!fileThere && !isListed) {
            return candidate;
        }
    }
}

bool ExportLibraryFile(const std::filesystem::path& source, const std::filesystem::path& target) {
    std::error_code error;
    // symlink_status also finds a dangling link at the target.
    if (std::filesystem::exists(std::filesystem::symlink_status(target, error))) {
        return false;
    }
    return storage::WriteNewFile(target, storage::ReadFileBytes(source));
}

void SaveTextFile(const std::filesystem::path& path, std::u16string_view text) {
    storage::Lines lines = PaneTextToLines(text);
    // Example: text that splits into one empty line becomes zero lines, so the file is empty
    // rather than holding a single CR LF.
    if (lines.size() == 1 && lines.front().empty()) {
        // The single empty line of an empty entry shows as an empty pane.
        lines.clear();
    }
    storage::WriteTextFile(path, lines);
}

} // namespace workbench
