// Whole-file reading and crash-safe writing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace storage {

/// The path as UTF-8 text for messages.
std::string DisplayPath(const std::filesystem::path& path);

/// Reads the whole file; IoError naming the file when it cannot be read.
std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path);

/// Replaces the file at `path` by `data` so that a failure at any point
/// (disk full, folder not writable, process killed) leaves either the old file
/// or the complete new one: the data goes to a temporary file in the same
/// folder, is flushed to disk and then renamed over `path`. An existing file's
/// permission bits are kept. Throws IoError naming the file.
void WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> data);

} // namespace storage
