// Finding and replacing inside the text of one pane, without widgets.
//
// A pane's text is seen as UTF-16 with one character per line break (the
// editor's paragraph separator), so positions are the editor's positions.
// A search text typed with CR LF, CR or LF means one such line break.
//
// Matching: without "match case", letters compare without regard to case
// (Latin letters, also the full-width ones); Chinese characters are always
// compared whole, so a term never matches across two characters. With
// "whole word", a match may not continue a word at either end: a word is a
// run of Latin letters, digits and "_"; every Chinese character stands on its
// own.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace workbench {

/// The line break of a pane's text (the editor's paragraph separator).
inline constexpr char16_t kPaneLineBreak = u'\u2029';

struct FindOptions {
    bool matchCase = false;
    bool wholeWord = false;
    /// Traditional, variant and simplified characters match alike (长 finds
    /// 長), by the one-to-one fold of storage/scriptconvert.h; characters
    /// outside the BMP compare as they are.
    bool foldScripts = false;
};

/// `typed` with every line break (CR LF, CR, LF, U+2028, U+2029) as one
/// kPaneLineBreak.
std::u16string PaneSearchText(std::u16string_view typed);

/// Position of the first occurrence of `term` that lies wholly inside
/// [from, from + span) of `text` (span clipped to the text), or nothing.
/// An empty term is never found.
std::optional<std::size_t> FindForward(std::u16string_view text, std::u16string_view term,
                                       std::size_t from, std::size_t span, FindOptions options);

/// What find and replace need of an editor: its text, its selection, and
/// selecting and replacing text in it.
class EditorText {
public:
    virtual ~EditorText() = default;
    virtual std::u16string text() const = 0;
    virtual std::size_t selectionStart() const = 0;
    /// The end of the selection; the caret when nothing is selected.
    virtual std::size_t selectionEnd() const = 0;
    virtual void select(std::size_t start, std::size_t length) = 0;
    /// Replaces the selection (or inserts at the caret) by `text`; the caret
    /// then stands behind the inserted text.
    virtual void replaceSelection(std::u16string_view text) = 0;
    /// Replaces the whole text by `text` as one change.
    virtual void replaceAll(std::u16string_view text) = 0;
    /// Puts the caret at `position`, nothing selected.
    virtual void setCaret(std::size_t position) = 0;
};

/// One step forward from the end of the selection: selects the next
/// occurrence of `term` and returns true, or leaves the selection as it was
/// and returns false.
bool FindStepIn(EditorText& editor, std::u16string_view term, FindOptions options);

/// 替换: finds `term` forward from the end of the selection (an occurrence
/// that is already selected is passed over) and replaces it by
/// `replacement`. Returns whether one was found.
bool ReplaceNextIn(EditorText& editor, std::u16string_view term, std::u16string_view replacement,
                   FindOptions options);

/// The outcome of 替换全部.
struct ReplaceAllResult {
    std::size_t replaced = 0;
    /// The last search found nothing (the end is announced by a sound); false
    /// when the line-break rule ended the loop at the end of the text.
    bool endedNotFound = true;
};

/// 替换全部 from the end of the selection to the end of the text; each
/// search starts behind the text inserted last. When the term is exactly one
/// line break, a break followed by two blanks or by another break is kept,
/// so that broken lines are joined while paragraph starts and empty lines
/// stay. The caret ends at position 0.
ReplaceAllResult ReplaceAllIn(EditorText& editor, std::u16string_view term,
                              std::u16string_view replacement, FindOptions options);

/// The text that 替换全部 makes of `text` when it starts at `start`.
std::u16string ReplacedText(std::u16string_view text, std::size_t start, std::u16string_view term,
                            std::u16string_view replacement, FindOptions options,
                            ReplaceAllResult* result = nullptr);

} // namespace workbench
