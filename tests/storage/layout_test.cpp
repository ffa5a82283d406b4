// Library layout: format numbers, the upgrade of older libraries and the
// container of a new library.
#include "storage/errors.h"
#include "storage/librarylayout.h"
#include "storage/textcodec.h"

#include <gtest/gtest.h>

using storage::Container;
using storage::ContainerItem;
using storage::Lines;

namespace {

std::string gb(const char* utf8) {
    return storage::Utf8ToGb18030(utf8);
}

TEST(LibraryLayout, FormatNumberIsTheHeaderReadAsAnInteger) {
    const struct {
        const char* text;
        int value;
    } cases[] = {{"5", 5}, {"4", 4},  {"6", 6},  {" 5", 5}, {"+5", 5},          {"-3", -3},
                 {"", 0},  {"5 ", 0}, {"5a", 0}, {"L1", 0}, {"99999999999", 0}, {"0005", 5}};
    for (const auto& c : cases) {
        EXPECT_EQ(storage::ParseDecimal(c.text), c.value) << '"' << c.text << '"';
    }
    Container library;
    // The format number is read from the first item's description. An empty container, or a
    // description that is not a number such as "唐诗", gives 0.
    EXPECT_EQ(storage::FormatNumber(library), 0);
    library.Add(ContainerItem(gb("唐诗")));
    EXPECT_EQ(storage::FormatNumber(library), 0);
}

TEST(LibraryLayout, EntriesSitInPairsFromItemFour) {
    // Entry i occupies items 4 + 2i and 5 + 2i, so entry 20000 starts at item 40004.
    EXPECT_EQ(storage::EntryItemIndex(0), 4u);
    EXPECT_EQ(storage::EntryNoteIndex(0), 5u);
    EXPECT_EQ(storage::EntryItemIndex(20000), 40004u);
    Container library;
    for (int i = 0; i < 9; ++i) {
        library.Add();
    }
    // With 9 items, items 4–7 form two whole pairs. Item 8 has no partner and is not counted.
    EXPECT_EQ(storage::EntryCount(library), 2u);
}

TEST(LibraryLayout, NewLibraryIsUpgradedToOneEntry) {
    Container library = storage::NewLibraryContainer(gb("我的库"));
    ASSERT_EQ(library.GetCount(), 5u);
    // A new library is 5 items, each compressed and holding one empty line. Item 3 carries the
    // first entry's description.
    for (const auto& item : library.items()) {
        EXPECT_TRUE(item.Compressed);
        EXPECT_EQ(item.GetList(), Lines{""});
    }
    EXPECT_EQ(library.GetArrayItem(3).Description, gb("新库"));

    std::vector<std::string> reported;
    ASSERT_TRUE(
        storage::UpgradeLayout(library, [&](const std::string& t) { reported.push_back(t); }));
    // One item is inserted for the title list. The "新库" entry moves from item 3 to the first entry
    // slot, item 4.
    ASSERT_EQ(library.GetCount(), 6u);
    EXPECT_EQ(storage::FormatNumber(library), 5);
    const ContainerItem& titles = library.GetArrayItem(storage::kTitleListItem);
    EXPECT_EQ(titles.Description, "L1");
    EXPECT_TRUE(titles.Compressed);
    EXPECT_EQ(titles.GetList(), Lines{gb("新库")});
    EXPECT_EQ(reported, std::vector<std::string>{gb("新库")});
    EXPECT_EQ(library.GetArrayItem(storage::kPrefaceItem).Description, gb("我的库"));
    EXPECT_EQ(library.GetArrayItem(storage::EntryItemIndex(0)).Description, gb("新库"));
    EXPECT_EQ(storage::EntryCount(library), 1u);
}

TEST(LibraryLayout, OlderLibraryGetsTitlesFromItsEntries) {
    Container library;
    library.Add(ContainerItem("4"));
    // This is a format-4 library: item 1 is the preface, item 2 the note, and three entry pairs
    // start at item 3.
    library.Add(ContainerItem("", true, Lines{gb("序")}));
    library.Add(ContainerItem("", true, Lines{gb("注")}));
    for (const char* title : {"春晓", "静夜思", "登鹳雀楼"}) {
        library.Add(ContainerItem(gb(title), true, Lines{gb(title)}));
        library.Add(ContainerItem("", true, Lines{}));
    }
    ASSERT_TRUE(storage::UpgradeLayout(library));
    // The upgrade collects the entries' descriptions in order into item 1, and the preface moves
    // to item 2.
    EXPECT_EQ(library.GetArrayItem(1).GetList(), (Lines{gb("春晓"), gb("静夜思"), gb("登鹳雀楼")}));
    EXPECT_EQ(library.GetArrayItem(2).GetList(), Lines{gb("序")});
    // 9 items plus the inserted title list make 10.
    EXPECT_EQ(library.GetCount(), 10u);
}

TEST(LibraryLayout, CurrentAndNewerLibrariesAreLeftAlone) {
    for (const char* header : {"5", "6"}) {
        Container library;
        library.Add(ContainerItem(header));
        library.Add(ContainerItem("L1"));
        const Container before = library;
        // Libraries at format 5 or newer come back false and unchanged.
        EXPECT_FALSE(storage::UpgradeLayout(library)) << header;
        EXPECT_EQ(library, before);
    }
    Container empty;
    // An empty container has no header to read, so it is refused as damaged.
    EXPECT_THROW(storage::UpgradeLayout(empty), storage::FormatError);
}

} // namespace
