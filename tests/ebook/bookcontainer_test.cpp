// The book container: item roles, the header's title and suffix, the chapter
// rule and the invariants the writer keeps.
#include "ebook/bookcontainer.h"
#include "storage/librarylayout.h"
#include "storage/scriptconvert.h"
#include "storage/textcodec.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using storage::Container;
using storage::ContainerItem;
using storage::Lines;

// Converts a UTF-8 literal of this source to stored form (GB18030), so expected texts compare byte
// for byte with what the writer stores.
std::string gb(std::string_view utf8) {
    return storage::Utf8ToGb18030(utf8);
}

/// A format-5 library: preface, then (title, text, note) entries.
Container library(const std::vector<std::tuple<std::string, Lines, Lines>>& entries,
                  Lines preface = {gb("序言")}, Lines prefaceNote = {gb("序注")}) {
    // Item 0 holds the format "5" and item 1 lists the entry titles in order. Items 2 and 3 are
    // the preface and its note. After them comes one pair per entry: a main item whose description
    // is the title, then a note item with an empty description. Two entries therefore give 4 + 2 *
    // 2 = 8 items.
    Container lib;
    lib.Add(ContainerItem("5", true, {""}));
    Lines titles;
    for (const auto& e : entries) {
        titles.push_back(std::get<0>(e));
    }
    lib.Add(ContainerItem("L1", true, titles));
    lib.Add(ContainerItem(gb("序"), true, preface));
    lib.Add(ContainerItem("", true, prefaceNote));
    for (const auto& [title, text, note] : entries) {
        lib.Add(ContainerItem(title, true, text));
        lib.Add(ContainerItem("", true, note));
    }
    return lib;
}

// Only the address of `lib` is stored, so the caller must keep it alive while the book is built.
// The frame and background texts are picture lines that the tests expect to reach the book
// unchanged.
ebook::BookSource source(const Container& lib, std::size_t rows) {
    ebook::BookSource s;
    s.title = gb("唐诗");
    s.startMessage = gb("欢迎阅读");
    s.framePictureText = "$-1$-40$-1";
    s.backgroundPictureText = "$1$-1";
    s.libraryName = gb("唐诗库");
    s.library = &lib;
    s.entryCount = rows;
    return s;
}

/// The invariants of the chapter rule.
void expectChapterRule(const Container& book) {
    // The assertion stops before the unsigned subtraction below, which would wrap for a book
    // shorter than the fixed items.
    ASSERT_GE(book.GetCount(), ebook::kBookItemsWithoutEntries);
    // From kFirstChapterItem on, items come in pairs (a main text and its note), so the number
    // past it is even. For example, 10 items counted from item 4 leave 6.
    EXPECT_EQ((book.GetCount() - ebook::kFirstChapterItem) % 2, 0u);
    for (std::size_t i = ebook::kFirstChapterItem; i < book.GetCount(); ++i) {
        // Even items are chapter texts and must carry a description; odd items are notes and must
        // not. For example, item 6 is a chapter and item 7 its note.
        EXPECT_EQ(book.GetArrayItem(i).Description.empty(), i % 2 == 1) << "item " << i;
    }
    // Every item, the header included, is expected to be compressed.
    for (const ContainerItem& item : book.items()) {
        EXPECT_TRUE(item.Compressed);
    }
}

