#include "storage/casepath.h"

#include "storage/inifile.h"

#include <algorithm>
#include <optional>
#include <system_error>
#include <vector>

namespace storage {
namespace {

/// The entries of `folder` that equal `component` but for the case of Latin
/// letters: the exact spelling first, then the others in name order.
std::vector<std::string> matchingEntries(const std::filesystem::path& folder,
                                         std::string_view component) {
    std::vector<std::string> matches;
    std::error_code error;
    const bool exact = std::filesystem::exists(folder / std::string(component), error);
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::string name = it->path().filename().string();
        if (name != component && EqualIgnoringLatinCase(name, component)) {
            matches.push_back(std::move(name));
        }
    }
    std::sort(matches.begin(), matches.end());
    if (exact) {
        matches.insert(matches.begin(), std::string(component));
    }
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
    for (const std::string& entry : matchingEntries(folder, parts[i])) {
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
            const std::vector<std::string> entries = matchingEntries(result, component);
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
