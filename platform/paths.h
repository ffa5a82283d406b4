// Where the program's files are: the program folder, the collection root and
// the files the program ships.
//
// The collection (category folders, catalogs, libraries) and the settings file
// live below the collection root: the program folder, or the folder named by
// the environment variable QUILLMERE_HOME when it is set (tests, packaged
// installs, a collection on another disk). Files the program ships (reader
// stub, e-book templates, about texts, Readme.txt) are looked up below the
// collection root first and otherwise beside the program.
#pragma once

#include <filesystem>
#include <string_view>

namespace platform {

inline constexpr const char* kHomeVariable = "QUILLMERE_HOME";
inline constexpr std::string_view kSettingsFile = "QMSystem\\System\\QMsystem.dll";
inline constexpr std::string_view kSystemFolder = "QMSystem\\System";

/// The folder of the running program's executable.
std::filesystem::path ProgramFolder();

/// The collection root for a given QUILLMERE_HOME value (null or empty: unset)
/// and program folder.
std::filesystem::path CollectionRootFor(const char* home,
                                        const std::filesystem::path& programFolder);

/// The collection root of this process.
std::filesystem::path CollectionRoot();

/// `relative` (backslashes, any case) below the collection root.
std::filesystem::path CollectionFile(std::string_view relative);

/// A shipped file: below the collection root when it exists there, otherwise
/// beside the program.
std::filesystem::path ShippedFileFor(std::string_view relative, const std::filesystem::path& root,
                                     const std::filesystem::path& programFolder);
std::filesystem::path ShippedFile(std::string_view relative);

} // namespace platform
