// Search across both scripts: the full-text search and the find step with
// the fold of traditional and simplified characters, and without it.
#include "../storage/testsupport.h"
#include "collectionbuilder.h"
#include "storage/scriptconvert.h"
#include "storage/textcodec.h"
#include "workbench/findstep.h"
#include "workbench/fulltextsearch.h"

#include <gtest/gtest.h>

namespace {

using collectionbuilder::Collection;
using collectionbuilder::MakeLibrary;
using testsupport::TempDir;
using workbench::SearchHit;
using workbench::SearchOutcome;
using workbench::SearchRequest;
using workbench::SearchScope;
using workbench::SearchTerm;

// Builds the UTF-16 form by encoding to GB18030 and decoding it again, so each term goes through
// the same codec as the stored texts.
std::u16string U16(std::string_view utf8) {
    return storage::DecodeGb18030(storage::Utf8ToGb18030(utf8));
}

// The GB18030 bytes that FoundIn and FoundInTitle search, standing for a stored text.
std::string Gb(std::string_view utf8) {
    return storage::Utf8ToGb18030(utf8);
}

// Every case is checked four ways: folded and exact, each through FoundIn and FoundInTitle, and
// the two must agree. The assert stops the test when the conversion dictionaries cannot be loaded,
// because every folded expectation depends on them. Example: 长安 in 西望長安不見家 is found with the fold
// only.
TEST(ScriptSearchTerm, FoldedAndExactMatching) {
    ASSERT_TRUE(storage::ScriptSupportAvailable()) << storage::ScriptSupportError();
    struct Case {
        const char* term;
        const char* text;
        bool folded; // found with the fold
        bool exact;  // found without it
    };
    // Terms with no character that folds differently, such as 明月 or LI, give the same answer with
    // and without the fold. The empty text matches nothing.
    const Case cases[] = {
        {"长安", "西望長安不見家", true, false},
        {"長安", "长安一片月", true, false},
        {"长安", "长安一片月", true, true},
        {"髮", "白发三千丈", true, false},
        {"發", "白髮三千丈", true, false}, // both fold to 发
        {"说", "且説", true, false},       // variant of 說
        {"床前", "牀前明月光", true, false},
        {"明月", "牀前明月光", true, true}, // a term nothing else folds to
        {"明月", "長安一片月", false, false},
        {"Li Bai 長", "li bai 长安", true, false}, // Latin letters still lower-cased
        {"LI", "Li", true, true},
        {"𠀀", "𠀀長", true, true}, // a four-byte character passes through
        {"𠀀长", "𠀀長", true, false},
        {"长安", "", false, false},
    };
    // The trace names the term and text of a failing case, since all cases share one test.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.term) + " / " + c.text);
        SearchTerm folded(U16(c.term), true);
        SearchTerm exact(U16(c.term), false);
        EXPECT_EQ(folded.FoundIn(Gb(c.text)), c.folded);
        EXPECT_EQ(folded.FoundInTitle(Gb(c.text)), c.folded);
        EXPECT_EQ(exact.FoundIn(Gb(c.text)), c.exact);
        EXPECT_EQ(exact.FoundInTitle(Gb(c.text)), c.exact);
    }
}

TEST(ScriptSearchTerm, NeverMatchesAcrossTheBytesOfTwoCharacters) {
    // The trail byte of one character and the lead byte of the next form
    // another two-byte character: searched for, with and without the fold,
    // it is not found.
    const char* const texts[] = {"长安", "長安", "静夜思", "舉頭望明月", "白髮"};
    // Counts the straddling characters actually searched for; the check at the end needs more than
    // three.
    std::size_t tried = 0;
    for (const char* text : texts) {
        const std::string bytes = Gb(text);
        // Starting at byte 1 and stepping by 2 takes each byte pair that joins the second byte of
        // one two-byte character to the first byte of the next. For 长安, four bytes, that is the
        // one pair at bytes 1 and 2.
        for (std::size_t at = 1; at + 2 <= bytes.size(); at += 2) {
            const std::u16string straddling = storage::DecodeGb18030(bytes.substr(at, 2));
            // A pair that does not decode to exactly one valid character cannot be typed as a
            // term, so it is not tried.
            if (straddling.size() != 1 || straddling[0] == u'\uFFFD') {
                continue;
            }
            SCOPED_TRACE(std::string(text) + " at " + std::to_string(at));
            ++tried;
            for (const bool fold : {true, false}) {
                SearchTerm term(straddling, fold);
                EXPECT_FALSE(term.FoundIn(bytes));
                EXPECT_FALSE(term.FoundInTitle(bytes));
            }
        }
    }
    // Keeps the test from passing because no pair happened to form a character.
    EXPECT_GT(tried, 3u);
}

