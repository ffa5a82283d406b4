/*
 * Reads the 作者 and 朝代 lines from the first lines of a note and joins them for display. ReadByline
 * splits the note at "\n" or U+2029 and lets ValueAfter test each line for either label, keeping
 * the first match of each.
 */
#include "workbench/entrybyline.h"

#include "storage/textcodec.h"

namespace workbench {
namespace {

/// Whether `line` starts with `label` and a colon; then `value` is the rest,
/// trimmed and cut.
bool ValueAfter(std::u16string_view line, std::u16string_view label, std::u16string_view* value) {
    line = storage::TrimBlankUnits(line);
    if (!line.starts_with(label)) {
        return false;
    }
    line.remove_prefix(label.size());
    // The colon must follow the label directly, so a line such as 作者名：x matches nothing.
    if (line.empty() || (line.front() != u'：' && line.front() != u':')) {
        return false;
    }
    line.remove_prefix(1);
    *value = storage::TrimBlankUnits(line.substr(0, kBylineValueUnits));
    return true;
}

} // namespace

EntryByline ReadByline(std::u16string_view note) {
    EntryByline byline;
    bool authorSeen = false;
    bool dynastySeen = false;
    std::size_t start = 0;
    for (std::size_t line = 0; line < kBylineLines && start <= note.size(); ++line) {
        std::size_t end = note.find_first_of(u"\n\u2029", start);
        if (end == std::u16string_view::npos) {
            end = note.size();
        }
        const std::u16string_view text = note.substr(start, end - start);
        std::u16string_view value;
        if (!authorSeen && ValueAfter(text, u"作者", &value)) {
            byline.author = value;
            authorSeen = true;
        } else if (!dynastySeen && ValueAfter(text, u"朝代", &value)) {
            byline.dynasty = value;
            dynastySeen = true;
        }
        // Stops once both values are found, or after the note's last line, which has no line end.
        if ((authorSeen && dynastySeen) || end == note.size()) {
            break;
        }
        start = end + 1;
    }
    return byline;
}

std::u16string FormatByline(const EntryByline& byline) {
    std::u16string text;
    if (!byline.dynasty.empty()) {
        // For example, dynasty 唐 and author 李白 give 〔唐〕李白.
        text = u"〔" + byline.dynasty + u"〕";
    }
    return text + byline.author;
}

} // namespace workbench
