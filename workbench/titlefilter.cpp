/*
 * Decides which titles contain a search term. The term is trimmed and normalized once, at
 * construction. Each title is copied into a reusable buffer, normalized the same way and searched
 * for the term. MatchingTitles applies one filter to a whole list.
 */
#include "workbench/titlefilter.h"

#include "storage/scriptconvert.h"
#include "storage/textcodec.h"

namespace workbench {

TitleFilter::TitleFilter(std::u16string_view term, bool foldScripts)
    : m_term(storage::TrimBlankUnits(term)), m_foldScripts(foldScripts) {
    normalize(m_term);
}

void TitleFilter::normalize(std::u16string& text) const {
    if (m_foldScripts) {
        storage::FoldScripts(text);
    }
    // Only ASCII A–Z are lowered; every other letter keeps its case.
    for (char16_t& c : text) {
        if (c >= u'A' && c <= u'Z') {
            c = char16_t(c - u'A' + u'a');
        }
    }
}

bool TitleFilter::Matches(std::u16string_view title) const {
    if (m_term.empty()) {
        return true;
    }
    if (title.size() < m_term.size()) {
        return false;
    }
    m_buffer.assign(title);
    normalize(m_buffer);
    return m_buffer.find(m_term) != std::u16string::npos;
}

std::vector<bool> MatchingTitles(const std::vector<std::u16string>& titles,
                                 const TitleFilter& filter) {
    std::vector<bool> matching;
    matching.reserve(titles.size());
    for (const std::u16string& title : titles) {
        matching.push_back(filter.Matches(title));
    }
    return matching;
}

} // namespace workbench
