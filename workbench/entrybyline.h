// Who wrote an entry and when, as its note names them: the lines 作者：… and
// 朝代：… that the poetry import writes at the top of a note. The heading
// above the main text shows them under the title. Without Qt.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace workbench {

struct EntryByline {
    std::u16string author;  ///< the text after 作者：, trimmed; empty when none
    std::u16string dynasty; ///< the text after 朝代：, trimmed; empty when none
    friend bool operator==(const EntryByline&, const EntryByline&) = default;
};

/// Lines of a note looked at for the byline: the import writes it first, and
/// a long note is not read to its end for it.
inline constexpr std::size_t kBylineLines = 16;
/// A value longer than this (UTF-16 units) is cut: a note from elsewhere may
/// hold anything on such a line.
inline constexpr std::size_t kBylineValueUnits = 64;

/// The first 作者 and 朝代 lines among the first kBylineLines lines of
/// `note` (either colon, ： or :). Blanks around the value are dropped; a
/// value is cut at kBylineValueUnits units.
EntryByline ReadByline(std::u16string_view note);

/// "〔朝代〕作者", "作者" or "〔朝代〕"; empty when both are empty.
std::u16string FormatByline(const EntryByline& byline);

} // namespace workbench
