// The full-text search without widgets: decoding and matching on stored text,
// the container item walker it reads with, the three matching rules, the
// result pairs, the category walk, failures and the stop request.
#include "../storage/testsupport.h"
#include "collectionbuilder.h"
#include "storage/errors.h"
#include "storage/fileio.h"
#include "storage/librarylayout.h"
#include "storage/textcodec.h"
#include "workbench/fulltextsearch.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

using collectionbuilder::Collection;
using collectionbuilder::Entry;
using collectionbuilder::MakeLibrary;
using collectionbuilder::NumberedEntries;
using testsupport::ReplayableRandom;
using testsupport::TempDir;
using workbench::SearchOutcome;
using workbench::SearchRequest;
using workbench::SearchScope;
using workbench::SearchTerm;

std::u16string U16(std::string_view utf8) {
    return storage::DecodeGb18030(storage::Utf8ToGb18030(utf8));
}

std::string Gb(std::string_view utf8) {
    return storage::Utf8ToGb18030(utf8);
}

std::string Utf8(std::string_view gb) {
    return storage::Gb18030ToUtf8(gb);
}

/// The search's rule written out plainly: the stored text split into lines,
/// joined with CR LF, decoded as a whole, Latin capitals lower-cased on both
/// sides, then a substring test.
bool ReferenceFoundIn(std::u16string term, std::string_view stored) {
    workbench::LowerLatinLetters(term);
    std::u16string text = storage::DecodeGb18030(storage::JoinLines(storage::SplitLines(stored)));
    workbench::LowerLatinLetters(text);
    return !term.empty() && text.find(term) != std::u16string::npos;
}

/// Random stored bytes that mix ASCII (letters, line breaks, 0 now and
/// then), two-byte characters, four-byte characters and invalid bytes.
std::string RandomStored(ReplayableRandom& random, std::size_t length) {
    static const std::string corpus = testsupport::corpusGb18030();
    std::string text;
    while (text.size() < length) {
        switch (random.below(10)) {
        case 0:
            text += char('A' + random.below(26));
            break;
        case 1:
            text += char('a' + random.below(26));
            break;
        case 2:
            text += random.below(2) ? "\r\n" : (random.below(2) ? "\r" : "\n");
            break;
        case 3:
            text += char(random.below(256)); // anything, invalid sequences included
            break;
        case 4:
            text += "\x81\x30\x81\x30"; // a four-byte character
            break;
        default: {
            // A run of real text, from any byte (possibly inside a character).
            const std::size_t at = random.below(corpus.size() - 8);
            text += corpus.substr(at, 2 + random.below(6));
        }
        }
    }
    return text;
}

// ---- Decoding -------------------------------------------------------------------

TEST(SearchDecoding, TableDecodingEqualsTheConverter) {
    ReplayableRandom random;
    std::u16string reused;
    for (int i = 0; i < 20000; ++i) {
        const std::string bytes = RandomStored(random, random.below(40));
        storage::DecodeGb18030Into(bytes, reused);
        ASSERT_EQ(reused, storage::DecodeGb18030(bytes)) << testing::PrintToString(bytes);
    }
    const std::string& corpus = testsupport::corpusGb18030();
    storage::DecodeGb18030Into(corpus, reused);
    EXPECT_EQ(reused, storage::DecodeGb18030(corpus));
    for (const std::string& bytes : {std::string(), std::string("\x80", 1), std::string("\xFF", 1),
                                     std::string("\xB0", 1), std::string("a\xB0\xA1\x81", 4)}) {
        storage::DecodeGb18030Into(bytes, reused);
        EXPECT_EQ(reused, storage::DecodeGb18030(bytes)) << testing::PrintToString(bytes);
    }
}

