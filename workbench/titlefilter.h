// Finding a title in the entry list: which titles hold a typed term. Plain
// C++ (no Qt), so the rule is tested without a window; the filter bar of the
// entry list applies it to the rows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace workbench {

class TitleFilter {
public:
    /// A filter for `term`, trimmed of blanks (ideographic spaces too). With
    /// `foldScripts` (繁简通搜) traditional, variant and simplified forms
    /// match alike (storage::FoldScripts on both sides); Latin letters match
    /// whatever their case.
    TitleFilter(std::u16string_view term, bool foldScripts);

    /// No term: every title matches, nothing is to be hidden.
    bool empty() const { return m_term.empty(); }
    /// Whether `title` holds the term (always true when empty()).
    bool Matches(std::u16string_view title) const;

private:
    /// `text` as matched: folded when asked, Latin letters in lower case.
    void normalize(std::u16string& text) const;

    std::u16string m_term;
    bool m_foldScripts;
    mutable std::u16string m_buffer;
};

/// For each of `titles`, whether it matches `filter`: one pass over them.
std::vector<bool> MatchingTitles(const std::vector<std::u16string>& titles,
                                 const TitleFilter& filter);

} // namespace workbench
