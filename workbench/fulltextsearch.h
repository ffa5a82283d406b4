// The full-text search of the search view, without widgets: the walk over
// the categories and their libraries, the three matching rules and the
// result pairs. The window (mainwindowsearch.cpp) runs it on a worker thread
// and lists what it returns; tests drive it directly.
//
// Matching compares decoded characters: the stored text (GB18030) is decoded
// to UTF-16 and only the Latin capitals A-Z are lower-cased, on both sides,
// so a term can never match the second byte of one character together with
// the first byte of the next. With foldScripts, traditional, variant and
// simplified characters are folded to one form on both sides as well
// (storage/scriptconvert.h), so 长安 finds 長安; the fold maps one character to
// one, so positions in folded text are positions in the text.
#pragma once

#include "storage/container.h"
#include "storage/scriptconvert.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace workbench {

/// Which categories a search visits.
enum class SearchScope {
    PoetryCategories, ///< 在诗词库中搜索: categories 1 to 5
    AllCategories,    ///< 在所有库中搜索: 1, 2, 3, … up to the first without a catalog
};

/// The last category of the scope PoetryCategories.
inline constexpr int kLastPoetryCategory = 5;

/// Lower-cases the Latin capitals A-Z of `text` in place; nothing else.
void LowerLatinLetters(std::u16string& text);

/// A search term and the test whether stored text contains it.
class SearchTerm {
public:
    /// `term` as typed (already trimmed); it is lower-cased here, and
    /// folded to one script when `foldScripts` is set.
    explicit SearchTerm(std::u16string_view term, bool foldScripts = false);

    bool empty() const { return m_term.empty(); }
    const std::u16string& text() const { return m_term; }

    /// Whether the lower-cased form of `stored` (GB18030 text; lines joined
    /// by their breaks; a 0 byte ends it, as it ends a stored text) contains
    /// the term.
    bool FoundIn(std::string_view stored);
    /// Whether the lower-cased form of a description (GB18030, taken as it
    /// is) contains the term.
    bool FoundInTitle(std::string_view description);

private:
    std::u16string m_term;
    bool m_hasLineBreak = false;
    /// The fold of both scripts, or null when matching is exact.
    const storage::ScriptSupport* m_scripts = nullptr;
    /// The term has Latin letters: the text is lower-cased before the test.
    bool m_hasLetters = false;
    /// Stored bytes that every text containing the term contains: the sole
    /// sources (storage::Gb18030SoleSource) of the longest run of the
    /// term's characters that have one. A text without them is passed over
    /// undecoded. Empty when no character of the term has a sole source.
    std::string m_required;
    std::u16string m_decoded; // reused from text to text
    std::string m_ended;      // a text with the line break it ends with
};

/// What a search needs to know besides the files.
struct SearchRequest {
    /// The folder that holds QMSystem.
    std::filesystem::path collectionRoot;
    /// The term, trimmed.
    std::u16string term;
    SearchScope scope = SearchScope::PoetryCategories;
    /// The main window's caption (UTF-8), for the source lines.
    std::string caption;
    /// The labels of categories 1 to 4 in the source lines (UTF-8): the
    /// current captions of the 诗词库, 扩展库, 用户库 and 教育库 buttons.
    /// Categories 5 and above have an empty label.
    std::array<std::string, 4> categoryLabels;
    /// Match traditional and simplified characters alike (SearchTerm).
    bool foldScripts = false;
};

/// The label of category `number` in a source line.
std::string CategoryLabel(const SearchRequest& request, int number);

/// The source line of a result (GB18030): "来源:[" caption "]->" label ">>"
/// library name ">>" title. `libraryName` is UTF-8, `title` the stored
/// description.
std::string SourceLine(const SearchRequest& request, int category, std::string_view libraryName,
                       std::string_view title);

/// What a running search tells its owner. Both may be left empty.
struct SearchObserver {
    /// A library (UTF-8 name as listed in its catalog) is about to be read.
    std::function<void(const std::string& libraryName)> libraryStarted;
    /// A catalog or library could not be read; it is skipped.
    std::function<void(const std::string& message)> libraryFailed;
};

/// Where a result comes from.
struct SearchHit {
    int category = 0;
    /// UTF-8, as listed in the catalog.
    std::string libraryName;
    /// 0 for the preface, 1 for the first entry, …
    std::size_t entry = 0;
};

struct SearchOutcome {
    /// Result r is items 2r (main) and 2r + 1 (note).
    storage::Container results;
    /// Result r comes from hits[r].
    std::vector<SearchHit> hits;
    /// The search ended on a stop request.
    bool stopped = false;
    /// Messages of the catalogs and libraries that could not be read.
    std::vector<std::string> failures;
    /// Libraries read.
    std::size_t librariesSearched = 0;
};

/// Tests the pairs (v, v + 1), v = 2, 4, … (for a library of an older
/// layout, without a title list: v = 1, 3, …) of the container file image
/// `data` and appends a result pair for every hit to `results`. A stop
/// request is noticed at the next pair without a hit; then false is
/// returned. Throws storage::FormatError for a damaged container. When
/// `hitEntries` is given, the entry number of every hit (0 for the preface)
/// is appended to it.
bool SearchLibrary(std::span<const std::uint8_t> data, std::string_view source, SearchTerm& term,
                   const std::function<std::string(std::string_view title)>& sourceLine,
                   storage::Container& results, std::stop_token stop,
                   std::vector<std::size_t>* hitEntries = nullptr);

/// The term as the search panel takes it: without leading and trailing
/// blanks (characters up to the space; an ideographic space is part of the
/// term).
std::u16string TrimSearchTerm(std::u16string_view text);

/// The whole search: categories 1, 2, … of the request's scope, each
/// library listed in the catalog whose file exists. Ends at the first
/// category without a catalog, after category 5 for PoetryCategories, or
/// on a stop request (noticed before each library and at each pair without
/// a hit). A catalog or library that cannot be read is reported through the
/// observer and in the outcome, and skipped.
SearchOutcome RunFullTextSearch(const SearchRequest& request, std::stop_token stop,
                                const SearchObserver& observer = {});

} // namespace workbench