// FindForward returns the UTF-16 position of the first match between the start and end given, or
// nullopt. Example: in 长安長安 the term 長安 is found at 0 with the fold, because the simplified form
// matches, and at 2 without it.
TEST(ScriptFindStep, FoldOptionMatchesBothScriptsAtTheSamePositions) {
    struct Case {
        const char* text;
        const char* term;
        std::optional<std::size_t> folded;
        std::optional<std::size_t> exact;
    };
    const Case cases[] = {
        {"西望長安不見家", "长安", 2, std::nullopt},
        {"西望长安不见家", "長安", 2, std::nullopt},
        {"白髮三千丈", "白发", 0, std::nullopt},
        {"长安長安", "長安", 0, 2},
        {"Chang'an 長安", "CHANG'AN 长", 0, std::nullopt}, // case ignored as before
        {"明月", "长安", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.term) + " in " + c.text);
        const std::u16string text = U16(c.text);
        // One options object for both calls; only foldScripts differs between them.
        workbench::FindOptions options;
        options.foldScripts = true;
        EXPECT_EQ(workbench::FindForward(text, U16(c.term), 0, text.size(), options), c.folded);
        options.foldScripts = false;
        EXPECT_EQ(workbench::FindForward(text, U16(c.term), 0, text.size(), options), c.exact);
    }
}

// Starting at position 0, every folded match is replaced, whichever script it is written in, and
// the 与 between them is kept.
TEST(ScriptFindStep, ReplaceAllWithTheFoldReplacesBothScripts) {
    workbench::FindOptions options;
    options.foldScripts = true;
    EXPECT_EQ(workbench::ReplacedText(U16("長安与长安"), 0, U16("长安"), U16("西京"), options),
              U16("西京与西京"));
}

// Two categories in a temporary collection. The extra MakeLibrary arguments add a leading item to
// each library: 全唐詩 with no text, and 全宋词序 whose text holds 长安, which is why 全宋词序 appears among
// the hits below.
class ScriptSearchFixture : public ::testing::Test {
protected:
    TempDir home;
    Collection collection{home.path()};

    void SetUp() override {
        collection.writeCategory(
            1, {{"全唐诗", MakeLibrary({{"長安古意", "長安大道連狹斜", "盧照鄰"},
                                        {"子夜吳歌", "長安一片月，萬戶擣衣聲。", "李白"},
                                        {"靜夜思", "牀前明月光", "李白"}},
                                       "全唐詩")}});
        collection.writeCategory(2,
                                 {{"全宋词", MakeLibrary({{"水调歌头", "明月几时有", "苏轼"},
                                                          {"长安怀古", "长安古道马迟迟", "柳永"}},
                                                         "全宋词序", "收长安词")}});
    }

    // The default stop_token never asks for a stop, so the search always runs through every
    // library.
    SearchOutcome run(std::string_view term, bool fold) {
        SearchRequest request;
        request.collectionRoot = home.path();
        request.term = U16(term);
        request.foldScripts = fold;
        return workbench::RunFullTextSearch(request, std::stop_token());
    }

    // The results hold two items per hit. The title is the Description of the first item of each
    // pair, so every even index is read and converted from GB18030.
    static std::vector<std::string> titles(const SearchOutcome& outcome) {
        std::vector<std::string> result;
        for (std::size_t i = 0; i < outcome.results.GetCount(); i += 2) {
            result.push_back(storage::Gb18030ToUtf8(outcome.results.GetArrayItem(i).Description));
        }
        return result;
    }
};

