/*
 * Free functions that read and change bookmarks in an in-memory IniFile: checking and shaping
 * names, listing them, adding one, finding its position and deleting a selection. The count key
 * and the numbered keys of kSetSection keep the names in menu order, and each bookmark's own
 * section keeps its position. Callers load the file, call these and save it; none of these
 * functions touches the disk.
 */
#include "workbench/bookmarks.h"

#include "storage/errors.h"
#include "storage/textcodec.h"
#include "workbench/categoryplaces.h"
#include "workbench/viewpreferences.h"

#include <algorithm>
#include <array>

namespace workbench {
namespace {

constexpr std::string_view kCountKey = "c";
// The program's own sections: a bookmark of one of these names would share
// (and, deleted, erase) its keys.
constexpr std::array<std::string_view, 4> kReservedSections = {kSetSection, kTagSection,
                                                               kPlaceSection, kViewSection};

// The comparison ignores Latin letter case, so a name that differs from a reserved section only in
// case is reserved too.
bool IsReserved(std::string_view name) {
    return std::ranges::any_of(kReservedSections, [name](std::string_view reserved) {
        return storage::EqualIgnoringLatinCase(name, reserved);
    });
}

// Line breaks in UTF-8: CR, LF, U+2028 and U+2029 (the editor's breaks).
constexpr std::string_view kLineSeparator = "\xE2\x80\xA8";
constexpr std::string_view kParagraphSeparator = "\xE2\x80\xA9";

// find_first_of matches either CR or LF, alone or as a pair.
bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos ||
           text.find(kLineSeparator) != std::string_view::npos ||
           text.find(kParagraphSeparator) != std::string_view::npos;
}

} // namespace

// The length limit applies to the GB18030 form, yet a short answer comes back in its own UTF-8.
// For example, 30 Chinese characters take 60 bytes, so the first 25 (50 bytes) are kept and "..."
// follows, 53 bytes in all.
std::string BookmarkName(std::string_view answer) {
    const std::string stored = storage::Utf8ToGb18030(answer);
    if (stored.size() <= kBookmarkNameBytes) {
        return std::string(answer);
    }
    const std::size_t kept = storage::Gb18030PrefixLength(stored, kBookmarkNameBytes);
    return storage::Gb18030ToUtf8(std::string_view(stored).substr(0, kept)) + "...";
}

bool IsUsableBookmarkName(std::string_view name) {
    // The quick checks run first; then the IniFile checks must accept the text both as a section
    // name and as a value, because the name is written as both (its own section and an entry of
    // kSetSection).
    if (name.empty() || HasLineBreak(name) || name.find_first_of("[]") != std::string_view::npos) {
        return false;
    }
    try {
        storage::IniFile::CheckSectionName(name);
        storage::IniFile::CheckValue(name);
    } catch (const storage::Error&) {
        return false;
    }
    return true;
}

// Works byte by byte: each separator, CR or LF becomes one blank, so CR LF gives two; brackets and
// NUL bytes are dropped. For example, "a[b]\nc" becomes "ab c".
std::string UsableBookmarkName(std::string_view name) {
    std::string usable;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const std::string_view rest = name.substr(i);
        if (rest.starts_with(kLineSeparator) || rest.starts_with(kParagraphSeparator)) {
            usable.push_back(' ');
            // Both separators are three bytes long; the loop's own increment steps past the last
            // one.
            i += kLineSeparator.size() - 1;
        } else if (name[i] == '\r' || name[i] == '\n') {
            usable.push_back(' ');
        } else if (name[i] != '[' && name[i] != ']' && name[i] != '\0') {
            usable.push_back(name[i]);
        }
    }
    return std::string(storage::TrimBlanks(usable));
}

bool BookmarkNameTaken(const storage::IniFile& settings, std::string_view name) {
    return IsReserved(name) || settings.HasSection(name);
}

std::vector<std::string> BookmarkNames(const storage::IniFile& settings) {
    // A negative count lists nothing; a damaged large count stops at kMaxBookmarks.
    const int count = std::min(settings.ReadInteger(kSetSection, kCountKey, 0), kMaxBookmarks);
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i) {
        names.push_back(settings.ReadString(kSetSection, std::to_string(i)));
    }
    return names;
}

void AddBookmark(storage::IniFile& settings, std::string_view name,
                 const ReadingPosition& position) {
    settings.Write(name, "QMname", std::to_string(position.category));
    settings.Write(name, "QMni", std::to_string(position.library));
    settings.Write(name, "QMli", std::to_string(position.entry));
    settings.Write(name, "QMpos", std::to_string(position.caret));
    settings.Write(name, "QMposLen", std::to_string(position.selectionLength));
    // A missing or negative count counts as 0, so the first bookmark goes under key "1".
    const int count = std::max(settings.ReadInteger(kSetSection, kCountKey, 0), 0) + 1;
    settings.Write(kSetSection, std::to_string(count), name);
    settings.Write(kSetSection, kCountKey, std::to_string(count));
}

std::optional<ReadingPosition> BookmarkPosition(const storage::IniFile& settings,
                                                std::string_view name) {
    if (!settings.HasSection(name)) {
        return std::nullopt;
    }
    ReadingPosition position;
    position.category = settings.ReadInteger(name, "QMname", 0);
    position.library = settings.ReadInteger(name, "QMni", -1);
    position.entry = settings.ReadInteger(name, "QMli", -1);
    position.caret = settings.ReadInteger(name, "QMpos", -1);
    position.selectionLength = settings.ReadInteger(name, "QMposLen", 0);
    return position;
}

std::optional<std::vector<std::string>> DeleteBookmarks(storage::IniFile& settings,
                                                        const std::vector<std::string>& rows,
                                                        const std::vector<bool>& selected) {
    const int count = settings.ReadInteger(kSetSection, kCountKey, 0);
    if (count <= 0) {
        return std::nullopt;
    }
    std::vector<std::string> remaining = rows;
    // Going from the end backwards keeps the lower indices of remaining valid while entries are
    // erased; rows without a flag, including any beyond selected's length, are kept. A row with a
    // reserved name leaves the list but keeps its section.
    for (std::size_t row = std::min(rows.size(), selected.size()); row-- > 0;) {
        if (!selected[row]) {
            continue;
        }
        if (!IsReserved(rows[row])) {
            settings.EraseSection(rows[row]);
        }
        remaining.erase(remaining.begin() + std::ptrdiff_t(row));
    }
    // Every old numbered key goes before the renumbering, so the gaps close: with A, B, C and B
    // selected, the result is 1=A, 2=C and a count of 2.
    for (int i = 1; i <= std::min(count, kMaxBookmarks); ++i) {
        settings.DeleteKey(kSetSection, std::to_string(i));
    }
    settings.Write(kSetSection, kCountKey, std::to_string(remaining.size()));
    for (std::size_t k = 0; k < remaining.size(); ++k) {
        settings.Write(kSetSection, std::to_string(k + 1), remaining[k]);
    }
    return remaining;
}

} // namespace workbench