TEST(BookContainer, ItemRolesAndChapters) {
    const Container lib =
        library({{gb("静夜思"), {gb("床前明月光"), gb("疑是地上霜")}, {gb("李白")}},
                 {gb("春晓"), {gb("春眠不觉晓")}, {}}});
    Container book;
    // The book starts with an unrelated item, and the exact count of 10 below shows that building
    // replaces the content rather than appending to it.
    book.Add(ContainerItem("left over", true, {"x"}));
    int calls = 0;
    ebook::BuildBookContainer(source(lib, 2), book, [&] { ++calls; });

    // 10 = 6 fixed items (header, empty item, frame, background, library preface, its note) + 2
    // per entry for the two entries taken.
    ASSERT_EQ(book.GetCount(), 10u);
    EXPECT_EQ(calls, 2);
    // The header's description is the title plus the fixed suffix (BookHeaderDescription), and its
    // list is the start message.
    EXPECT_EQ(book.GetArrayItem(0).Description, gb("唐诗   [Lumarch软件电子书工具]"));
    EXPECT_EQ(book.GetArrayItem(0).GetList(), Lines{gb("欢迎阅读")});
    EXPECT_EQ(book.GetArrayItem(1), ContainerItem("", true));
    EXPECT_EQ(book.GetArrayItem(2).GetList(), Lines{"$-1$-40$-1"});
    EXPECT_EQ(book.GetArrayItem(3).GetList(), Lines{"$1$-1"});
    // Items 4 and 5 take the library name as description, with the library's own preface items
    // (lib items 2 and 3) as their text.
    EXPECT_EQ(book.GetArrayItem(4), ContainerItem(gb("唐诗库"), true, {gb("序言")}));
    EXPECT_EQ(book.GetArrayItem(5), ContainerItem("", true, {gb("序注")}));
    EXPECT_EQ(book.GetArrayItem(6),
              ContainerItem(gb("静夜思"), true, {gb("床前明月光"), gb("疑是地上霜")}));
    EXPECT_EQ(book.GetArrayItem(7), ContainerItem("", true, {gb("李白")}));
    EXPECT_EQ(book.GetArrayItem(8), ContainerItem(gb("春晓"), true, {gb("春眠不觉晓")}));
    // An entry with no note lines still gets its note item, with an empty list, so the pairing
    // holds.
    EXPECT_EQ(book.GetArrayItem(9), ContainerItem("", true, {}));
    expectChapterRule(book);
    // The chapter names are the descriptions of the chapter items, with the library name first.
    EXPECT_EQ(ebook::ChapterNames(book),
              (std::vector<std::string>{gb("唐诗库"), gb("静夜思"), gb("春晓")}));
    // Chapter k is at main = 4 + 2k and note = main + 1, so chapter 2 (春晓) is at 8 and 9.
    EXPECT_EQ(ebook::ChapterItemsOf(2).main, 8u);
    EXPECT_EQ(ebook::ChapterItemsOf(2).note, 9u);

    // Saved and loaded as a container file, the book is the same.
    Container loaded;
    // Saved to memory and loaded back, the book must compare equal, compression flags included.
    loaded.LoadFromMemory(book.SaveToMemory(), "book");
    EXPECT_EQ(loaded, book);
}

TEST(BookContainer, ScriptConvertsEveryTextButNotThePicturesNorTheLibrary) {
    // The assertion stops the test, printing the reason, when script conversion is unavailable.
    ASSERT_TRUE(storage::ScriptSupportAvailable()) << storage::ScriptSupportError();
    const Container lib =
        library({{gb("靜夜思"), {gb("舉頭望明月，"), gb("低頭思故鄉。")}, {gb("頭髮")}}},
                {gb("唐詩三百首")}, {gb("蘅塘退士編")});
    // This copy is compared with `lib` at the end, showing that building a book never changes the
    // library it reads.
    const Container before = lib;
    struct Case {
        ebook::BookScript script;
        std::vector<std::string> utf8; // title, message, library, preface, note, entry...
    };
    // Each case lists the expected texts in UTF-8, in the order of the trailing comment. Original
    // keeps the traditional characters, while Simplified converts every text of the book.
    const Case cases[] = {
        {ebook::BookScript::Original,
         {"唐詩", "歡迎閱讀", "唐詩庫", "唐詩三百首", "蘅塘退士編", "靜夜思", "舉頭望明月，",
          "低頭思故鄉。", "頭髮"}},
        {ebook::BookScript::Simplified,
         {"唐诗", "欢迎阅读", "唐诗库", "唐诗三百首", "蘅塘退士编", "静夜思", "举头望明月，",
          "低头思故乡。", "头发"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.script));
        ebook::BookSource s = source(lib, 1);
        // The title has blanks around it; the header is expected to equal the suffixed form of the
        // bare, converted title, so trimming and conversion both apply.
        s.title = gb("  唐詩 ");
        s.startMessage = gb("歡迎閱讀");
        s.libraryName = gb("唐詩庫");
        s.script = c.script;
        Container book;
        ebook::BuildBookContainer(s, book);
        ASSERT_EQ(book.GetCount(), 8u);
        EXPECT_EQ(book.GetArrayItem(0).Description, ebook::BookHeaderDescription(gb(c.utf8[0])));
        EXPECT_EQ(book.GetArrayItem(0).GetList(), Lines{gb(c.utf8[1])});
        // The picture lines carry no text, so they pass through unconverted in every script.
        EXPECT_EQ(book.GetArrayItem(2).GetList(), Lines{"$-1$-40$-1"});
        EXPECT_EQ(book.GetArrayItem(3).GetList(), Lines{"$1$-1"});
        EXPECT_EQ(book.GetArrayItem(4), ContainerItem(gb(c.utf8[2]), true, {gb(c.utf8[3])}));
        EXPECT_EQ(book.GetArrayItem(5), ContainerItem("", true, {gb(c.utf8[4])}));
        EXPECT_EQ(book.GetArrayItem(6),
                  ContainerItem(gb(c.utf8[5]), true, {gb(c.utf8[6]), gb(c.utf8[7])}));
        EXPECT_EQ(book.GetArrayItem(7), ContainerItem("", true, {gb(c.utf8[8])}));
        expectChapterRule(book);
    }
    // Back to traditional: the phrase decides between 髮 and 發.
    const Container simplified = library({{gb("头发"), {gb("发现")}, {}}});
    ebook::BookSource s = source(simplified, 1);
    s.script = ebook::BookScript::Traditional;
    Container book;
    ebook::BuildBookContainer(s, book);
    EXPECT_EQ(book.GetArrayItem(6), ContainerItem(gb("頭髮"), true, {gb("發現")}));
    // The title from source() is simplified 唐诗, and it too is converted to traditional in the
    // header.
    EXPECT_EQ(book.GetArrayItem(0).Description, ebook::BookHeaderDescription(gb("唐詩")));
    // Bytes that are not GB18030 text stay as they are.
    const Container damaged = library({{gb("長安") + "\x81", {gb("長安") + "\x81"}, {}}});
    s = source(damaged, 1);
    s.script = ebook::BookScript::Simplified;
    // The same `book` is reused, so this also shows that a second build replaces the first one's
    // items.
    ebook::BuildBookContainer(s, book);
    EXPECT_EQ(book.GetArrayItem(6),
              ContainerItem(gb("長安") + "\x81", true, {gb("長安") + "\x81"}));
    EXPECT_EQ(lib, before);
}

