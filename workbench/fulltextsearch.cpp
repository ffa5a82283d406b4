#include "workbench/fulltextsearch.h"

#include "storage/catalog.h"
#include "storage/errors.h"
#include "storage/fileio.h"
#include "storage/librarylayout.h"
#include "storage/textcodec.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>
#include <optional>
#include <system_error>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace workbench {
namespace {

constexpr std::string_view kSourcePrefix = "来源:[";
constexpr std::string_view kSourceCaptionEnd = "]->";
constexpr std::string_view kSourceSeparator = ">>";
/// Folder names have four digits: no category beyond this one.
constexpr int kLastCategoryNumber = 9999;

/// Whether `bytes` contains `needle` (not empty). Sixteen positions at a
/// time: a position is a candidate when its byte equals the needle's first
/// byte and the byte needle.size() - 1 further on equals its last, and only
/// candidates are compared in full. In Chinese text the pair of a lead byte
/// and a trail byte at that distance is rare, so few are.
bool containsBytes(std::string_view bytes, std::string_view needle) {
    const std::size_t n = bytes.size();
    const std::size_t k = needle.size();
    if (k > n) {
        return false;
    }
    const char* const text = bytes.data();
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(needle.front());
    const __m128i last = _mm_set1_epi8(needle.back());
    for (; i + (k - 1) + 16 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + k - 1));
        unsigned mask = unsigned(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        while (mask != 0) {
            const std::size_t at = i + unsigned(std::countr_zero(mask));
            if (std::memcmp(text + at, needle.data(), k) == 0) {
                return true;
            }
            mask &= mask - 1;
        }
    }
#endif
    for (; i + k <= n; ++i) {
        if (text[i] == needle.front() && std::memcmp(text + i, needle.data(), k) == 0) {
            return true;
        }
    }
    return false;
}

/// Whether `text` contains `term` (both lower-cased already). The first
/// unit of the term is looked for with std::find, which the compiler turns
/// into a tight loop; the rest is compared where it is found.
bool contains(std::u16string_view text, std::u16string_view term) {
    if (term.size() > text.size()) {
        return false;
    }
    const char16_t first = term.front();
    const std::u16string_view rest = term.substr(1);
    const char16_t* at = text.data();
    const char16_t* const last = text.data() + (text.size() - term.size()) + 1;
    while (true) {
        at = std::find(at, last, first);
        if (at == last) {
            return false;
        }
        if (std::u16string_view(at + 1, rest.size()) == rest) {
            return true;
        }
        ++at;
    }
}

/// The result pair of a hit: the main item with the source line, an empty
/// line and the whole stored text as one more line; the note item with the
/// note's lines.
void appendResult(const storage::StoredItem& main, const storage::StoredItem& note,
                  std::string sourceLine, storage::Container& results) {
    storage::ContainerItem entry = main.ToItem();
    storage::Lines lines;
    lines.reserve(3);
    lines.push_back(std::move(sourceLine));
    lines.emplace_back();
    lines.push_back(storage::JoinLines(entry.GetList()));
    storage::ContainerItem resultMain(std::string(main.Description), false, std::move(lines));
    storage::ContainerItem resultNote = note.ToItem();
    resultNote.Description.clear();
    resultNote.Ident = 0;
    resultNote.Compressed = false;
    results.Add(std::move(resultMain));
    results.Add(std::move(resultNote));
}

} // namespace

void LowerLatinLetters(std::u16string& text) {
    for (char16_t& c : text) {
        if (c >= u'A' && c <= u'Z') {
            c = char16_t(c + (u'a' - u'A'));
        }
    }
}

SearchTerm::SearchTerm(std::u16string_view term, bool foldScripts) : m_term(term) {
    LowerLatinLetters(m_term);
    if (foldScripts) {
        m_scripts = &storage::Scripts();
        m_scripts->Fold(m_term);
    }
    m_hasLineBreak = m_term.find_first_of(u"\r\n") != std::u16string::npos;
    m_hasLetters = std::any_of(m_term.begin(), m_term.end(),
                               [](char16_t c) { return c >= u'a' && c <= u'z'; });
    // A decoded text holds a character with a sole source only where its
    // bytes hold that source, so it holds a run of such characters only
    // where its bytes hold their sources one after the other. (Characters
    // with a sole source are no Latin letters: lower-casing leaves them.)
    std::string run;
    for (const char16_t c : m_term) {
        // Folded, a character of the term also stands for the characters
        // that fold to it: its bytes are required only when there are none.
        const std::string_view source = m_scripts != nullptr && !m_scripts->FoldIsSole(c)
                                            ? std::string_view()
                                            : storage::Gb18030SoleSource(c);
        if (source.empty()) {
            run.clear();
            continue;
        }
        run += source;
        if (run.size() > m_required.size()) {
            m_required = run;
        }
    }
}