TEST(SearchDecoding, SoleSourcesOfCharacters) {
    // Two-byte characters have their one encoding as sole source.
    for (const char* utf8 : {"月", "明", "，", "丂"}) {
        const std::u16string unit = U16(utf8);
        ASSERT_EQ(unit.size(), 1u);
        EXPECT_EQ(storage::Gb18030SoleSource(unit[0]), Gb(utf8)) << utf8;
    }
    // ASCII (an invalid byte before it gives it too), the substitutes, a
    // four-byte character and surrogates have none.
    for (const char16_t unit :
         {u'a', u'@', u'\r', u'\uFFFD', u'\u20AC', u'\u0080', char16_t(0xD840)}) {
        EXPECT_TRUE(storage::Gb18030SoleSource(unit).empty()) << int(unit);
    }
}

// ---- Matching -------------------------------------------------------------------

TEST(SearchTerm, MatchesDecodedCharactersOnly) {
    // 啊 is B0 A1 and 阿 is B0 A2: the bytes A1 B0 in the middle are a third
    // character, which the text does not contain.
    const std::string text = "\xB0\xA1\xB0\xA2";
    const std::u16string straddling = storage::DecodeGb18030("\xA1\xB0");
    ASSERT_EQ(straddling.size(), 1u);
    ASSERT_NE(::memmem(text.data(), text.size(), "\xA1\xB0", 2), nullptr);
    SearchTerm term(straddling);
    EXPECT_FALSE(term.FoundIn(text));
    SearchTerm whole(U16("啊阿"));
    EXPECT_TRUE(whole.FoundIn(text));

    // The second byte of 丂 (81 40) is "@", of 丄 (81 41) is "A": neither is
    // the character "@" or "a".
    const std::string trails = "\x81\x40\x81\x41";
    for (const char* ascii : {"@", "a", "A"}) {
        SearchTerm t(U16(ascii));
        EXPECT_FALSE(t.FoundIn(trails)) << ascii;
        EXPECT_TRUE(t.FoundIn(trails + ascii)) << ascii;
    }
}

TEST(SearchTerm, LowerCasesLatinCapitalsOnBothSides) {
    struct Case {
        const char* term;
        const char* text;
        bool found;
    };
    const Case cases[] = {
        {"LIBAI", "诗人libai", true},
        {"libai", "诗人LiBai", true},
        {"Li Bai", "LI BAI 诗", true},
        {"ＡＢ", "ａｂ", false}, // full-width letters stay as they are
        {"Ä", "ä", false},
        {"李白", "李白", true},
        {"李白", "李 白", false},
        {"", "anything", false},
    };
    for (const Case& c : cases) {
        SearchTerm term(U16(c.term));
        EXPECT_EQ(term.FoundIn(Gb(c.text)), c.found) << c.term << " in " << c.text;
    }
}

TEST(SearchTerm, AgreesWithThePlainRuleOnRandomText) {
    ReplayableRandom random;
    for (int i = 0; i < 20000; ++i) {
        const std::string stored = RandomStored(random, random.below(120));
        // Terms: a piece of the decoded text (its case changed at random),
        // a random piece of text, sometimes one with a line break.
        std::u16string term;
        const std::u16string decoded = storage::DecodeGb18030(stored);
        if (!decoded.empty() && random.below(3) != 0) {
            const std::size_t at = random.below(decoded.size());
            term = decoded.substr(at, 1 + random.below(4));
            for (char16_t& c : term) {
                if (c >= u'a' && c <= u'z' && random.below(2)) {
                    c = char16_t(c - 32);
                }
            }
        } else {
            term = storage::DecodeGb18030(RandomStored(random, 1 + random.below(4)));
        }
        if (random.below(20) == 0) {
            term += u"\r\n";
        }
        SearchTerm search(term);
        ASSERT_EQ(search.FoundIn(stored), ReferenceFoundIn(term, stored))
            << testing::PrintToString(stored) << " term of " << term.size() << " units";
    }
}

