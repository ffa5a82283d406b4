// Where the program's files are: the program folder, the collection root and
// the files the program ships.
//
// The collection (category folders, catalogs, libraries) and the settings file
// live below the collection root: the folder named by the environment variable
// QUILLMERE_HOME when it is set (tests, a collection on another disk); else the
// program folder when it holds a collection (a build folder prepared by
// tools/prepare-collection.sh); else the user's data folder,
// $XDG_DATA_HOME/quillmere (~/.local/share/quillmere by default), which an
// installed program uses. Files the program ships (reader stub, e-book
// templates, about texts, Readme.txt) are looked up below the collection root
// first, then beside the program, then in the installed data and library
// folders (share/quillmere and lib/quillmere beside the program's bin folder,
// so an install can be moved).
#pragma once

#include <filesystem>
#include <string_view>

namespace platform {

inline constexpr const char* kHomeVariable = "QUILLMERE_HOME";
inline constexpr std::string_view kSettingsFile = "QMSystem\\System\\QMsystem.dll";
inline constexpr std::string_view kSystemFolder = "QMSystem\\System";

/// The folder of the running program's executable.
std::filesystem::path ProgramFolder();

/// What the collection root is chosen from: the environment variables
/// (null or empty: unset) and the program folder.
struct RootChoice {
    const char* home = nullptr;     ///< QUILLMERE_HOME
    const char* dataHome = nullptr; ///< XDG_DATA_HOME
    const char* userHome = nullptr; ///< HOME
    std::filesystem::path programFolder;
};

/// The collection root for `choice`.
std::filesystem::path CollectionRootFor(const RootChoice& choice);

/// True when `folder` holds a collection: a first category folder
/// QMSystem/0001 (any letter case).
bool HoldsCollection(const std::filesystem::path& folder);

/// The collection root of this process.
std::filesystem::path CollectionRoot();

/// The collection root of this process, created (with its parents) when it
/// does not exist yet: the first start of an installed program. Throws
/// std::filesystem::filesystem_error when it cannot be created.
std::filesystem::path PrepareCollectionRoot();

/// The installed data folder of a program in `programFolder`: share/quillmere
/// beside its bin folder.
std::filesystem::path InstalledDataFolder(const std::filesystem::path& programFolder);
/// The installed library folder of a program in `programFolder`, which holds
/// what ships as a program (the reader stub): lib/quillmere beside its bin
/// folder.
std::filesystem::path InstalledLibraryFolder(const std::filesystem::path& programFolder);

/// `relative` (backslashes, any case) below the collection root.
std::filesystem::path CollectionFile(std::string_view relative);

/// A shipped file: below the collection root when it exists there, else beside
/// the program when it exists there, else in the installed data or library
/// folder when it exists there; otherwise the path beside the program.
std::filesystem::path ShippedFileFor(std::string_view relative, const std::filesystem::path& root,
                                     const std::filesystem::path& programFolder);
std::filesystem::path ShippedFile(std::string_view relative);

} // namespace platform
