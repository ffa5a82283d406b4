/*
 * Checks and imports a chinese-poetry dataset given as a .tgz file or as a folder. CheckDataset()
 * only inspects. For a file it compares the integrity digest with the pinned value, and for a
 * folder it reads the package version. A mismatch gives a warning for the caller to put to the
 * user, not an exception. ImportDataset() unpacks an archive and imports into a private work
 * folder under the collection root. It then installs the categories into the root and may write
 * welcome settings. Progress goes through an optional callback, and cancellation is polled through
 * an atomic flag that the poetryimport calls also get.
 */
#include "workbench/datasetimport.h"

#include "platform/settings.h"
#include "storage/errors.h"
#include "storage/fileio.h"
#include "workbench/startupsettings.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace workbench {
namespace {

namespace fs = std::filesystem;
using poetryimport::ImportCancelled;
using poetryimport::ImportError;

/// A folder of the import's own below the collection root, removed with all
/// it holds when the import ends, however it ends.
class WorkFolder {
public:
    // The create_directories error is ignored: if the root is still missing, mkdtemp fails and its
    // errno is reported. mkdtemp replaces the trailing XXXXXX in the writable string in place and
    // creates a unique folder.
    explicit WorkFolder(const fs::path& root) {
        std::error_code error;
        fs::create_directories(root, error);
        std::string pattern = (root / ".quillmere-import-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            storage::ThrowIoError("无法在诗文集中建立临时文件夹", root, errno);
        }
        m_path = pattern;
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    // The error_code form keeps the destructor from throwing, including while an import exception
    // unwinds.
    ~WorkFolder() {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// A null flag means the import cannot be cancelled.
void checkCancel(const std::atomic<bool>* cancel) {
    if (cancel != nullptr && cancel->load()) {
        throw ImportCancelled();
    }
}

} // namespace

DatasetCheck CheckDataset(const fs::path& source, const std::atomic<bool>* cancel) {
    const std::string shown = storage::DisplayPath(source);
    std::error_code error;
    const fs::file_status status = fs::status(source, error);
    DatasetCheck check;
    // A path whose status cannot be read is neither a regular file nor a folder, so it ends in the
    // ImportError below.
    if (fs::is_regular_file(status)) {
        check.archive = true;
        if (poetryimport::FileIntegrity(source, cancel) != poetryimport::kPinnedIntegrity) {
            check.warning = "“" + shown + "”的 sha512 摘要与 chinese-poetry " +
                            std::string(poetryimport::kPinnedVersion) +
                            " 的固定值不符：它是另一个版本或已损坏，导入的结果可能不完整或有误。"
                            "仍要导入吗？";
        }
        return check;
    }
    if (!fs::is_directory(status)) {
        throw ImportError("“" + shown + "”既不是 chinese-poetry 的 .tgz 文件，也不是其文件夹。");
    }
    const fs::path dataset = poetryimport::FindDatasetFolder(source);
    // The version is looked for at the given folder first, then in the dataset folder found below
    // it.
    std::string version = poetryimport::PackageVersion(source);
    if (version.empty()) {
        version = poetryimport::PackageVersion(dataset);
    }
    // No version gives one warning and a different version another; the pinned version gives none.
    if (version.empty()) {
        check.warning = "“" + shown + "”中没有可读的 package.json，无法确认它是 chinese-poetry " +
                        std::string(poetryimport::kPinnedVersion) +
                        "，导入的结果可能不完整或有误。仍要导入吗？";
    } else if (version != poetryimport::kPinnedVersion) {
        check.warning = "“" + shown + "”是 chinese-poetry " + version + "，不是核对过的 " +
                        std::string(poetryimport::kPinnedVersion) +
                        "，导入的结果可能不完整或有误。仍要导入吗？";
    }
    return check;
}

DatasetImportResult ImportDataset(const fs::path& source, bool archive, const fs::path& root,
                                  const std::function<void(const DatasetProgress&)>& progress,
                                  const std::atomic<bool>* cancel) {
    auto report = [&](DatasetProgress step) {
        if (progress) {
            progress(step);
        }
    };
    // Made before any work so that the unpacked files and the imported collection are removed on
    // every exit: a normal return, a cancel or an error.
    const WorkFolder work(root);
    fs::path dataset = source;
    if (archive) {
        const fs::path unpacked = work.path() / "package-files";
        fs::create_directory(unpacked);
        // Counts unpacked names for progress; the total is passed as 0 because the archive's size
        // in entries is not known ahead.
        std::size_t entries = 0;
        poetryimport::UnpackPackage(
            source, unpacked, {},
            [&](const std::string& name) {
                report({DatasetProgress::Stage::Unpacking, entries++, 0, name});
            },
            cancel);
        // npm puts everything below "package/".
        std::error_code error;
        // If the check fails, the folder counts as missing and the unpacked folder itself is used.
        dataset = fs::is_directory(unpacked / "package", error) ? unpacked / "package" : unpacked;
    }

    DatasetImportResult result;
    const fs::path imported = work.path() / "collection";
    poetryimport::ImportControl control;
    control.cancel = cancel;
    control.fileProgress = [&](const poetryimport::FileProgress& step) {
        report({DatasetProgress::Stage::Importing, step.done, step.total, step.file});
    };
    result.summary = poetryimport::ImportPoetry(dataset, imported, control);

    // A cancel that arrives during ImportPoetry still stops here, before InstallCategories writes
    // into the root.
    checkCancel(cancel);
    report({DatasetProgress::Stage::Installing, 0, 0, {}});
    result.categories = poetryimport::InstallCategories(imported, root);
    const auto& added = result.categories.added;
    // Welcome settings are written only when the welcome's category is among the categories this
    // import added.
    if (std::find(added.begin(), added.end(), result.summary.welcome.category) != added.end()) {
        // A storage::Error here leaves welcomeWritten as it was and still returns the result.
        try {
            result.welcomeWritten = SeedWelcomeSettings(root, result.summary.welcome);
        } catch (const storage::Error&) {
            // The collection is complete; only the welcome is missing.
        }
    }
    return result;
}

bool SeedWelcomeSettings(const fs::path& root, const poetryimport::LibraryPlace& place) {
    // A category of 0 or below, or a library row below 0, means there is no welcome place.
    if (place.category <= 0 || place.library < 0) {
        return false;
    }
    const platform::SettingsFile settings(root);
    std::error_code error;
    // symlink_status does not follow links, so an existing settings file, or any symlink at its
    // path (even a dangling one), is left untouched.
    if (fs::exists(fs::symlink_status(settings.path(), error))) {
        return false;
    }
    settings.EnsureFolder();
    // The copy starts empty, so the saved file holds only what WriteExitSettings() writes for this
    // state.
    storage::IniFile copy;
    ExitState state;
    state.categoryShown = true;
    state.position = {place.category, place.library, 0, -1, 0};
    WriteExitSettings(copy, state);
    settings.Save(copy);
    return true;
}

} // namespace workbench