TEST(SearchTerm, AgreesWithThePlainRuleWhenTheTextEndsInsideACharacter) {
    // The last line ends with a line break too, which decodes differently
    // from the end of the text after a character cut short.
    const std::string texts[] = {
        "\xD4\xC2\x81",
        "\xD4\xC2\x81\x30",
        "\xD4\xC2\x81\x30\x81",
        "\x81\x30\x81\x30\x81\x30\x91",
        std::string("\x81\x30\x91\0\x30", 5),
        "\xD4\xC2\r\x81",
    };
    for (const std::string& stored : texts) {
        const std::u16string decoded =
            storage::DecodeGb18030(storage::JoinLines(storage::SplitLines(stored)));
        for (std::size_t at = 0; at < decoded.size(); ++at) {
            for (std::size_t length = 1; at + length <= decoded.size() && length <= 3; ++length) {
                const std::u16string term = decoded.substr(at, length);
                SearchTerm search(term);
                EXPECT_EQ(search.FoundIn(stored), ReferenceFoundIn(term, stored))
                    << testing::PrintToString(stored) << " at " << at << " length " << length;
            }
        }
    }
}

TEST(SearchTerm, TitlesAreTakenAsTheyAre) {
    // A text's last line ends with a line break; a title does not.
    SearchTerm withBreak(U16("月\r\n"));
    EXPECT_TRUE(withBreak.FoundIn(Gb("明月")));
    EXPECT_FALSE(withBreak.FoundInTitle(Gb("明月")));
    SearchTerm capitals(U16("LI"));
    EXPECT_TRUE(capitals.FoundInTitle(Gb("李白li")));
    EXPECT_FALSE(capitals.FoundInTitle("\x81\x4C\x81\x49")); // trail bytes "L" and "I"
}

TEST(SearchTerm, TextEndsAtAZeroByte) {
    SearchTerm term(U16("月"));
    EXPECT_TRUE(term.FoundIn(Gb("明月")));
    EXPECT_FALSE(term.FoundIn(Gb("明") + std::string(1, '\0') + Gb("月")));
}

// ---- The item walker --------------------------------------------------------------

TEST(ContainerItems, GivesEveryItemAsLoadingDoes) {
    storage::Container library = MakeLibrary(NumberedEntries(30), "序", "序注");
    library.Add(storage::ContainerItem("plain", false, {"a", "", "b"}));
    library.Add(storage::ContainerItem()); // no description, no lines
    library.GetArrayItem(5).Ident = 7;
    // Texts of several blocks, compressible and not (stored blocks), and one
    // stored block alone.
    ReplayableRandom random;
    std::string noise(40000, '\0');
    for (char& c : noise) {
        c = char(1 + random.below(255));
    }
    library.Add(storage::ContainerItem("长", true, {testsupport::corpusGb18030()}));
    library.Add(storage::ContainerItem("乱", true, {noise}));
    library.Add(storage::ContainerItem("短乱", true, {noise.substr(0, 300)}));
    const std::vector<std::uint8_t> image = library.SaveToMemory();
    storage::Container loaded;
    loaded.LoadFromMemory(image, "库");

    storage::ContainerItems items(image, "库");
    ASSERT_EQ(items.GetCount(), loaded.GetCount());
    std::vector<std::uint8_t> scratch;
    for (std::size_t i = 0; i < loaded.GetCount(); ++i) {
        ASSERT_FALSE(items.AtEnd());
        const storage::StoredItem item = items.Next();
        EXPECT_EQ(item.ToItem(), loaded.GetArrayItem(i)) << i;
        std::vector<std::uint8_t> text;
        item.ReadText(text);
        // The text as written: the lines saved, each followed by CR LF.
        const std::string written = library.GetArrayItem(i).GetEmpty()
                                        ? std::string()
                                        : storage::JoinLines(library.GetArrayItem(i).GetList());
        EXPECT_TRUE(std::string(text.begin(), text.end()) == written) << i;
        EXPECT_TRUE(item.Text(scratch) == written) << i;
    }
    EXPECT_TRUE(items.AtEnd());
}

