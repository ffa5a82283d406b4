#include "storage/casepath.h"

#include "storage/inifile.h"

#include <algorithm>
#include <optional>
#include <system_error>
#include <vector>

namespace storage {
namespace {

std::optional<std::string> matchingEntry(const std::filesystem::path& folder,
                                         std::string_view component) {
    std::error_code error;
    if (std::filesystem::exists(folder / std::string(component), error)) {
        return std::string(component);
    }
    std::vector<std::string> matches;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (EqualIgnoringLatinCase(name, component)) {
            matches.push_back(name);
        }
    }
    if (matches.empty()) {
        return std::nullopt;
    }
    return *std::min_element(matches.begin(), matches.end());
}

} // namespace

std::filesystem::path ResolvePath(const std::filesystem::path& base, std::string_view relative) {
    std::filesystem::path result = base;
    bool matching = true;
    std::size_t start = 0;
    while (start <= relative.size()) {
        std::size_t end = relative.find_first_of("\\/", start);
        if (end == std::string_view::npos) {
            end = relative.size();
        }
        const std::string_view component = relative.substr(start, end - start);
        start = end + 1;
        if (component.empty() || component == ".") {
            continue;
        }
        if (matching && component != "..") {
            if (const auto entry = matchingEntry(result, component)) {
                result /= *entry;
                continue;
            }
            matching = false;
        }
        result /= std::string(component);
    }
    return result;
}

} // namespace storage