TEST(BookContainer, LibraryWithoutEntriesGivesSixItemsAndOneChapter) {
    // With no entries, only the six fixed items remain, and the library name is the only chapter.
    const Container lib = library({});
    Container book;
    ebook::BuildBookContainer(source(lib, 0), book);
    EXPECT_EQ(book.GetCount(), 6u);
    EXPECT_EQ(ebook::ChapterNames(book), std::vector<std::string>{gb("唐诗库")});
    expectChapterRule(book);
}

TEST(BookContainer, StartMessageIsOneTrimmedLineEvenWhenEmpty) {
    const Container lib = library({});
    const struct {
        std::string typed;
        std::string stored;
    } cases[] = {
        {"", ""},
        {"   \t ", ""},
        {gb("  春风十里  "), gb("春风十里")},
        {gb("第一行\r\n第二行"), gb("第一行  第二行")},
        {std::string("a\0b", 3), "a b"},
    };
    // The start message is always exactly one line. It is trimmed, each CR, LF or NUL becomes a
    // space (so CR LF gives two spaces), and an empty or all-blank message gives one empty line
    // rather than none.
    for (const auto& c : cases) {
        ebook::BookSource s = source(lib, 0);
        s.startMessage = c.typed;
        Container book;
        ebook::BuildBookContainer(s, book);
        EXPECT_EQ(book.GetArrayItem(0).GetList(), Lines{c.stored});
        // Stored and read back it is still exactly one line.
        Container loaded;
        // The reload shows that even the empty line survives saving as one line and is not
        // dropped.
        loaded.LoadFromMemory(book.SaveToMemory(), "book");
        EXPECT_EQ(loaded.GetArrayItem(0).GetList(), Lines{c.stored});
    }
}

TEST(BookContainer, TitleIsTrimmedAndSuffixed) {
    // 26 bytes = three spaces, two brackets, seven ASCII letters and seven two-byte characters: 3
    // + 2 + 7 + 14.
    const std::string suffix = gb("   [Lumarch软件电子书工具]");
    EXPECT_EQ(suffix.size(), 26u);
    const struct {
        std::string title;
        std::string description;
    } cases[] = {
        {gb("  全唐诗  "), gb("全唐诗") + suffix},
        {"     ", suffix}, // a title of blanks gives just the suffix
        {"", suffix},
        {gb("\t李 白\r\n"), gb("李 白") + suffix},
        {gb("　全角空格　"), gb("　全角空格　") + suffix}, // only blanks up to 0x20 are trimmed
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ebook::BookHeaderDescription(c.title), c.description);
    }
}