TEST(ContainerItems, RefusesDamagedData) {
    const std::vector<std::uint8_t> image = MakeLibrary(NumberedEntries(3)).SaveToMemory();
    EXPECT_THROW(storage::ContainerItems(std::span(image).first(5), "库"), storage::FormatError);
    // Cut inside the last item: the items before it still come.
    const auto cut = std::span(image).first(image.size() - 3);
    storage::ContainerItems items(cut, "库");
    try {
        while (!items.AtEnd()) {
            items.Next();
        }
        FAIL() << "the cut item was read";
    } catch (const storage::FormatError& error) {
        EXPECT_NE(std::string(error.what()).find("库"), std::string::npos) << error.what();
        EXPECT_EQ(items.Position(), items.GetCount() - 1);
    }
}

// ---- Rules and result pairs -----------------------------------------------------

struct SearchFixture : ::testing::Test {
    TempDir home;
    Collection collection{home.path()};

    SearchRequest request(std::string_view term, SearchScope scope = SearchScope::AllCategories) {
        SearchRequest r;
        r.collectionRoot = home.path();
        r.term = U16(term);
        r.scope = scope;
        r.caption = "书斋";
        r.categoryLabels = {"诗词库", "经典库", "合集库", "扩展库", "教育库",
                            "收藏库", "国外库", "名著库", "用户库", "励志库"};
        return r;
    }

    SearchOutcome run(std::string_view term, SearchScope scope = SearchScope::AllCategories) {
        return workbench::RunFullTextSearch(request(term, scope), std::stop_token());
    }

    static std::vector<std::string> titles(const SearchOutcome& outcome) {
        std::vector<std::string> result;
        for (std::size_t i = 0; i < outcome.results.GetCount(); i += 2) {
            result.push_back(Utf8(outcome.results.GetArrayItem(i).Description));
        }
        return result;
    }
};

using Titles = std::vector<std::string>;

TEST_F(SearchFixture, ResultPairHoldsSourceLineTextAndNote) {
    collection.writeCategory(
        1, {{"唐诗", MakeLibrary({{"静夜思", "床前明月光，\n疑是地上霜。", "李白\n五言绝句"},
                                  {"春晓", "春眠不觉晓", "孟浩然"}})}});
    const SearchOutcome outcome = run("明月");
    ASSERT_EQ(titles(outcome), Titles{"静夜思"});
    const storage::ContainerItem& main = outcome.results.GetArrayItem(0);
    const storage::ContainerItem& note = outcome.results.GetArrayItem(1);
    EXPECT_FALSE(main.Compressed);
    EXPECT_FALSE(note.Compressed);
    EXPECT_EQ(note.Description, "");
    ASSERT_EQ(main.GetList().size(), 3u);
    EXPECT_EQ(Utf8(main.GetList()[0]), "来源:[书斋]->诗词库>>唐诗>>静夜思");
    EXPECT_EQ(main.GetList()[1], "");
    EXPECT_EQ(Utf8(main.GetList()[2]), "床前明月光，\r\n疑是地上霜。\r\n");
    EXPECT_EQ(note.GetList(), (storage::Lines{Gb("李白"), Gb("五言绝句")}));
}

TEST_F(SearchFixture, RulesInTheirOrderOneResultPerEntry) {
    storage::Container library = MakeLibrary({
        {"月夜", "月光", "月"},       // title, main text and note: one result
        {"春晓", "处处闻啼鸟", "月"}, // note only
        {"秋思", "枯藤老树", "无"},   // none
        {"", "月", "无"},             // empty title: main text not tested either
    });
    // An entry whose note item has a description: the note is never tested.
    library.Add(collectionbuilder::Item("冬", "雪"));
    library.Add(collectionbuilder::Item("描述", "月"));
    collection.writeCategory(1, {{"库", library}});
    const SearchOutcome outcome = run("月");
    EXPECT_EQ(titles(outcome), (Titles{"月夜", "春晓"}));
    EXPECT_FALSE(outcome.stopped);
}