using Titles = std::vector<std::string>;

// Hits come in collection order: category 1 before 2, and entries in order within each. The folded
// 床前 finds 牀前 in 靜夜思.
TEST_F(ScriptSearchFixture, FoldFindsBothScriptsExactFindsOne) {
    const SearchOutcome folded = run("长安", true);
    EXPECT_EQ(titles(folded), (Titles{"長安古意", "子夜吳歌", "全宋词序", "长安怀古"}));
    const SearchOutcome exact = run("长安", false);
    EXPECT_EQ(titles(exact), (Titles{"全宋词序", "长安怀古"}));
    EXPECT_EQ(titles(run("長安", false)), (Titles{"長安古意", "子夜吳歌"}));
    EXPECT_EQ(titles(run("床前", true)), (Titles{"靜夜思"}));
    EXPECT_EQ(titles(run("明月", true)), (Titles{"靜夜思", "水调歌头"}));
}

// Entry numbers count the leading item as 0. That is why 長安古意 is 1, and why 长安怀古 is 2 after 全宋词序
// and 水调歌头.
TEST_F(ScriptSearchFixture, HitsNameCategoryLibraryAndEntry) {
    const SearchOutcome outcome = run("长安", true);
    ASSERT_EQ(outcome.hits.size() * 2, outcome.results.GetCount());
    struct Place {
        int category;
        std::string libraryName;
        std::size_t entry;
    };
    const auto same = [](const SearchHit& a, const Place& b) {
        return a.category == b.category && a.libraryName == b.libraryName && a.entry == b.entry;
    };
    // 长安怀古 is entry 2 because 全宋词序 is 0 and 水调歌头 is 1.
    const Place expected[] = {
        {1, "全唐诗", 1}, {1, "全唐诗", 2}, {2, "全宋词", 0}, {2, "全宋词", 2}};
    ASSERT_EQ(outcome.hits.size(), std::size(expected));
    for (std::size_t i = 0; i < outcome.hits.size(); ++i) {
        EXPECT_TRUE(same(outcome.hits[i], expected[i])) << i;
    }
}

TEST_F(ScriptSearchFixture, HitsOfALibraryInTheOlderLayoutCountFromItsPreface) {
    // The library's items are 序, 甲 and 乙, in that order, so the hit in 乙 is numbered 2.
    collection.writeCategory(
        3, {{"旧库", MakeLibrary({{"甲", "無", ""}, {"乙", "長安", ""}}, "序", "", 4)}});
    const SearchOutcome outcome = run("长安", true);
    ASSERT_FALSE(outcome.hits.empty());
    EXPECT_EQ(outcome.hits.back().category, 3);
    EXPECT_EQ(outcome.hits.back().libraryName, "旧库");
    EXPECT_EQ(outcome.hits.back().entry, 2u);
}

// The query splits its term at spaces into words and returns each occurrence as a start and length
// in UTF-16 units. Worked: 长安 at 0, 長安 at 6 after the six characters 长安一片月，, and 捣衣 at 13. Without
// the fold, 長安 and the traditional 搗衣 match nothing, so only {0, 2} is left.
TEST(ScriptSearchQuery, MarksFoldedOccurrencesAtTheirPlaces) {
    ASSERT_TRUE(storage::ScriptSupportAvailable()) << storage::ScriptSupportError();
    const std::u16string shown = U16("长安一片月，長安古意\n万户捣衣声");
    const workbench::SearchQuery folded(U16("长安 搗衣"), true);
    EXPECT_EQ(folded.Occurrences(shown),
              (std::vector<workbench::TextRange>{{0, 2}, {6, 2}, {13, 2}}));
    const workbench::SearchQuery exact(U16("长安 搗衣"), false);
    EXPECT_EQ(exact.Occurrences(shown), (std::vector<workbench::TextRange>{{0, 2}}));
}

} // namespace
