// Paths written as on the original platform: relative, with backslashes, and
// letter case not significant ("QMSystem", "Qmsystem" and "QmSystem" name one
// folder). On a case-sensitive file system each component is matched to an
// existing entry whatever its case.
#pragma once

#include <filesystem>
#include <string_view>

namespace storage {

/// `base` joined with `relative`, whose components are separated by "\" or "/".
/// Each component names the existing entry of that folder that equals it but
/// for the case of Latin letters (an exact match preferred). Where a folder
/// holds several such entries, the one through which the whole path exists is
/// taken. When the path does not exist, the best matches are followed as far
/// as they go and from the first component that matches nothing on the given
/// spelling is kept, so a new file or folder is created as spelled. Empty
/// components and "." are skipped.
std::filesystem::path ResolvePath(const std::filesystem::path& base, std::string_view relative);

} // namespace storage