TEST_F(SearchFixture, PrefaceIsTestedLikeAnEntry) {
    collection.writeCategory(1, {{"甲", MakeLibrary(NumberedEntries(2), "序言", "本库收明月诗")},
                                 {"乙", MakeLibrary(NumberedEntries(2), "明月序", "")},
                                 {"丙", MakeLibrary(NumberedEntries(2), "", "")}});
    // 丙's preface has no description: only its note could count, and it is empty.
    EXPECT_EQ(titles(run("明月")), (Titles{"序言", "明月序"}));
    EXPECT_EQ(titles(run("诗1")), (Titles{"诗1", "诗1", "诗1"}));
}

TEST_F(SearchFixture, OlderLayoutIsPairedAsItsUpgradeWouldBe) {
    // Without a title list the preface is at items 1 and 2 and the entries
    // follow in pairs: the pairs are the ones the upgrade gives.
    collection.writeCategory(
        1, {{"旧", MakeLibrary({{"山居", "明月松间照", "王维"}, {"鸟鸣涧", "人闲桂花落", "明月"}},
                               "松间序", "", 4)}});
    EXPECT_EQ(titles(run("松间")), (Titles{"松间序", "山居"}));
    EXPECT_EQ(titles(run("明月")), (Titles{"山居", "鸟鸣涧"}));
    const SearchOutcome outcome = run("王维");
    ASSERT_EQ(titles(outcome), Titles{"山居"});
    EXPECT_EQ(outcome.results.GetArrayItem(1).GetList(), storage::Lines{Gb("王维")});
}

TEST_F(SearchFixture, CategoryWalkAndScope) {
    auto one = [](const char* title) { return MakeLibrary({{title, "明月", ""}}); };
    for (int category : {1, 2, 3, 5, 6}) {
        collection.writeCategory(category, {{"库" + std::to_string(category),
                                             one(("诗" + std::to_string(category)).c_str())}});
    }
    // No catalog in category 4: both scopes end there.
    EXPECT_EQ(titles(run("明月", SearchScope::AllCategories)), (Titles{"诗1", "诗2", "诗3"}));
    EXPECT_EQ(titles(run("明月", SearchScope::PoetryCategories)), (Titles{"诗1", "诗2", "诗3"}));

    collection.writeCategory(4, {{"库4", one("诗4")}});
    EXPECT_EQ(titles(run("明月", SearchScope::AllCategories)),
              (Titles{"诗1", "诗2", "诗3", "诗4", "诗5", "诗6"}));
    EXPECT_EQ(titles(run("明月", SearchScope::PoetryCategories)),
              (Titles{"诗1", "诗2", "诗3", "诗4", "诗5"}));

    // Labels: the caption of each category's own button.
    const SearchOutcome outcome = run("明月");
    EXPECT_EQ(Utf8(outcome.results.GetArrayItem(2 * 3).GetList()[0]),
              "来源:[书斋]->扩展库>>库4>>诗4");
    EXPECT_EQ(Utf8(outcome.results.GetArrayItem(2 * 4).GetList()[0]),
              "来源:[书斋]->教育库>>库5>>诗5");
}

TEST_F(SearchFixture, MissingLibrarySkippedSilentlyDamagedOneReportedAndSkipped) {
    collection.writeCategory(1,
                             {{"甲", MakeLibrary({{"甲诗", "明月", ""}})},
                              {"乙", MakeLibrary({{"乙诗", "明月", ""}, {"乙诗二", "明月", ""}})},
                              {"丙", MakeLibrary({{"丙诗", "明月", ""}})}});
    collection.writeCatalog(1, {"甲", "无此库", "乙", "丙"});
    // 乙 cut short inside its last item: its first hit is taken back too.
    const auto file = collection.libraryFile(1, "乙");
    std::vector<std::uint8_t> bytes = storage::ReadFileBytes(file);
    bytes.resize(bytes.size() - 4);
    storage::WriteFileAtomically(file, bytes);

    std::vector<std::string> started;
    std::vector<std::string> failed;
    workbench::SearchObserver observer;
    observer.libraryStarted = [&](const std::string& name) { started.push_back(name); };
    observer.libraryFailed = [&](const std::string& message) { failed.push_back(message); };
    const SearchOutcome outcome =
        workbench::RunFullTextSearch(request("明月"), std::stop_token(), observer);
    EXPECT_EQ(titles(outcome), (Titles{"甲诗", "丙诗"}));
    EXPECT_EQ(started, (std::vector<std::string>{"甲", "乙", "丙"}));
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(outcome.failures, failed);
    EXPECT_NE(failed[0].find("乙.qmc"), std::string::npos) << failed[0];
}

