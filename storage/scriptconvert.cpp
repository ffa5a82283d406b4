/*
 * Builds one ScriptSupport from a folder of OpenCC dictionaries and serves both conversion and
 * folding from it. The constructor reads the phrase and character tables into two
 * PhraseConverters, then makes a one-to-one fold table by following each code point through
 * TSCharacters and the regional variant tables. It also marks which fold targets are reached from
 * other code points. Text in UTF-16 or GB18030 passes through UTF-8 on its way to a converter.
 * Scripts() builds the single process-wide instance on first use, and the free functions at the
 * end forward to it; when reading fails, every operation returns its input.
 */
#include "storage/scriptconvert.h"

#include "storage/phraseconverter.h"
#include "storage/textcodec.h"

#include <Lexicon.hpp>
#include <MarisaDict.hpp>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <optional>
#include <unordered_set>

#ifndef QM_OPENCC_DATA_DIR
// Used by ScriptDictionaryFolder only when QUILLMERE_OPENCC_DIR is unset or empty; a build can
// define its own path here.
#define QM_OPENCC_DATA_DIR "/usr/share/opencc"
#endif

namespace storage {
namespace {

// Error() returns this prefix followed by the text of the exception that stopped reading.
constexpr std::string_view kErrorPrefix = "繁简转换词典不可用：";

/// The dictionary of the fold; without it there is no fold.
constexpr const char* kCharacterTable = "TSCharacters.ocd2";
/// Regional variants to OpenCC's standard traditional form, tried in this
/// order; a table that is missing only folds less.
constexpr const char* kVariantTables[] = {"TWVariantsRev.ocd2", "HKVariantsRev.ocd2",
                                          "JPVariantsRev.ocd2"};
/// A chain of mappings is followed at most this far (the tables have no
/// longer ones; a cycle ends here too).
constexpr int kMaxFoldSteps = 8;

/// The one code point of `utf8`, or nothing when it has more or none or is
/// not valid UTF-8.
std::optional<char32_t> singleCodePoint(std::string_view utf8) {
    // Decodes by hand so that a table key or value of several code points can be told apart; for
    // example, E5 8F 91 gives lead 5, then 0x14F, then 0x53D1.
    if (utf8.empty()) {
        return std::nullopt;
    }
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
    const unsigned char lead = b(0);
    std::size_t length = 0;
    char32_t c = 0;
    if (lead < 0x80) {
        length = 1;
        c = lead;
    } else if (lead >= 0xC2 && lead < 0xE0) {
        length = 2;
        c = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        length = 3;
        c = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead < 0xF5) {
        length = 4;
        c = lead & 0x07u;
    } else {
        return std::nullopt;
    }
    // The view must hold exactly one sequence: a trailing byte, or a sequence cut short, gives
    // nothing.
    if (utf8.size() != length) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((b(i) & 0xC0u) != 0x80u) {
            return std::nullopt;
        }
        c = (c << 6) | (b(i) & 0x3Fu);
    }
    // Surrogate code points and values above U+10FFFF are refused, so no fold entry is ever made
    // for a surrogate.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return std::nullopt;
    }
    return c;
}

// Encodes by range into one to four bytes; every caller passes a value no greater than U+10FFFF.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

