/*
 * Decides where the collection and the program's shipped files are found. ProgramFolder reads the
 * executable's location from /proc/self/exe. CollectionRootFor applies a fixed order of choices to
 * a RootChoice, and CollectionRoot fills that struct from the environment on every call.
 * CollectionFile and ShippedFile resolve backslash-separated relative names against those folders
 * through storage::ResolvePath.
 */
#include "platform/paths.h"

#include "storage/casepath.h"

#include <cstdlib>
#include <system_error>

namespace platform {

std::filesystem::path ProgramFolder() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    // When the link cannot be read, the current working folder stands in for the program folder.
    if (error) {
        return std::filesystem::current_path();
    }
    return exe.parent_path();
}

namespace {

bool IsSet(const char* value) {
    // A null or empty variable counts as unset, so "HOME=" behaves like no HOME at all.
    return value != nullptr && *value != '\0';
}

} // namespace

bool HoldsCollection(const std::filesystem::path& folder) {
    std::error_code error;
    // The error_code overload makes a missing or unreadable folder count as no collection instead
    // of throwing.
    return std::filesystem::is_directory(storage::ResolvePath(folder, "QMSystem\\0001"), error);
}

// Example: home unset, a program folder without QMSystem/0001, dataHome "data" (relative, so
// skipped) and userHome "/home/a" give "/home/a/.local/share/quillmere".
std::filesystem::path CollectionRootFor(const RootChoice& choice) {
    if (IsSet(choice.home)) {
        return std::filesystem::path(choice.home);
    }
    if (HoldsCollection(choice.programFolder)) {
        return choice.programFolder;
    }
    // The XDG base directory rules: a relative XDG_DATA_HOME is invalid and
    // ignored.
    if (IsSet(choice.dataHome) && std::filesystem::path(choice.dataHome).is_absolute()) {
        return std::filesystem::path(choice.dataHome) / "quillmere";
    }
    if (IsSet(choice.userHome)) {
        return std::filesystem::path(choice.userHome) / ".local" / "share" / "quillmere";
    }
    // No home folder at all (a bare service environment): the program folder,
    // as before there was a user data folder.
    return choice.programFolder;
}

std::filesystem::path CollectionRoot() {
    return CollectionRootFor({std::getenv(kHomeVariable), std::getenv("XDG_DATA_HOME"),
                              std::getenv("HOME"), ProgramFolder()});
}

std::filesystem::path PrepareCollectionRoot() {
    const std::filesystem::path root = CollectionRoot();
    // This overload throws on failure; an existing root is left as it is.
    std::filesystem::create_directories(root);
    return root;
}

std::filesystem::path InstalledDataFolder(const std::filesystem::path& programFolder) {
    // lexically_normal collapses "." and ".." segments of the joined path as text, without looking
    // at the disk.
    return (programFolder / QM_INSTALLED_DATA_FOLDER).lexically_normal();
}

std::filesystem::path InstalledLibraryFolder(const std::filesystem::path& programFolder) {
    return (programFolder / QM_INSTALLED_LIBRARY_FOLDER).lexically_normal();
}

std::filesystem::path CollectionFile(std::string_view relative) {
    return storage::ResolvePath(CollectionRoot(), relative);
}

std::filesystem::path ShippedFileFor(std::string_view relative, const std::filesystem::path& root,
                                     const std::filesystem::path& programFolder) {
    // The path beside the program is kept apart because it is also the answer when no candidate
    // exists, so callers always get a definite path.
    const std::filesystem::path besideProgram = storage::ResolvePath(programFolder, relative);
    for (const std::filesystem::path& candidate :
         {storage::ResolvePath(root, relative), besideProgram,
          storage::ResolvePath(InstalledDataFolder(programFolder), relative),
          storage::ResolvePath(InstalledLibraryFolder(programFolder), relative)}) {
        std::error_code error;
        // A failing exists check counts as absent, and the search moves on to the next candidate.
        if (std::filesystem::exists(candidate, error)) {
            return candidate;
        }
    }
    return besideProgram;
}

std::filesystem::path ShippedFile(std::string_view relative) {
    // Each call reads the environment and /proc again.
    return ShippedFileFor(relative, CollectionRoot(), ProgramFolder());
}

} // namespace platform