TEST_F(SearchFixture, BlankTermFindsNothing) {
    collection.writeCategory(1, {{"甲", MakeLibrary({{"甲诗", "明月", ""}})}});
    const SearchOutcome outcome = run("");
    EXPECT_EQ(outcome.results.GetCount(), 0u);
    EXPECT_EQ(outcome.librariesSearched, 0u);
}

// ---- Stop -----------------------------------------------------------------------

TEST(SearchStop, NoticedAtTheNextPairWithoutAHit) {
    // The preface and two entries hit, then a miss, then a hit: with the stop
    // already requested the three first hits are kept and the search ends at
    // the miss.
    const std::vector<std::uint8_t> image =
        MakeLibrary({{"一", "月", ""}, {"二", "月", ""}, {"三", "日", ""}, {"四", "月", ""}}, "月",
                    "")
            .SaveToMemory();
    std::stop_source stop;
    stop.request_stop();
    workbench::SearchQuery query(U16("月"));
    storage::Container results;
    const bool finished = workbench::SearchLibrary(
        image, "库", query, [](std::string_view title) { return std::string(title); }, results,
        stop.get_token());
    EXPECT_FALSE(finished);
    ASSERT_EQ(results.GetCount(), 6u);
    EXPECT_EQ(Utf8(results.GetArrayItem(4).Description), "二");
}

TEST_F(SearchFixture, StopEndsTheWalkBeforeTheNextLibrary) {
    std::vector<std::pair<std::string, storage::Container>> libraries;
    for (int i = 0; i < 5; ++i) {
        libraries.emplace_back("库" + std::to_string(i),
                               MakeLibrary({{"诗" + std::to_string(i), "明月", ""}}));
    }
    collection.writeCategory(1, libraries);
    std::stop_source stop;
    workbench::SearchObserver observer;
    int started = 0;
    observer.libraryStarted = [&](const std::string&) {
        if (++started == 3) {
            stop.request_stop(); // while the third library is read
        }
    };
    const SearchOutcome outcome =
        workbench::RunFullTextSearch(request("明月"), stop.get_token(), observer);
    EXPECT_TRUE(outcome.stopped);
    // Noticed at the third library's first pair without a hit, its preface.
    EXPECT_EQ(titles(outcome), (Titles{"诗0", "诗1"}));
    EXPECT_EQ(started, 3);
}

TEST(TrimSearchTerm, DropsBlanksAtBothEndsAndKeepsIdeographicSpaces) {
    EXPECT_EQ(workbench::TrimSearchTerm(u" \t明月\n "), u"明月");
    EXPECT_EQ(workbench::TrimSearchTerm(u"明 月"), u"明 月");
    EXPECT_EQ(workbench::TrimSearchTerm(u"\u3000明月\u3000"), u"\u3000明月\u3000");
    EXPECT_EQ(workbench::TrimSearchTerm(u" \r\n"), u"");
    EXPECT_EQ(workbench::TrimSearchTerm(u""), u"");
}

// ---- Words, marks, authors, labels and the narrower scopes --------------------

