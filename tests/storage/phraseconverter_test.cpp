// PhraseConverter: the matching rule on small tables, and the same results
// as OpenCC's own converters (t2s.json, s2t.json) on real texts and on a
// seeded mix of the phrases of its tables.
#include "storage/phraseconverter.h"
#include "storage/scriptconvert.h"

#include <Lexicon.hpp>
#include <MarisaDict.hpp>
#include <SimpleConverter.hpp>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>

namespace {

using storage::PhraseConverter;
using storage::Script;

TEST(PhraseConverter, LongestPhraseFirstThenCharacters) {
    PhraseConverter converter;
    converter.AddPhrase("ab", "X");
    converter.AddPhrase("abc", "Y");
    converter.AddPhrase("ab", "not taken: the first replacement stays");
    converter.AddPhrase("頭髮", "头发");
    converter.AddCharacter(U'a', "1");
    converter.AddCharacter(U'頭', "头");
    converter.AddCharacter(U'頭', "not taken");
    converter.AddCharacter(U'𠀀', "四");
    struct Case {
        const char* text;
        const char* converted;
    };
    const Case cases[] = {
        {"", ""},
        {"abc", "Y"},         // the longest phrase
        {"abd", "Xd"},        // a shorter one where the longest does not fit
        {"ab", "X"},          // the text ends inside the longest phrase
        {"a", "1"},           // no phrase: the character
        {"aab", "1X"},        // a phrase starts later
        {"頭髮頭", "头发头"}, // a phrase, then the character alone
        {"𠀀頭x", "四头x"},   // four-byte characters; unknown ones kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(converter.Convert(c.text), c.converted);
    }
    EXPECT_EQ(converter.PhraseCount(), 3u);
    EXPECT_EQ(converter.CharacterCount(), 3u);
}

TEST(PhraseConverter, OverlongPhrasesAreIgnored) {
    PhraseConverter converter;
    converter.AddPhrase(std::string(PhraseConverter::kMaxPhraseCodePoints + 1, 'a'), "X");
    converter.AddPhrase("", "X");
    EXPECT_EQ(converter.PhraseCount(), 0u);
    EXPECT_EQ(converter.Convert(std::string(300, 'a')), std::string(300, 'a'));
}

std::string readText(const char* name) {
    std::ifstream in(std::string(QM_TEST_DATA) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/// The keys of an OpenCC dictionary of the system's data folder.
std::vector<std::string> keysOf(const char* file) {
    const std::filesystem::path path = storage::ScriptDictionaryFolder() / file;
    std::unique_ptr<FILE, int (*)(FILE*)> fp(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!fp) {
        return {};
    }
    const auto dict = opencc::MarisaDict::NewFromFile(fp.get());
    const opencc::LexiconPtr lexicon = dict->GetLexicon();
    std::vector<std::string> keys;
    for (const auto& entry : *lexicon) {
        keys.push_back(entry->Key());
    }
    return keys;
}

/// Random runs of phrase keys, parts of keys and characters of both
/// scripts, so that phrases overlap, touch and are cut.
std::string phraseMix(std::uint32_t seed) {
    std::vector<std::string> pieces;
    for (const char* file :
         {"TSPhrases.ocd2", "STPhrases.ocd2", "TSCharacters.ocd2", "STCharacters.ocd2"}) {
        const std::vector<std::string> keys = keysOf(file);
        pieces.insert(pieces.end(), keys.begin(), keys.end());
    }
    if (pieces.empty()) {
        return {};
    }
    std::mt19937 random(seed);
    std::string text;
    for (int i = 0; i < 200000; ++i) {
        const std::string& piece = pieces[random() % pieces.size()];
        const auto lead = static_cast<unsigned char>(piece[0]);
        const std::size_t first = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (random() % 4 == 0 && piece.size() > first) {
            text += piece.substr(first); // a phrase without its first character
        } else {
            text += piece;
        }
        if (random() % 16 == 0) {
            text += random() % 2 ? "，" : "\n";
        }
    }
    return text;
}

TEST(PhraseConverter, SameResultsAsOpenccOnTextsAndPhraseMixes) {
    ASSERT_TRUE(storage::ScriptSupportAvailable()) << storage::ScriptSupportError();
    const std::filesystem::path folder = storage::ScriptDictionaryFolder();
    const opencc::SimpleConverter toSimplified((folder / "t2s.json").string());
    const opencc::SimpleConverter toTraditional((folder / "s2t.json").string());
    const std::uint32_t seed = 20261213;
    const std::pair<const char*, std::string> texts[] = {
        {"tangshi300.txt", readText("tangshi300.txt")},
        {"guwenguanzhi.txt", readText("guwenguanzhi.txt")},
        {"tangshi.json", readText("tangshi.json")},
        {"phrase mix", phraseMix(seed)},
    };
    for (const auto& [name, text] : texts) {
        SCOPED_TRACE(std::string(name) + " (seed " + std::to_string(seed) + ")");
        ASSERT_GT(text.size(), 1000u);
        for (const Script to : {Script::Simplified, Script::Traditional}) {
            const opencc::SimpleConverter& opencc =
                to == Script::Simplified ? toSimplified : toTraditional;
            const std::string ours = storage::ConvertScriptUtf8(text, to);
            const std::string theirs = opencc.Convert(text);
            ASSERT_EQ(ours.size(), theirs.size());
            // The first difference, to read in a failure.
            const auto [at, unused] = std::mismatch(ours.begin(), ours.end(), theirs.begin());
            const std::size_t offset = std::size_t(at - ours.begin());
            EXPECT_EQ(ours.substr(offset > 30 ? offset - 30 : 0, 90),
                      theirs.substr(offset > 30 ? offset - 30 : 0, 90));
        }
    }
}

} // namespace