bool SearchTerm::FoundInTitle(std::string_view description) {
    if (m_term.empty() || (!m_required.empty() && !containsBytes(description, m_required))) {
        return false;
    }
    storage::DecodeGb18030Into(description, m_decoded);
    if (m_scripts != nullptr) {
        m_scripts->Fold(m_decoded);
    }
    if (m_hasLetters) {
        LowerLatinLetters(m_decoded);
    }
    return contains(m_decoded, m_term);
}

namespace {

/// Whether `text` may end inside a multi-byte character: its last byte is
/// not ASCII, or it ends in a byte that leads a character and a digit (the
/// first half of a four-byte character).
bool EndsInsideCharacter(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    const auto last = static_cast<unsigned char>(text.back());
    if (last >= 0x80) {
        return true;
    }
    return last >= '0' && last <= '9' && text.size() >= 2 &&
           static_cast<unsigned char>(text[text.size() - 2]) >= 0x81;
}

} // namespace

bool SearchTerm::FoundIn(std::string_view stored) {
    if (m_term.empty()) {
        return false;
    }
    if (!m_required.empty() && !containsBytes(stored, m_required)) {
        return false;
    }
    if (const void* zero =
            stored.empty() ? nullptr : std::memchr(stored.data(), 0, stored.size())) {
        stored = stored.substr(0, std::size_t(static_cast<const char*>(zero) - stored.data()));
    }
    if (m_hasLineBreak) {
        // Every line break as stored (CR LF, lone CR or LF) counts as CR LF,
        // and the last line has one too: the text's lines joined.
        const std::string joined = storage::JoinLines(storage::SplitLines(stored));
        storage::DecodeGb18030Into(joined, m_decoded);
    } else if (EndsInsideCharacter(stored)) {
        // The last line ends with a line break as well. After a character
        // cut short that break decodes differently from the end of the text
        // (one replacement character for the whole cut sequence at the end),
        // so it is put in.
        m_ended.assign(stored);
        m_ended += "\r\n";
        storage::DecodeGb18030Into(m_ended, m_decoded);
    } else {
        // A term without a line break matches inside one line, and the lines
        // are the same whichever breaks join them: the stored text as it is.
        storage::DecodeGb18030Into(stored, m_decoded);
    }
    if (m_scripts != nullptr) {
        // One pass over the text with the fold table.
        m_scripts->Fold(m_decoded);
    }
    if (m_hasLetters) {
        // Without letters in the term, lower-casing the text changes no
        // comparison: only letters become other letters.
        LowerLatinLetters(m_decoded);
    }
    return contains(m_decoded, m_term);
}

std::vector<std::u16string> SplitSearchWords(std::u16string_view term) {
    std::vector<std::u16string> words;
    auto add = [&](std::u16string_view word) {
        if (!word.empty() && std::find(words.begin(), words.end(), word) == words.end()) {
            words.emplace_back(word);
        }
    };
    auto isBlank = [](char16_t c) { return c <= u' ' || c == u'\u3000'; };
    std::size_t i = 0;
    while (i < term.size()) {
        const char16_t c = term[i];
        if (isBlank(c)) {
            ++i;
            continue;
        }
        if (c == u'"' || c == u'\u201C') {
            // A phrase: up to the closing mark, or to the end without one.
            const char16_t closing = c == u'"' ? u'"' : u'\u201D';
            const std::size_t end = term.find(closing, i + 1);
            const std::size_t stop = end == std::u16string_view::npos ? term.size() : end;
            add(term.substr(i + 1, stop - i - 1));
            i = stop == term.size() ? stop : stop + 1;
            continue;
        }
        std::size_t end = i;
        while (end < term.size() && !isBlank(term[end])) {
            ++end;
        }
        add(term.substr(i, end - i));
        i = end;
    }
    return words;
}

SearchQuery::SearchQuery(std::u16string_view term, bool foldScripts) : m_foldScripts(foldScripts) {
    for (const std::u16string& word : SplitSearchWords(term)) {
        m_words.emplace_back(word, foldScripts);
    }
    if (foldScripts) {
        m_scripts = &storage::Scripts();
    }
}

std::vector<std::u16string> SearchQuery::words() const {
    std::vector<std::u16string> words;
    words.reserve(m_words.size());
    for (const SearchTerm& word : m_words) {
        words.push_back(word.text());
    }
    return words;
}

