/*
 * Handles the item roles of a library container: parsing decimal text, reading the format number
 * from the header item, counting entries, and upgrading older libraries in memory. UpgradeLayout
 * uses FormatNumber to decide whether to act, and NewLibraryContainer builds a five-item container
 * whose header describes the name rather than a format number.
 */
#include "storage/librarylayout.h"

#include "storage/errors.h"

#include <charconv>
#include <limits>

namespace storage {

std::optional<int> TryParseDecimal(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) {
        ++pos;
    }
    text.remove_prefix(pos);
    // std::from_chars takes no '+', so it is stripped here; "+-5" is refused because from_chars
    // would still accept the '-'.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return std::nullopt;
        }
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing characters ("5x") and values outside int (result_out_of_range) are both refused.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

int FormatNumber(const Container& library) {
    if (library.GetCount() == 0) {
        return 0;
    }
    return ParseDecimal(library.GetArrayItem(kHeaderItem).Description);
}

std::size_t EntryCount(const Container& library) {
    const std::size_t count = library.GetCount();
    // A trailing odd item is ignored: six items give (6 - 4) / 2 = 1 entry, five give 0, and four
    // or fewer give 0.
    return count > kFirstEntryItem ? (count - kFirstEntryItem) / 2 : 0;
}

bool UpgradeLayout(Container& library,
                   const std::function<void(const std::string& title)>& onTitle) {
    if (library.GetCount() == 0) {
        throw FormatError("诗词库没有库头项目");
    }
    if (FormatNumber(library) >= kLibraryFormat) {
        return false;
    }
    library.GetArrayItem(kHeaderItem).Description = std::to_string(kLibraryFormat);
    library.Insert(kTitleListItem, ContainerItem(std::string(kTitleListDescription), true));
    Lines& titles = library.GetArrayItem(kTitleListItem).GetList();
    // The insert shifted the old items up by one, so old items 3, 5, … are read here as 4, 6, …; a
    // five-item library yields one title.
    for (std::size_t i = kFirstEntryItem; i < library.GetCount(); i += 2) {
        titles.push_back(library.GetArrayItem(i).Description);
        if (onTitle) {
            onTitle(titles.back());
        }
    }
    return true;
}

Container NewLibraryContainer(std::string_view gb18030Name) {
    static constexpr std::string_view kNewEntryTitle = "\xD0\xC2\xBF\xE2"; // 新库 in GB18030
    Container library;
    const std::string name(gb18030Name);
    for (const std::string& description :
         {name, name, std::string(), std::string(kNewEntryTitle), std::string()}) {
        library.Add(ContainerItem(description, true, Lines{std::string()}));
    }
    return library;
}

} // namespace storage
