// The roles the workbench gives to the items of a library container.
//
// Format 5: item 0 the library header (description "5"), item 1 the title list
// ("L1", one title per line), items 2 and 3 the library preface (main text,
// note), entry i at items 2i + 4 (main text, described by its title) and
// 2i + 5 (note). Older libraries have no title list and are upgraded in memory
// when opened. See docs/formats.md, "Library layout".
#pragma once

#include "storage/container.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace storage {

inline constexpr int kLibraryFormat = 5;
inline constexpr std::size_t kHeaderItem = 0;
inline constexpr std::size_t kTitleListItem = 1;
inline constexpr std::size_t kPrefaceItem = 2;
inline constexpr std::size_t kPrefaceNoteItem = 3;
inline constexpr std::size_t kFirstEntryItem = 4;
inline constexpr std::string_view kTitleListDescription = "L1";

/// Item index of the main text of entry `entry`.
constexpr std::size_t EntryItemIndex(std::size_t entry) {
    return 2 * entry + kFirstEntryItem;
}
/// Item index of the note of entry `entry`.
constexpr std::size_t EntryNoteIndex(std::size_t entry) {
    return 2 * entry + kFirstEntryItem + 1;
}

/// `text` read as a decimal integer (leading blanks and a sign allowed), or
/// nothing when it is not one or does not fit 32 bits.
std::optional<int> TryParseDecimal(std::string_view text);
/// TryParseDecimal, with 0 for anything that is not a number.
inline int ParseDecimal(std::string_view text) {
    return TryParseDecimal(text).value_or(0);
}

/// The library's format number: the header item's description read as a
/// decimal integer, 0 when it is not a number or there is no header item.
int FormatNumber(const Container& library);

/// Number of entries of a format-5 library, from its item count.
std::size_t EntryCount(const Container& library);

/// Upgrades a library of a format below 5 in memory: the header's description
/// becomes "5", a compressed item "L1" is inserted at index 1 and receives the
/// descriptions of items 4, 6, 8, ... as titles. `onTitle` is called with each
/// title as it is added. Returns false (and changes nothing) when the library
/// already has format 5 or above. Throws FormatError for a container without
/// a header item.
bool UpgradeLayout(Container& library,
                   const std::function<void(const std::string& title)>& onTitle = {});

/// The container of a new library, in the older five-item layout that the first
/// load upgrades: every item compressed with one empty line, described
/// name, name, "", "新库" (GB18030), "".
Container NewLibraryContainer(std::string_view gb18030Name);

} // namespace storage
