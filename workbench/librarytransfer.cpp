#include "workbench/librarytransfer.h"

#include "storage/catalog.h"
#include "storage/container.h"
#include "storage/errors.h"
#include "storage/fileio.h"
#include "storage/textfile.h"
#include "workbench/workbenchmodel.h"

#include <system_error>
#include <vector>

namespace workbench {
namespace {

std::string Utf8(const std::u8string& text) {
    return std::string(text.begin(), text.end());
}

} // namespace

ImportResult ImportLibraryFile(const std::filesystem::path& categoryFolder,
                               const std::filesystem::path& source) {
    ImportResult result;
    result.name = Utf8(source.stem().u8string());
    std::error_code error;
    if (!std::filesystem::is_regular_file(source, error)) {
        result.outcome = ImportOutcome::Missing;
        return result;
    }
    if (const auto problem = storage::LibraryNameProblem(result.name)) {
        result.reason = *problem;
        return result;
    }
    try {
        const std::vector<std::uint8_t> bytes = storage::ReadFileBytes(source);
        storage::Container library;
        try {
            library.LoadFromMemory(bytes, storage::DisplayPath(source.filename()));
        } catch (const storage::FormatError& notContainer) {
            result.outcome = ImportOutcome::NotALibrary;
            result.reason = notContainer.what();
            return result;
        }
        if (library.GetCount() == 0) {
            result.outcome = ImportOutcome::NotALibrary;
            result.reason = "文件中没有任何内容。";
            return result;
        }
        const std::filesystem::path target = storage::LibraryPath(categoryFolder, result.name);
        if (!storage::WriteNewFile(target, bytes)) {
            result.reason = "库文件“" + Utf8(target.filename().u8string()) + "”已经存在。";
            return result;
        }
        result.outcome = ImportOutcome::Copied;
    } catch (const storage::IoError& failure) {
        result.reason = failure.what();
    }
    return result;
}

bool ExportLibraryFile(const std::filesystem::path& source, const std::filesystem::path& target) {
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(target, error))) {
        return false;
    }
    return storage::WriteNewFile(target, storage::ReadFileBytes(source));
}

void SaveTextFile(const std::filesystem::path& path, std::u16string_view text) {
    storage::Lines lines = PaneTextToLines(text);
    if (lines.size() == 1 && lines.front().empty()) {
        // The single empty line of an empty entry shows as an empty pane.
        lines.clear();
    }
    storage::WriteTextFile(path, lines);
}

} // namespace workbench
