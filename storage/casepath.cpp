#include "storage/casepath.h"

#include "storage/inifile.h"

#include <algorithm>
#include <optional>
#include <system_error>
#include <vector>

namespace storage {
namespace {

bool Exists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

/// The other entries of `folder` that equal `component` but for the case of
/// Latin letters, in name order. Read only when the exact spelling does not
/// lead on, so that a path spelled as it stands costs no folder listing.
std::vector<std::string> caseVariants(const std::filesystem::path& folder,
                                      std::string_view component) {
    std::vector<std::string> matches;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::string name = it->path().filename().string();
        if (name != component && EqualIgnoringLatinCase(name, component)) {
            matches.push_back(std::move(name));
        }
    }
    std::sort(matches.begin(), matches.end());
    return matches;
}

/// The components of `relative`, without empty ones and ".".
std::vector<std::string_view> Components(std::string_view relative) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= relative.size()) {
        std::size_t end = relative.find_first_of("\\/", start);
        if (end == std::string_view::npos) {
            end = relative.size();
        }
        const std::string_view component = relative.substr(start, end - start);
        start = end + 1;
        if (!component.empty() && component != ".") {
            parts.push_back(component);
        }
    }
    return parts;
}

/// `folder` joined with parts[i…] when every one of them names an existing
/// entry. Where two entries differ only in case (a collection copied beside
/// the program's own folders), each is tried, the exact spelling first.
std::optional<std::filesystem::path> existingPath(const std::filesystem::path& folder,
                                                  const std::vector<std::string_view>& parts,
                                                  std::size_t i) {
    if (i == parts.size()) {
        return folder;
    }
    if (parts[i] == "..") {
        return existingPath(folder / "..", parts, i + 1);
    }
    const std::string exact(parts[i]);
    if (Exists(folder / exact)) {
        if (auto found = existingPath(folder / exact, parts, i + 1)) {
            return found;
        }
    }
    for (const std::string& entry : caseVariants(folder, parts[i])) {
        if (auto found = existingPath(folder / entry, parts, i + 1)) {
            return found;
        }
    }
    return std::nullopt;
}

} // namespace

std::filesystem::path ResolvePath(const std::filesystem::path& base, std::string_view relative) {
    const std::vector<std::string_view> parts = Components(relative);
    if (auto found = existingPath(base, parts, 0)) {
        return *found;
    }
    // Nothing by that name exists: follow the best match as far as one
    // exists, then keep the given spelling.
    std::filesystem::path result = base;
    bool matching = true;
    for (const std::string_view component : parts) {
        if (matching && component != "..") {
            if (Exists(result / std::string(component))) {
                result /= std::string(component);
                continue;
            }
            const std::vector<std::string> entries = caseVariants(result, component);
            if (!entries.empty()) {
                result /= entries.front();
                continue;
            }
            matching = false;
        }
        result /= std::string(component);
    }
    return result;
}

} // namespace storage
