// The full-text search of the search view, without widgets: the walk over
// the categories and their libraries, the three matching rules and the
// result pairs. The search panel (searchpanel.cpp) runs it on a worker thread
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
    OneCategory,      ///< the request's category only
    OneLibrary,       ///< the request's library of its category only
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

/// The words of a term as typed: separated by blanks (characters up to the
/// space, and the ideographic space); a phrase in quotation marks ("…" or
/// “…”) is one word, blanks included; an opening mark without its closing
/// one runs to the end. Empty words and repeated words are left out.
std::vector<std::u16string> SplitSearchWords(std::u16string_view term);

/// Where `word` (or several words) occurs in shown text.
struct TextRange {
    std::size_t start = 0;  ///< in UTF-16 units
    std::size_t length = 0; ///< in UTF-16 units
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

/// A term of one or more words (SplitSearchWords): an entry is a hit when it
/// holds every word, each anywhere in its title, main text or note.
class SearchQuery {
public:
    /// `term` as typed (already trimmed).
    explicit SearchQuery(std::u16string_view term, bool foldScripts = false);

    bool empty() const { return m_words.empty(); }
    /// The words, lower-cased (and folded with foldScripts).
    std::vector<std::u16string> words() const;
    bool foldScripts() const { return m_foldScripts; }

    /// Whether the entry of `title` (a description), main text and note
    /// holds every word. `readMain()` and `readNote()` give the stored
    /// GB18030 texts and are called only when a word needs them; the note
    /// is searched only when `searchNote` is set. Each word is looked for in
    /// the title, then the main text, then the note.
    template <class ReadMain, class ReadNote>
    bool Matches(std::string_view title, ReadMain&& readMain, ReadNote&& readNote,
                 bool searchNote) {
        for (SearchTerm& word : m_words) {
            if (!word.FoundInTitle(title) && !word.FoundIn(readMain()) &&
                !(searchNote && word.FoundIn(readNote()))) {
                return false;
            }
        }
        return !m_words.empty();
    }

    /// Every occurrence of every word in `shown` (text as a pane shows it),
    /// by the same rule as the search: Latin capitals lower-cased and, with
    /// foldScripts, both scripts folded. Sorted by start; occurrences of
    /// one word do not overlap each other.
    std::vector<TextRange> Occurrences(std::u16string_view shown) const;

private:
    std::vector<SearchTerm> m_words;
    bool m_foldScripts = false;
    /// The scripts' fold, or null when matching is exact.
    const storage::ScriptSupport* m_scripts = nullptr;
};

/// The author named in a note: what follows "作者：" (or "作者:") on the
/// first line of `storedNote` (GB18030, lines joined by their breaks) that
/// starts with it, trimmed, as UTF-8; empty when no line names one.
std::string NoteAuthor(std::string_view storedNote);

/// What a search needs to know besides the files.
struct SearchRequest {
    /// The folder that holds QMSystem.
    std::filesystem::path collectionRoot;
    /// The term, trimmed.
    std::u16string term;
    SearchScope scope = SearchScope::PoetryCategories;
    /// The main window's caption (UTF-8), for the source lines.
    std::string caption;
    /// The labels of the categories in the source lines (UTF-8): element
    /// n - 1 is the current caption of the button of category n. A category
    /// beyond them has an empty label.
    std::vector<std::string> categoryLabels;
    /// The category of the scopes OneCategory and OneLibrary.
    int category = 0;
    /// The library (UTF-8, as its catalog lists it) of the scope OneLibrary.
    std::string libraryName;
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
    /// The entry's title as stored (GB18030).
    std::string title;
    /// The author its note names (NoteAuthor, UTF-8), or empty.
    std::string author;
    /// The result's source line as stored (GB18030).
    std::string sourceLine;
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
/// `hits` is given, a SearchHit for every result is appended to it, with
/// the entry number (0 for the preface), title, author and source line
/// filled in.
bool SearchLibrary(std::span<const std::uint8_t> data, std::string_view source, SearchQuery& query,
                   const std::function<std::string(std::string_view title)>& sourceLine,
                   storage::Container& results, std::stop_token stop,
                   std::vector<SearchHit>* hits = nullptr);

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