std::vector<TextRange> SearchQuery::Occurrences(std::u16string_view shown) const {
    std::vector<TextRange> found;
    if (m_words.empty()) {
        return found;
    }
    // The same forms the search compares: Latin capitals lower-cased and,
    // folded, one script; both keep every character at its position.
    std::u16string text(shown);
    LowerLatinLetters(text);
    if (m_scripts != nullptr) {
        m_scripts->Fold(text);
    }
    for (const SearchTerm& word : m_words) {
        const std::u16string& w = word.text();
        for (std::size_t at = text.find(w); at != std::u16string::npos;
             at = text.find(w, at + w.size())) {
            found.push_back({at, w.size()});
        }
    }
    std::sort(found.begin(), found.end(), [](const TextRange& a, const TextRange& b) {
        return a.start != b.start ? a.start < b.start : a.length > b.length;
    });
    return found;
}

std::string NoteAuthor(std::string_view storedNote) {
    static const std::string kFullWidth = storage::Utf8ToGb18030("作者：");
    static const std::string kHalfWidth = storage::Utf8ToGb18030("作者:");
    static const std::string kIdeographicSpace = storage::Utf8ToGb18030("\u3000");
    /// A name longer than this is cut: the row has room for a name, not a text.
    constexpr std::size_t kMaxAuthorBytes = 96;
    std::size_t lineStart = 0;
    while (lineStart < storedNote.size()) {
        std::size_t lineEnd = storedNote.find_first_of("\r\n", lineStart);
        if (lineEnd == std::string_view::npos) {
            lineEnd = storedNote.size();
        }
        std::string_view line = storedNote.substr(lineStart, lineEnd - lineStart);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
            line.remove_prefix(1);
        }
        for (const std::string& label : {kFullWidth, kHalfWidth}) {
            if (!line.starts_with(label)) {
                continue;
            }
            std::string_view name = line.substr(label.size());
            // Blanks around the name, the ideographic space included.
            bool trimmed = true;
            while (trimmed) {
                trimmed = false;
                if (!name.empty() && (name.front() == ' ' || name.front() == '\t')) {
                    name.remove_prefix(1);
                    trimmed = true;
                } else if (name.starts_with(kIdeographicSpace)) {
                    name.remove_prefix(kIdeographicSpace.size());
                    trimmed = true;
                }
                if (!name.empty() && (name.back() == ' ' || name.back() == '\t')) {
                    name.remove_suffix(1);
                    trimmed = true;
                } else if (name.ends_with(kIdeographicSpace)) {
                    name.remove_suffix(kIdeographicSpace.size());
                    trimmed = true;
                }
            }
            name = name.substr(0, storage::Gb18030PrefixLength(name, kMaxAuthorBytes));
            return storage::Gb18030ToUtf8(name);
        }
        lineStart = lineEnd + 1;
    }
    return {};
}

std::string CategoryLabel(const SearchRequest& request, int number) {
    if (number >= 1 && std::size_t(number) <= request.categoryLabels.size()) {
        return request.categoryLabels[std::size_t(number - 1)];
    }
    return {};
}

std::string SourceLine(const SearchRequest& request, int category, std::string_view libraryName,
                       std::string_view title) {
    std::string utf8(kSourcePrefix);
    utf8 += request.caption;
    utf8 += kSourceCaptionEnd;
    utf8 += CategoryLabel(request, category);
    utf8 += kSourceSeparator;
    utf8 += libraryName;
    utf8 += kSourceSeparator;
    std::string line = storage::Utf8ToGb18030(utf8);
    line += title;
    return line;
}

bool SearchLibrary(std::span<const std::uint8_t> data, std::string_view source, SearchQuery& query,
                   const std::function<std::string(std::string_view title)>& sourceLine,
                   storage::Container& results, std::stop_token stop,
                   std::vector<SearchHit>* hits) {
    storage::ContainerItems items(data, source);
    const std::size_t count = items.GetCount();
    if (count == 0) {
        return true;
    }
    // The header tells the layout. A library of the current layout pairs
    // from item 2 on (after the title list); an older one has no title list,
    // so its preface and entries pair from item 1 on: the same pairs its
    // upgrade gives.
    const int format = storage::ParseDecimal(items.Next().Description);
    const std::size_t first = format < storage::kLibraryFormat ? 1 : 2;
    if (first == 2 && count > 1) {
        items.Next(); // the title list, passed over unread
    }
    // The main text and the note each have their own buffer: a query of
    // several words may hold both at once.
    std::vector<std::uint8_t> mainScratch;
    std::vector<std::uint8_t> noteScratch;
    // Each text decodes to at most kMaxDecodedStreamBytes; all of a file's
    // together are held to the loader's limit for a file, so a small hostile
    // file cannot keep the search decoding for minutes.
    std::size_t decoded = 0;
    auto textOf = [&](const storage::StoredItem& item, std::vector<std::uint8_t>& scratch) {
        const std::string_view text = item.Text(scratch);
        decoded += text.size();
        if (decoded > storage::kMaxFileTextCost) {
            throw storage::FormatError(
                "文件“" + std::string(source) + "”已损坏：全部文本解压后超过 " +
                std::to_string(storage::kMaxFileTextCost >> 20) + " MiB 的上限");
        }
        return text;
    };
    for (std::size_t v = first; v + 1 < count; v += 2) {
        const storage::StoredItem main = items.Next();
        const storage::StoredItem note = items.Next();
        // Each text is read at most once per entry, and only when a word
        // needs it.
        std::optional<std::string_view> mainText;
        std::optional<std::string_view> noteText;
        auto readMain = [&] {
            if (!mainText) {
                mainText = textOf(main, mainScratch);
            }
            return *mainText;
        };
        auto readNote = [&] {
            if (!noteText) {
                noteText = textOf(note, noteScratch);
            }
            return *noteText;
        };
        // A main item without a title is no entry's: only the note counts.
        const bool searchNote = note.Description.empty();
        const bool hit =
            !main.Description.empty()
                ? query.Matches(main.Description, readMain, readNote, searchNote)
                : searchNote && query.Matches(
                                    {}, [] { return std::string_view(); }, readNote, true);
        if (hit) {
            std::string line = sourceLine(main.Description);
            if (hits != nullptr) {
                SearchHit found;
                found.entry = (v - first) / 2;
                found.title = std::string(main.Description);
                if (note.Description.empty()) {
                    found.author = NoteAuthor(readNote());
                }
                found.sourceLine = line;
                hits->push_back(std::move(found));
            }
            appendResult(main, note, std::move(line), results);
        } else if (stop.stop_requested()) {
            return false;
        }
    }
    return true;
}