TEST(SplitSearchWords, BlanksSeparateQuotationMarksKeepPhrases) {
    struct Case {
        const char* term;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"明月", {"明月"}},
        {"明月 故乡", {"明月", "故乡"}},
        {"明月\t 故乡\u3000 长安", {"明月", "故乡", "长安"}},
        {"\"明月 几时\" 青天", {"明月 几时", "青天"}},
        {"“把酒 问” 青天", {"把酒 问", "青天"}},
        {"青天 \"明月 几时", {"青天", "明月 几时"}}, // unclosed: to the end
        {"明月 明月", {"明月"}},                     // a repeated word counts once
        {"\"\" 明月", {"明月"}},                     // empty quotes give no word
        {"Li Bai", {"Li", "Bai"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        std::vector<std::string> words;
        for (const std::u16string& word : workbench::SplitSearchWords(U16(c.term))) {
            words.push_back(Utf8(storage::EncodeGb18030(word)));
        }
        EXPECT_EQ(words, c.words);
    }
}

TEST(NoteAuthor, TheNameAfterTheLabelOnItsOwnLine) {
    struct Case {
        const char* note;
        const char* author;
    };
    const Case cases[] = {
        {"作者：李白\r\n朝代：唐", "李白"},
        {"朝代：宋\r\n作者：苏轼\r\n", "苏轼"},
        {"作者:杜甫", "杜甫"},
        {"  作者：\u3000王维 \r\n", "王维"},
        {"注：作者：不是这一行", ""},
        {"李白", ""},
        {"", ""},
        {"作者：", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        EXPECT_EQ(workbench::NoteAuthor(Gb(c.note)), c.author);
    }
    // A name as long as a text is cut, never inside a character.
    std::string longName;
    for (int i = 0; i < 500; ++i) {
        longName += "长";
    }
    const std::string cut = workbench::NoteAuthor(Gb("作者：" + longName));
    EXPECT_FALSE(cut.empty());
    EXPECT_LT(cut.size(), longName.size());
    EXPECT_EQ(longName.substr(0, cut.size()), cut); // whole characters only
}

TEST(SearchQuery, OccurrencesFollowTheSearchRule) {
    struct Case {
        const char* term;
        const char* shown;
        std::vector<workbench::TextRange> ranges;
    };
    const Case cases[] = {
        {"明月", "床前明月光\n举头望明月", {{2, 2}, {9, 2}}},
        {"明月 光", "床前明月光", {{2, 2}, {4, 1}}},
        {"moon", "MOON Moon moon", {{0, 4}, {5, 4}, {10, 4}}},
        {"月月", "月月月", {{0, 2}}}, // one word's occurrences do not overlap
        {"\"明 月\"", "明 月 明月", {{0, 3}}},
        {"霜", "床前明月光", {}},
        {"𠀀", "甲𠀀乙", {{1, 2}}}, // positions in UTF-16 units
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.term) + " / " + c.shown);
        const workbench::SearchQuery query(U16(c.term));
        EXPECT_EQ(query.Occurrences(U16(c.shown)), c.ranges);
    }
}

TEST_F(SearchFixture, SeveralWordsFindOnlyEntriesHoldingEveryWord) {
    collection.writeCategory(
        1, {{"唐诗", MakeLibrary({
                         {"静夜思", "床前明月光\n低头思故乡", "李白"}, // both in the main text
                         {"月夜", "明月照", "忆故乡"},                 // one in each place
                         {"故乡", "明月", ""},                         // title and main text
                         {"望月", "明月几时有", "故人"},               // one word only
                         {"思乡", "故乡远", ""},                       // the other only
                     })}});
    EXPECT_EQ(titles(run("明月 故乡")), (Titles{"静夜思", "月夜", "故乡"}));
    EXPECT_EQ(titles(run("故乡")), (Titles{"静夜思", "月夜", "故乡", "思乡"}));
    // A phrase with a blank in it is one word.
    EXPECT_EQ(titles(run("\"明月 故乡\"")), Titles{});
    EXPECT_EQ(titles(run("明月 故乡 李白")), Titles{"静夜思"});
}