TEST(BookContainer, LongTitleIsShortenedAtACharacterBoundary) {
    const std::string suffix = gb("   [Lumarch软件电子书工具]");
    // The description may hold at most 255 bytes, so the title gets what the suffix leaves.
    const std::size_t room = 255 - suffix.size(); // 229: odd, inside a two-byte character
    const struct {
        std::string title;
        std::string kept;
    } cases[] = {
        // Two-byte characters: 114 of them fill 228 bytes.
        {[] {
             std::string t;
             for (int i = 0; i < 200; ++i) {
                 t += gb("诗");
             }
             return t;
         }(),
         [] {
             // The 115th character would need bytes 229 and 230, and only 229 bytes fit, so the
             // cut keeps 114 whole characters.
             std::string t;
             for (int i = 0; i < 114; ++i) {
                 t += gb("诗");
             }
             return t;
         }()},
        // One ASCII byte first: 1 + 114 * 2 = 229 bytes fit exactly.
        {"A" + std::string(300, 'x'), "A" + std::string(228, 'x')},
        // A cut that leaves a blank at the end is trimmed again.
        {std::string(228, 'y') + "  zzzz", std::string(228, 'y')},
        // A four-byte character (U+288E7) is never split.
        {std::string(227, 'a') + gb("\U000288E7") + "b", std::string(227, 'a')},
    };
    // In the blank case, the cut at 229 leaves 228 'y' plus one space, and trimming removes the
    // space. In the four-byte case, 227 + 4 = 231 bytes is past 229, so the whole character and
    // everything after it is dropped rather than part of it.
    for (const auto& c : cases) {
        const std::string description = ebook::BookHeaderDescription(c.title);
        EXPECT_LE(description.size(), 255u);
        EXPECT_EQ(description, c.kept + suffix);
        // Whatever is kept never exceeds the room the suffix leaves.
        EXPECT_LE(c.kept.size(), room);
    }
    // What fits stays whole.
    const std::string fits(room, 'q');
    EXPECT_EQ(ebook::BookHeaderDescription(fits), fits + suffix);
}

TEST(BookContainer, InvariantsHoldForUnusualLibraries) {
    // An entry without a title and a note with a description would break the
    // chapter rule (a missing chapter, an extra one); the writer mends both.
    Container lib = library({{"", {gb("无题诗")}, {}}, {gb("有题"), {gb("正文")}, {}}});
    // A description is set on a note item, where the chapter rule wants none. Together with the
    // untitled entry, this gives the writer two items to mend.
    lib.GetArrayItem(storage::EntryNoteIndex(1)).Description = gb("注的描述");
    ebook::BookSource s = source(lib, 2);
    // With the library name cleared, the expected first chapter name is 无题, the same name the
    // untitled entry gets.
    s.libraryName.clear();
    Container book;
    ebook::BuildBookContainer(s, book);
    expectChapterRule(book);
    EXPECT_EQ(ebook::ChapterNames(book),
              (std::vector<std::string>{gb("无题"), gb("无题"), gb("有题")}));
    // The untitled entry's text still lands in item 6, so mending a name does not shift any item.
    EXPECT_EQ(book.GetArrayItem(6).GetList(), Lines{gb("无题诗")});
}

TEST(BookContainer, EntryCountIsLimitedToTheLibrary) {
    const Container lib = library({{gb("一"), {"1"}, {}}, {gb("二"), {"2"}, {}}});
    // The entry count is capped at the library's entries: asking for 50 of 2 gives the same 10
    // items as asking for 2.
    for (const auto& [rows, items] : {std::pair{0u, 6u}, {1u, 8u}, {2u, 10u}, {50u, 10u}}) {
        Container book;
        ebook::BuildBookContainer(source(lib, rows), book);
        EXPECT_EQ(book.GetCount(), items) << rows;
        expectChapterRule(book);
    }
    // A container without preface items gives empty preface pages.
    Container bare;
    // This library holds only its format item, with no title list and no preface items.
    bare.Add(ContainerItem("5", true));
    Container book;
    ebook::BuildBookContainer(source(bare, 3), book);
    // Asking for three entries from it still gives only the six fixed items, with an empty preface
    // page.
    EXPECT_EQ(book.GetCount(), 6u);
    EXPECT_TRUE(book.GetArrayItem(4).GetEmpty());
    ebook::BookSource none = source(bare, 0);
    // A null library is rejected with invalid_argument rather than read.
    none.library = nullptr;
    EXPECT_THROW(ebook::BuildBookContainer(none, book), std::invalid_argument);
}

TEST(BookContainer, ChapterRuleReadsDescriptionsFromItemFourOn) {
    Container book;
    // These are ten items with hand-set descriptions. Item 7 ("x") is an odd item, which the
    // chapter rule would leave without a description.
    for (const char* d : {"h", "", "", "", "A", "", "B", "x", "", "C"}) {
        book.Add(ContainerItem(d, true));
    }
    // Every non-empty description from index 4 counts, even on odd items.
    EXPECT_EQ(ebook::ChapterNames(book), (std::vector<std::string>{"A", "B", "x", "C"}));
    Container shortBook;
    shortBook.Add(ContainerItem("h", true));
    // A book shorter than item 4 has no chapters.
    EXPECT_TRUE(ebook::ChapterNames(shortBook).empty());
}

} // namespace