bool isHigh(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool isLow(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

std::string toUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        // A high surrogate followed by a low one is combined; for example, D840 DC00 gives 0x10000
        // + (0x40 << 10) = 0x20000.
        if (isHigh(u) && i + 1 < text.size() && isLow(text[i + 1])) {
            appendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (isHigh(u) || isLow(u)) {
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

/// UTF-8 (as OpenCC writes it: valid) to UTF-16; a broken sequence gives
/// U+FFFD.
std::u16string toUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The length is guessed from the lead byte and clamped to the bytes left. A bad sequence
        // advances by only one byte, so each bad byte gives one U+FFFD and decoding picks up again
        // at the next byte.
        std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        length = std::min(length, utf8.size() - i);
        const std::optional<char32_t> c = singleCodePoint(utf8.substr(i, length));
        const char32_t cp = c.value_or(0xFFFD);
        if (cp >= 0x10000) {
            out.push_back(char16_t(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
        i += c ? length : 1;
    }
    return out;
}

bool validUtf8(std::string_view utf8) {
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // Any invalid or truncated sequence, including one at the very end, makes the whole text
        // invalid.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (i + length > utf8.size() || !singleCodePoint(utf8.substr(i, length))) {
            return false;
        }
        i += length;
    }
    return true;
}

std::string describe(const std::exception& e) {
    return e.what();
}

/// An OpenCC dictionary file.
std::shared_ptr<opencc::MarisaDict> readDictionary(const std::filesystem::path& file) {
    // The file is closed when this function returns or throws. An OpenCC failure is rethrown as
    // std::runtime_error carrying the file's name, which the constructor's catch turns into
    // m_error.
    std::unique_ptr<FILE, int (*)(FILE*)> fp(std::fopen(file.c_str(), "rb"), &std::fclose);
    if (!fp) {
        throw std::runtime_error("无法读取“" + file.string() + "”");
    }
    try {
        return opencc::MarisaDict::NewFromFile(fp.get());
    } catch (const opencc::Exception& e) {
        throw std::runtime_error("“" + file.string() + "”无法读取：" + e.what());
    }
}

/// The single-code-point mappings of an OpenCC dictionary (first
/// candidate) added to `map` where it has none yet for that key.
void readTable(const std::filesystem::path& file, std::unordered_map<char32_t, char32_t>& map) {
    // emplace never overwrites an existing key, so an earlier table wins. This gives
    // kVariantTables its order of priority. Entries whose key or first candidate is more than one
    // code point, and identity entries, are skipped.
    const std::shared_ptr<opencc::MarisaDict> dict = readDictionary(file);
    const opencc::LexiconPtr lexicon = dict->GetLexicon();
    for (const auto& entry : *lexicon) {
        if (entry->NumValues() == 0) {
            continue;
        }
        const std::optional<char32_t> key = singleCodePoint(entry->Key());
        const std::optional<char32_t> value = singleCodePoint(entry->GetDefault());
        if (key && value && *key != *value) {
            map.emplace(*key, *value);
        }
    }
}

/// One direction of conversion as OpenCC's configuration `config` names
/// it (t2s.json: TSPhrases then TSCharacters; s2t.json: STPhrases then
/// STCharacters): the phrase table segments the text and converts the
/// phrases, the character table every other character.
void readConverter(const std::filesystem::path& folder, const char* phrases, const char* characters,
                   PhraseConverter& converter) {
    // Phrases are added first, then characters. A character-table key that is not a single code
    // point is added as a phrase instead. Entries that are not valid UTF-8 are dropped rather than
    // stored.
    const std::shared_ptr<opencc::MarisaDict> phraseTable = readDictionary(folder / phrases);
    const opencc::LexiconPtr phraseLexicon = phraseTable->GetLexicon();
    for (const auto& entry : *phraseLexicon) {
        if (entry->NumValues() > 0 && validUtf8(entry->Key()) && validUtf8(entry->GetDefault())) {
            converter.AddPhrase(entry->Key(), entry->GetDefault());
        }
    }
    const std::shared_ptr<opencc::MarisaDict> characterTable = readDictionary(folder / characters);
    const opencc::LexiconPtr characterLexicon = characterTable->GetLexicon();
    for (const auto& entry : *characterLexicon) {
        const std::optional<char32_t> key = singleCodePoint(entry->Key());
        if (entry->NumValues() == 0 || !validUtf8(entry->GetDefault())) {
            continue;
        }
        if (key) {
            converter.AddCharacter(*key, entry->GetDefault());
        } else {
            converter.AddPhrase(entry->Key(), entry->GetDefault());
        }
    }
}

// True when both code points take one UTF-16 unit, or both take two.
bool sameUtf16Length(char32_t a, char32_t b) {
    return (a >= 0x10000) == (b >= 0x10000);
}

} // namespace

// Both converters are created together and stored only once all four tables have been read.
struct ScriptSupport::Converters {
    PhraseConverter toSimplified;
    PhraseConverter toTraditional;
};

// m_bmp starts as the identity for every unit, so FoldUnit is a single index even for surrogates
// and for characters the tables never mention.
ScriptSupport::ScriptSupport(const std::filesystem::path& folder)
    : m_bmp(0x10000), m_bmpShared(0x10000, false) {
    for (std::size_t c = 0; c < m_bmp.size(); ++c) {
        m_bmp[c] = char16_t(c);
    }
    auto converters = std::make_unique<Converters>();
    std::unordered_map<char32_t, char32_t> characters;
    std::unordered_map<char32_t, char32_t> variants;
    // Any failure leaves m_converters null, m_bmp the identity and m_astral empty, so every call
    // returns its input.
    try {
        std::error_code error;
        if (!std::filesystem::is_directory(folder, error)) {
            throw std::runtime_error("找不到文件夹“" + folder.string() + "”");
        }
        readConverter(folder, "TSPhrases.ocd2", "TSCharacters.ocd2", converters->toSimplified);
        readConverter(folder, "STPhrases.ocd2", "STCharacters.ocd2", converters->toTraditional);
        readTable(folder / kCharacterTable, characters);
        for (const char* table : kVariantTables) {
            // A missing variant table is skipped; because the error_code overload is used, the
            // check itself does not throw.
            if (std::filesystem::is_regular_file(folder / table, error)) {
                readTable(folder / table, variants);
            }
        }
    } catch (const std::exception& e) {
        m_error = std::string(kErrorPrefix) + describe(e);
        return;
    }
    m_converters = std::move(converters);

    // A code point folds to the end of its chain: the simplified form of
    // its standard traditional form. A simplified form is final: the
    // variant tables also lead from some of them back to a traditional
    // form (床 to 牀 in Taiwan and Japan), which would go round in a circle.
    std::unordered_set<char32_t> simplified;
    for (const auto& [key, value] : characters) {
        simplified.insert(value);
    }
    // The character table is consulted first. A code point that is already a simplified value
    // stops there, even if a variant table maps it, and only then are the variants tried.
    const auto step = [&](char32_t c) {
        if (auto it = characters.find(c); it != characters.end()) {
            return it->second;
        }
        if (simplified.contains(c)) {
            return c;
        }
        if (auto it = variants.find(c); it != variants.end()) {
            return it->second;
        }
        return c;
    };
    // Follows the chain until it reaches a fixed point, returns to c, or has taken kMaxFoldSteps
    // steps. For example, variant v maps to traditional t, TSCharacters maps t to s, and s stops
    // the chain because it is a value of the character table, so v folds to s.
    const auto fold = [&](char32_t c) {
        char32_t at = c;
        for (int i = 0; i < kMaxFoldSteps; ++i) {
            const char32_t next = step(at);
            if (next == at || next == c) {
                break;
            }
            at = next;
        }
        return at;
    };
    // Only keys of the two maps can fold to something else; every other code point keeps its
    // identity entry. A key found in both maps is folded twice, with the same result each time.
    std::vector<char32_t> sources;
    sources.reserve(characters.size() + variants.size());
    for (const auto& [key, value] : characters) {
        sources.push_back(key);
    }
    for (const auto& [key, value] : variants) {
        sources.push_back(key);
    }
    for (const char32_t c : sources) {
        const char32_t folded = fold(c);
        // ASCII stays as it is (Latin letters have their own rule), and so
        // does whatever would change the length of the text.
        if (folded == c || c < 0x80 || folded < 0x80 || !sameUtf16Length(c, folded)) {
            continue;
        }
        if (c < 0x10000) {
            m_bmp[c] = char16_t(folded);
        } else {
            m_astral[c] = folded;
        }
    }
    // A code point is a fold target of more than itself when some other
    // code point folds to it.
    for (std::size_t c = 0; c < m_bmp.size(); ++c) {
        if (m_bmp[c] != c) {
            m_bmpShared[m_bmp[c]] = true;
        }
    }
    for (const auto& [from, to] : m_astral) {
        m_astralShared[to] = true;
    }
}

ScriptSupport::~ScriptSupport() = default;

// Text that is unavailable, empty or invalid UTF-8 is returned unchanged without reaching the
// converter.
std::string ScriptSupport::ConvertUtf8(std::string_view utf8, Script to) const {
    if (!m_converters || utf8.empty() || !validUtf8(utf8)) {
        return std::string(utf8);
    }
    const PhraseConverter& converter =
        to == Script::Simplified ? m_converters->toSimplified : m_converters->toTraditional;
    return converter.Convert(utf8);
}

// The text goes through UTF-8 because the converters work on UTF-8; lone surrogates become U+FFFD
// on the way there.
std::u16string ScriptSupport::Convert(std::u16string_view text, Script to) const {
    if (!m_converters) {
        return std::u16string(text);
    }
    return toUtf16(ConvertUtf8(toUtf8(text), to));
}

// A supplementary code point that is absent from m_astral folds to itself.
char32_t ScriptSupport::Fold(char32_t c) const {
    if (c < 0x10000) {
        return m_bmp[c];
    }
    const auto it = m_astral.find(c);
    return it == m_astral.end() ? c : it->second;
}

// When there are no supplementary folds, indexing every unit is enough, and surrogates map to
// themselves. Otherwise a pair is decoded and written back as two units, which sameUtf16Length
// guarantees.
void ScriptSupport::Fold(std::u16string& text) const {
    const std::size_t n = text.size();
    char16_t* const p = text.data();
    if (m_astral.empty()) {
        for (std::size_t i = 0; i < n; ++i) {
            p[i] = m_bmp[p[i]];
        }
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t u = p[i];
        if (isHigh(u) && i + 1 < n && isLow(p[i + 1])) {
            const char32_t c = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (p[i + 1] - 0xDC00);
            if (const auto it = m_astral.find(c); it != m_astral.end()) {
                p[i] = char16_t(0xD800 + ((it->second - 0x10000) >> 10));
                p[i + 1] = char16_t(0xDC00 + ((it->second - 0x10000) & 0x3FF));
            }
            ++i;
        } else {
            p[i] = m_bmp[u];
        }
    }
}

// The code point must fold to itself, and no other code point may fold to it.
bool ScriptSupport::FoldIsSole(char32_t folded) const {
    if (Fold(folded) != folded) {
        return false;
    }
    if (folded < 0x10000) {
        return !m_bmpShared[folded];
    }
    return !m_astralShared.contains(folded);
}

// A non-empty value of the variable takes precedence over the built-in folder.
std::filesystem::path ScriptDictionaryFolder() {
    if (const char* folder = std::getenv(kScriptDictionaryVariable); folder && *folder) {
        return folder;
    }
    return QM_OPENCC_DATA_DIR;
}

// call_once builds the instance exactly once, even when several threads call this at the same
// time; every later call returns that same instance.
const ScriptSupport& Scripts() {
    static std::once_flag once;
    static std::unique_ptr<ScriptSupport> support;
    std::call_once(once,
                   [] { support = std::make_unique<ScriptSupport>(ScriptDictionaryFolder()); });
    return *support;
}

bool ScriptSupportAvailable() {
    return Scripts().Available();
}

std::string ScriptSupportError() {
    return Scripts().Error();
}

std::u16string ConvertScript(std::u16string_view text, Script to) {
    return Scripts().Convert(text, to);
}

std::string ConvertScriptUtf8(std::string_view utf8, Script to) {
    return Scripts().ConvertUtf8(utf8, to);
}

// Splits the text at CR, LF and CRLF, converts each line, and copies each break as it was. For
// example, "a\r\nb" gives line "a", break "\r\n", then line "b". A trailing break leaves a final
// empty line, which adds nothing.
std::string ConvertScriptGb18030(std::string_view stored, Script to) {
    const ScriptSupport& scripts = Scripts();
    if (!scripts.Available()) {
        return std::string(stored);
    }
    std::string out;
    out.reserve(stored.size());
    std::size_t start = 0;
    while (start <= stored.size()) {
        // CR and LF never occur inside a GB18030 character.
        std::size_t end = stored.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            end = stored.size();
        }
        const std::string_view line = stored.substr(start, end - start);
        const std::string utf8 = Gb18030ToUtf8(line);
        // A line whose decoded form does not encode back to the same bytes, such as one with
        // undecodable bytes, is copied byte for byte.
        if (!line.empty() && Utf8ToGb18030(utf8) == line) {
            out += Utf8ToGb18030(scripts.ConvertUtf8(utf8, to));
        } else {
            out += line;
        }
        if (end == stored.size()) {
            break;
        }
        std::size_t breakEnd = end + 1;
        if (stored[end] == '\r' && breakEnd < stored.size() && stored[breakEnd] == '\n') {
            ++breakEnd;
        }
        out += stored.substr(end, breakEnd - end);
        start = breakEnd;
    }
    return out;
}

// These shorthands call the process-wide instance, so the first of them to run reads the
// dictionaries.
char16_t FoldScriptUnit(char16_t c) {
    return Scripts().FoldUnit(c);
}

void FoldScripts(std::u16string& text) {
    Scripts().Fold(text);
}

bool ScriptFoldIsSole(char32_t folded) {
    return Scripts().FoldIsSole(folded);
}

} // namespace storage