std::u16string TrimSearchTerm(std::u16string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && text[begin] <= u' ') {
        ++begin;
    }
    while (end > begin && text[end - 1] <= u' ') {
        --end;
    }
    return std::u16string(text.substr(begin, end - begin));
}

SearchOutcome RunFullTextSearch(const SearchRequest& request, std::stop_token stop,
                                const SearchObserver& observer) {
    SearchOutcome outcome;
    SearchQuery query(request.term, request.foldScripts);
    if (query.empty()) {
        return outcome;
    }
    auto fail = [&](const std::string& message) {
        outcome.failures.push_back(message);
        if (observer.libraryFailed) {
            observer.libraryFailed(message);
        }
    };
    std::vector<std::uint8_t> data; // one library file at a time, in one buffer
    std::vector<SearchHit> hits;
    const bool oneCategory =
        request.scope == SearchScope::OneCategory || request.scope == SearchScope::OneLibrary;
    const int firstCategory = oneCategory ? request.category : storage::kFirstCategory;
    const int lastCategory = oneCategory ? request.category : kLastCategoryNumber;
    for (int category = std::max(firstCategory, storage::kFirstCategory); category <= lastCategory;
         ++category) {
        const std::filesystem::path folder =
            storage::CategoryFolder(request.collectionRoot, category);
        const std::filesystem::path catalog = storage::CatalogPath(folder);
        std::error_code error;
        if (!std::filesystem::is_regular_file(catalog, error)) {
            break;
        }
        std::vector<std::string> names;
        try {
            names = storage::ReadCatalog(catalog);
        } catch (const std::exception& e) {
            fail(e.what());
        }
        for (const std::string& name : names) {
            if (request.scope == SearchScope::OneLibrary && name != request.libraryName) {
                continue;
            }
            const std::filesystem::path file = storage::LibraryPath(folder, name);
            if (!std::filesystem::is_regular_file(file, error)) {
                continue; // listed without its file: skipped silently
            }
            if (stop.stop_requested()) {
                outcome.stopped = true;
                return outcome;
            }
            if (observer.libraryStarted) {
                observer.libraryStarted(name);
            }
            const std::size_t resultItems = outcome.results.GetCount();
            hits.clear();
            try {
                storage::ReadFileInto(file, data);
                ++outcome.librariesSearched;
                const bool finished = SearchLibrary(
                    data, storage::DisplayPath(file), query,
                    [&](std::string_view title) {
                        return SourceLine(request, category, name, title);
                    },
                    outcome.results, stop, &hits);
                for (SearchHit& hit : hits) {
                    hit.category = category;
                    hit.libraryName = name;
                    outcome.hits.push_back(std::move(hit));
                }
                if (!finished) {
                    outcome.stopped = true;
                    return outcome;
                }
            } catch (const storage::Error& e) {
                // The library is skipped as a whole: hits found before the
                // damage are taken back.
                while (outcome.results.GetCount() > resultItems) {
                    outcome.results.Delete(outcome.results.GetCount() - 1);
                }
                fail(e.what());
            }
        }
        if (request.scope == SearchScope::PoetryCategories && category >= kLastPoetryCategory) {
            break;
        }
    }
    return outcome;
}

} // namespace workbench
