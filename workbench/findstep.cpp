#include "workbench/findstep.h"

#include "storage/scriptconvert.h"

#include <algorithm>

namespace workbench {
namespace {

bool IsLineBreak(char16_t c) {
    return c == u'\r' || c == u'\n' || c == u'\u2028' || c == kPaneLineBreak;
}

/// Lower case of the letters that have one in a single UTF-16 unit of the
/// scripts likely in a poem's notes: Latin (basic, Latin-1, full-width),
/// Greek and Cyrillic. Everything else, Chinese above all, is unchanged.
char16_t FoldCase(char16_t c) {
    if ((c >= u'A' && c <= u'Z') || (c >= u'\u00C0' && c <= u'\u00DE' && c != u'\u00D7') ||
        (c >= u'\u0391' && c <= u'\u03A9' && c != u'\u03A2') ||
        (c >= u'\u0410' && c <= u'\u042F') || (c >= u'\uFF21' && c <= u'\uFF3A')) {
        return char16_t(c + 0x20);
    }
    if (c >= u'\u0400' && c <= u'\u040F') {
        return char16_t(c + 0x50);
    }
    return c;
}

/// Letters, digits and "_" form words; a Chinese character is a word of its
/// own and never joins its neighbours.
bool IsWordCharacter(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
           c == u'_' || (c >= u'\u00C0' && c <= u'\u024F' && c != u'\u00D7' && c != u'\u00F7') ||
           (c >= u'\u0386' && c <= u'\u03FF') || (c >= u'\u0400' && c <= u'\u04FF') ||
           (c >= u'\uFF10' && c <= u'\uFF19') || (c >= u'\uFF21' && c <= u'\uFF3A') ||
           (c >= u'\uFF41' && c <= u'\uFF5A');
}

bool SameCharacter(char16_t a, char16_t b, FindOptions options) {
    if (a == b) {
        return true;
    }
    if (options.foldScripts) {
        a = storage::FoldScriptUnit(a);
        b = storage::FoldScriptUnit(b);
    }
    return a == b || (!options.matchCase && FoldCase(a) == FoldCase(b));
}

/// Whether `term` stands at `at` in `text`. `before` is the character in
/// front of `at` (nothing at the start of the text).
bool MatchesAt(std::u16string_view text, std::size_t at, std::u16string_view term,
               FindOptions options, std::optional<char16_t> before) {
    for (std::size_t i = 0; i < term.size(); ++i) {
        if (!SameCharacter(text[at + i], term[i], options)) {
            return false;
        }
    }
    if (!options.wholeWord) {
        return true;
    }
    const std::size_t end = at + term.size();
    const bool joinsBefore = before && IsWordCharacter(*before) && IsWordCharacter(text[at]);
    const bool joinsAfter =
        end < text.size() && IsWordCharacter(text[end]) && IsWordCharacter(text[end - 1]);
    return !joinsBefore && !joinsAfter;
}

/// The first occurrence in [from, limit); `before` stands for text[from - 1].
std::optional<std::size_t> FindBetween(std::u16string_view text, std::u16string_view term,
                                       std::size_t from, std::size_t limit, FindOptions options,
                                       std::optional<char16_t> before) {
    if (term.empty() || limit > text.size() || from > limit || limit - from < term.size()) {
        return std::nullopt;
    }
    for (std::size_t at = from; at + term.size() <= limit; ++at) {
        const std::optional<char16_t> previous =
            at == from ? before : std::optional<char16_t>(text[at - 1]);
        if (MatchesAt(text, at, term, options, previous)) {
            return at;
        }
    }
    return std::nullopt;
}

} // namespace

std::u16string PaneSearchText(std::u16string_view typed) {
    std::u16string text;
    text.reserve(typed.size());
    for (std::size_t i = 0; i < typed.size(); ++i) {
        if (typed[i] == u'\r' && i + 1 < typed.size() && typed[i + 1] == u'\n') {
            ++i;
        }
        text.push_back(IsLineBreak(typed[i]) ? kPaneLineBreak : typed[i]);
    }
    return text;
}

std::optional<std::size_t> FindForward(std::u16string_view text, std::u16string_view term,
                                       std::size_t from, std::size_t span, FindOptions options) {
    if (from > text.size()) {
        return std::nullopt;
    }
    const std::size_t limit = from + std::min(span, text.size() - from);
    const std::optional<char16_t> before =
        from > 0 ? std::optional<char16_t>(text[from - 1]) : std::nullopt;
    return FindBetween(text, term, from, limit, options, before);
}

bool FindStepIn(EditorText& editor, std::u16string_view term, FindOptions options) {
    const std::u16string text = editor.text();
    const std::u16string wanted = PaneSearchText(term);
    const std::size_t start = std::min(editor.selectionEnd(), text.size());
    const auto found = FindForward(text, wanted, start, text.size() - start, options);
    if (found) {
        editor.select(*found, wanted.size());
    }
    return found.has_value();
}

bool ReplaceNextIn(EditorText& editor, std::u16string_view term, std::u16string_view replacement,
                   FindOptions options) {
    if (!FindStepIn(editor, term, options)) {
        return false;
    }
    editor.replaceSelection(PaneSearchText(replacement));
    return true;
}

std::u16string ReplacedText(std::u16string_view text, std::size_t start, std::u16string_view term,
                            std::u16string_view replacement, FindOptions options,
                            ReplaceAllResult* result) {
    const std::u16string wanted = PaneSearchText(term);
    const std::u16string inserted = PaneSearchText(replacement);
    const bool joinsLines = wanted == std::u16string(1, kPaneLineBreak);
    ReplaceAllResult outcome;
    start = std::min(start, text.size());
    // `out` is the new text up to `pos` of the old one: every search goes on
    // behind the text inserted last, and the rest of the old text follows.
    std::u16string out(text.substr(0, start));
    std::size_t pos = start;
    while (true) {
        const std::optional<char16_t> before =
            out.empty() ? std::nullopt : std::optional<char16_t>(out.back());
        const auto found = FindBetween(text, wanted, pos, text.size(), options, before);
        if (!found) {
            outcome.endedNotFound = true;
            break;
        }
        out.append(text.substr(pos, *found - pos));
        const std::size_t at = out.size();
        pos = *found + wanted.size();
        if (!joinsLines) {
            out.append(inserted);
            ++outcome.replaced;
            continue;
        }
        // A line break followed by two blanks starts a paragraph, one
        // followed by another break ends one: both stay. The second break of
        // such a pair stays too, or every empty line would be lost.
        const std::u16string_view next = text.substr(pos, 2);
        const bool afterBreak = at > 0 && out[at - 1] == kPaneLineBreak;
        const bool keep =
            afterBreak || next == u"  " || (!next.empty() && next.front() == kPaneLineBreak);
        if (keep) {
            out.push_back(kPaneLineBreak);
        } else {
            out.append(inserted);
            ++outcome.replaced;
        }
        const std::size_t newLength = out.size() + (text.size() - pos);
        if (at + 2 > newLength) {
            outcome.endedNotFound = false;
            break;
        }
    }
    out.append(text.substr(pos));
    if (result != nullptr) {
        *result = outcome;
    }
    return out;
}

ReplaceAllResult ReplaceAllIn(EditorText& editor, std::u16string_view term,
                              std::u16string_view replacement, FindOptions options) {
    const std::u16string text = editor.text();
    ReplaceAllResult result;
    const std::u16string changed =
        ReplacedText(text, editor.selectionEnd(), term, replacement, options, &result);
    if (result.replaced > 0) {
        editor.replaceAll(changed);
    }
    editor.setCaret(0);
    return result;
}

} // namespace workbench
