// The rules behind browsing, without widgets: the title filter, the place
// kept per category and the view preferences in the settings file.
#include "storage/inifile.h"
#include "storage/scriptconvert.h"
#include "storage/textcodec.h"
#include "workbench/categoryplaces.h"
#include "workbench/titlefilter.h"
#include "workbench/viewpreferences.h"

#include <gtest/gtest.h>

namespace {

using workbench::CategoryPlace;
using workbench::CategoryPlaces;
using workbench::TitleFilter;
using workbench::ViewPreferences;

// Each row builds its own filter from a term and the fold option, then checks one title; the fold
// option lets simplified and traditional forms of a term match each other.
TEST(TitleFilter, MatchesAsTheScriptOptionSays) {
    // The fold rows depend on script conversion; checking it first means a missing conversion
    // shows its own error instead of failing rows.
    ASSERT_TRUE(storage::ScriptSupportAvailable()) << storage::ScriptSupportError();
    struct Case {
        std::u16string term;
        bool fold;
        std::u16string title;
        bool matches;
    };
    // The last row shows that folding does not join different digits, so "第002" still misses
    // "第001册".
    const Case cases[] = {
        {u"长安", true, u"子夜吳歌·長安一片月", true},   // simplified term, traditional title
        {u"長安", true, u"长安古意", true},              // and the other way round
        {u"长安", false, u"子夜吳歌·長安一片月", false}, // exact without the option
        {u"長安", false, u"子夜吳歌·長安一片月", true},
        {u"  静夜\u3000", true, u"静夜思", true}, // blanks around the term do not count
        {u"ABC", false, u"abc 集", true},         // Latin letters in any case
        {u"静夜思", true, u"静夜", false},        // longer than the title
        {u"", true, u"任何标题", true},           // no term: everything
        {u"\u3000 ", false, u"任何标题", true},
        {u"第002", true, u"全唐诗·第001册", false},
    };
    // The streamed index, such as 2 for the third row, names the failing row.
    for (const Case& c : cases) {
        const TitleFilter filter(c.term, c.fold);
        EXPECT_EQ(filter.Matches(c.title), c.matches) << "case " << (&c - cases);
    }
}

// MatchingTitles checks a whole list against one filter and returns one flag per title, in the
// same order.
TEST(TitleFilter, OnePassGivesOneAnswerPerTitle) {
    const TitleFilter filter(u"夜", false);
    // A term made only of blanks leaves the filter empty.
    EXPECT_TRUE(TitleFilter(u" ", false).empty());
    EXPECT_FALSE(filter.empty());
    // The empty title gives false here because the term "夜" is not empty.
    EXPECT_EQ(workbench::MatchingTitles({u"静夜思", u"春晓", u"夜雨寄北", u""}, filter),
              (std::vector<bool>{true, false, true, false}));
}

// Places go through Remember, then Write into a settings object, then Read back into a new set.
TEST(CategoryPlaces, RoundTripThroughTheSettings) {
    CategoryPlaces places;
    places.Remember(1, {"全唐诗·第002册", 17});
    places.Remember(4, {"论语", -1});
    places.Remember(20, {"搜索结果", 3}); // the search view keeps no place
    places.Remember(2, {"", 5});          // nor does a category without a library
    storage::IniFile settings;
    // Write puts each kept place in section PLACE under LibraryN and EntryN, where N is the
    // category, and writes the entry as decimal text, so 17 becomes "17".
    places.Write(settings);
    EXPECT_EQ(settings.ReadString("PLACE", "Library1"), "全唐诗·第002册");
    EXPECT_EQ(settings.ReadString("PLACE", "Entry1"), "17");

    const CategoryPlaces read = CategoryPlaces::Read(settings);
    ASSERT_NE(read.Find(1), nullptr);
    EXPECT_EQ(*read.Find(1), (CategoryPlace{"全唐诗·第002册", 17}));
    ASSERT_NE(read.Find(4), nullptr);
    EXPECT_EQ(*read.Find(4), (CategoryPlace{"论语", -1}));
    EXPECT_EQ(read.Find(2), nullptr);
    EXPECT_EQ(read.Find(20), nullptr);
}

TEST(CategoryPlaces, UntrustedValuesGiveNoPlaceOrThePreface) {
    // The file holds GB18030.
    storage::IniFile settings =
        storage::IniFile::Parse(storage::Utf8ToGb18030("[PLACE]\r\n"
                                                       "Library1=../../etc/passwd\r\n"
                                                       "Entry1=x\r\n"
                                                       "Library2=孟子\r\n"
                                                       "Entry2=-7\r\n"
                                                       "Library3=\r\n"
                                                       "Entry3=4\r\n"));
    // Read keeps a name as written, even one shaped like a path. It turns an entry that is not a
    // number ("x") or is negative ("-7") into -1, and it drops a category whose name is empty,
    // such as 3.
    const CategoryPlaces places = CategoryPlaces::Read(settings);
    ASSERT_NE(places.Find(1), nullptr);
    EXPECT_EQ(places.Find(1)->entry, -1);
    EXPECT_EQ(places.Find(2)->entry, -1);
    EXPECT_EQ(places.Find(3), nullptr);
    // A name is used only when the category lists it.
    const std::vector<std::string> listed = {"论语", "孟子"};
    // PlaceLibraryRow gives the place's index in the listed names, so 孟子 gives 1. It gives -1 for
    // an unlisted name, a null place or an empty list.
    EXPECT_EQ(workbench::PlaceLibraryRow(places.Find(1), listed), -1);
    EXPECT_EQ(workbench::PlaceLibraryRow(places.Find(2), listed), 1);
    EXPECT_EQ(workbench::PlaceLibraryRow(nullptr, listed), -1);
    EXPECT_EQ(workbench::PlaceLibraryRow(places.Find(2), {}), -1);
}

TEST(ViewPreferences, RoundTripAndDefaults) {
    ViewPreferences chosen;
    chosen.textFont = "Noto Serif CJK SC,22,-1,5,400,0,0,0,0,0,0,0,0,0,0,1";
    chosen.zoom = 130;
    chosen.libraryColumnWidth = 260;
    chosen.notePanelWidth = 180;
    storage::IniFile settings;
    // Writing the chosen values and reading them back must give an equal struct.
    workbench::WriteViewPreferences(settings, chosen);
    EXPECT_EQ(workbench::ReadViewPreferences(settings), chosen);
    EXPECT_FALSE(settings.Read("VIEW", "NoteFont").has_value()); // defaults leave no key

    // Settings of older versions have no VIEW section at all.
    EXPECT_EQ(workbench::ReadViewPreferences(storage::IniFile()), ViewPreferences());
    // Writing the defaults over earlier values removes their keys, so the VIEW section ends with
    // none.
    workbench::WriteViewPreferences(settings, ViewPreferences());
    EXPECT_EQ(workbench::ReadViewPreferences(settings), ViewPreferences());
    EXPECT_TRUE(settings.Keys("VIEW").empty());
}

TEST(ViewPreferences, BadValuesGiveDefaults) {
    const std::string longFont(300, 'a');
    // Each value here is out of range or unreadable: zoom 5000, width -3, "wide" and a
    // 300-character font. Each one falls back to its default.
    const storage::IniFile settings = storage::IniFile::Parse(
        "[VIEW]\r\nTextZoom=5000\r\nLibraryColumnWidth=-3\r\nNotePanelWidth=wide\r\n"
        "NoteFont=" +
        longFont + "\r\n");
    EXPECT_EQ(workbench::ReadViewPreferences(settings), ViewPreferences());
    // The lower limits also reject zoom 49 and column width 59.
    const storage::IniFile small =
        storage::IniFile::Parse("[VIEW]\r\nTextZoom=49\r\nLibraryColumnWidth=59\r\n");
    EXPECT_EQ(workbench::ReadViewPreferences(small), ViewPreferences());
}

TEST(ViewPreferences, ZoomStepsStayInRange) {
    // One zoom step is 10 from 100 in either direction.
    EXPECT_EQ(workbench::ZoomedIn(100), 110);
    EXPECT_EQ(workbench::ZoomedOut(100), 90);
    // At either limit a step leaves the zoom unchanged instead of passing the limit.
    EXPECT_EQ(workbench::ZoomedIn(workbench::kMaxZoom), workbench::kMaxZoom);
    EXPECT_EQ(workbench::ZoomedOut(workbench::kMinZoom), workbench::kMinZoom);
}

} // namespace