TEST_F(SearchFixture, HitsCarryTitleAuthorAndSourceLine) {
    collection.writeCategory(1, {});
    collection.writeCategory(2, {});
    collection.writeCategory(
        3, {{"合集", MakeLibrary({{"静夜思", "床前明月光", "作者：李白\n朝代：唐"},
                                  {"无题", "明月", "佚名诗"}})}});
    const SearchOutcome outcome = run("明月");
    ASSERT_EQ(outcome.hits.size(), 2u);
    EXPECT_EQ(outcome.hits[0].category, 3);
    EXPECT_EQ(outcome.hits[0].libraryName, "合集");
    EXPECT_EQ(outcome.hits[0].entry, 1u);
    EXPECT_EQ(Utf8(outcome.hits[0].title), "静夜思");
    EXPECT_EQ(outcome.hits[0].author, "李白");
    EXPECT_EQ(Utf8(outcome.hits[0].sourceLine), "来源:[书斋]->合集库>>合集>>静夜思");
    EXPECT_EQ(outcome.hits[0].sourceLine, outcome.results.GetArrayItem(0).GetList()[0]);
    EXPECT_EQ(outcome.hits[1].author, "");
    EXPECT_EQ(outcome.librariesSearched, 1u);
}

TEST_F(SearchFixture, EveryCategoryIsLabelledWithItsOwnButton) {
    const std::vector<std::string> captions = {"诗词库", "经典库", "合集库", "扩展库", "教育库",
                                               "收藏库", "国外库", "名著库", "我的库", "励志库"};
    for (int category = 1; category <= 11; ++category) {
        const std::string n = std::to_string(category);
        collection.writeCategory(category, {{"库" + n, MakeLibrary({{"诗" + n, "明月", ""}})}});
    }
    SearchRequest r = request("明月");
    r.categoryLabels = captions;
    const SearchOutcome outcome = workbench::RunFullTextSearch(r, std::stop_token());
    ASSERT_EQ(outcome.hits.size(), 11u);
    for (int category = 1; category <= 11; ++category) {
        SCOPED_TRACE(category);
        const std::string n = std::to_string(category);
        const std::string label = category <= 10 ? captions[std::size_t(category - 1)] : "";
        EXPECT_EQ(Utf8(outcome.results.GetArrayItem(2 * std::size_t(category - 1)).GetList()[0]),
                  "来源:[书斋]->" + label + ">>库" + n + ">>诗" + n);
        EXPECT_EQ(workbench::CategoryLabel(r, category), label);
    }
}

TEST_F(SearchFixture, OneCategoryOrOneLibraryOnly) {
    collection.writeCategory(1, {{"甲", MakeLibrary({{"甲诗", "明月", ""}})},
                                 {"乙", MakeLibrary({{"乙诗", "明月", ""}})}});
    collection.writeCategory(2, {{"丙", MakeLibrary({{"丙诗", "明月", ""}})}});
    collection.writeCategory(7, {{"丁", MakeLibrary({{"丁诗", "明月", ""}})}});
    SearchRequest r = request("明月", SearchScope::OneCategory);
    r.category = 1;
    EXPECT_EQ(titles(workbench::RunFullTextSearch(r, {})), (Titles{"甲诗", "乙诗"}));
    // A category beyond the first without a catalog is searched all the same.
    r.category = 7;
    EXPECT_EQ(titles(workbench::RunFullTextSearch(r, {})), Titles{"丁诗"});
    r.scope = SearchScope::OneLibrary;
    r.category = 1;
    r.libraryName = "乙";
    const SearchOutcome one = workbench::RunFullTextSearch(r, {});
    EXPECT_EQ(titles(one), Titles{"乙诗"});
    EXPECT_EQ(one.librariesSearched, 1u);
    // A library its catalog does not list is not read.
    r.libraryName = "丙";
    EXPECT_EQ(workbench::RunFullTextSearch(r, {}).librariesSearched, 0u);
}

} // namespace
