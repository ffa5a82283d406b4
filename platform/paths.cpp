#include "platform/paths.h"

#include "storage/casepath.h"

#include <cstdlib>
#include <system_error>

namespace platform {

std::filesystem::path ProgramFolder() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return std::filesystem::current_path();
    }
    return exe.parent_path();
}

std::filesystem::path CollectionRootFor(const char* home,
                                        const std::filesystem::path& programFolder) {
    if (home != nullptr && *home != '\0') {
        return std::filesystem::path(home);
    }
    return programFolder;
}

std::filesystem::path CollectionRoot() {
    return CollectionRootFor(std::getenv(kHomeVariable), ProgramFolder());
}

std::filesystem::path CollectionFile(std::string_view relative) {
    return storage::ResolvePath(CollectionRoot(), relative);
}

std::filesystem::path ShippedFileFor(std::string_view relative, const std::filesystem::path& root,
                                     const std::filesystem::path& programFolder) {
    const std::filesystem::path inRoot = storage::ResolvePath(root, relative);
    std::error_code error;
    if (std::filesystem::exists(inRoot, error)) {
        return inRoot;
    }
    return storage::ResolvePath(programFolder, relative);
}

std::filesystem::path ShippedFile(std::string_view relative) {
    return ShippedFileFor(relative, CollectionRoot(), ProgramFolder());
}

} // namespace platform
