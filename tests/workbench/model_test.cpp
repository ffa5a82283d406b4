// The state and routines behind the main window, without widgets: start-up
// and exit settings, pane texts, categories, loading, storing and writing.
#include "../storage/testsupport.h"
#include "collectionbuilder.h"
#include "storage/errors.h"
#include "storage/fileio.h"
#include "storage/librarylayout.h"
#include "storage/textcodec.h"
#include "workbench/startupsettings.h"
#include "workbench/workbenchmodel.h"

#include <gtest/gtest.h>

namespace {

using collectionbuilder::MakeLibrary;
using collectionbuilder::NumberedEntries;
using workbench::Mode;
using workbench::WorkbenchModel;

// The expected sizes are fixed pairs per work-area width; a work area of 8 yields a zero size
// rather than a minimum, so callers must handle a degenerate window.
TEST(StartupSettings, WindowSizeOfAFirstStart) {
    struct Case {
        int workArea;
        workbench::WindowSize size;
    };
    for (const Case& c : {Case{1920, {1704, 1060}}, Case{1366, {1208, 750}}, Case{800, {704, 440}},
                          Case{8, {0, 0}}}) {
        EXPECT_EQ(workbench::DefaultWindowSize(c.workArea), c.size) << c.workArea;
    }
}

TEST(StartupSettings, MissingOrBadValuesGiveTheDefaults) {
    const storage::IniFile empty;
    // The size passed in is the fallback returned when the ini gives no usable W or H, as both
    // calls in this test show.
    const workbench::StartupSettings s = workbench::ReadStartupSettings(empty, {704, 440});
    EXPECT_EQ(s.skin, workbench::Skin::HanFeng);
    EXPECT_EQ(s.size, (workbench::WindowSize{704, 440}));
    EXPECT_EQ(s.position, workbench::ReadingPosition{});
    EXPECT_EQ(s.position.library, -1);
    EXPECT_FALSE(s.readWrite);
    EXPECT_EQ(s.caption, "");

    // Each key here is unusable or out of range in its own way: JM=7 has no skin, W is not a
    // number, QMname is not a number, QMpos is negative and ZhiDu=2 is not the value that turns on
    // read-write.
    const storage::IniFile bad = storage::IniFile::Parse(
        "[SET]\r\nJM=7\r\nW=wide\r\nH=600\r\nQMname=x\r\nQMpos=-1\r\nQMposLen=9\r\nZhiDu=2\r\n");
    const workbench::StartupSettings b = workbench::ReadStartupSettings(bad, {704, 440});
    EXPECT_EQ(b.skin, workbench::Skin::HanFeng);
    // A bad value falls back per key: the unreadable W keeps the default width 704, while the
    // valid H=600 is still taken.
    EXPECT_EQ(b.size, (workbench::WindowSize{704, 600}));
    EXPECT_EQ(b.position.category, 0);
    EXPECT_EQ(b.position.selectionLength, 0); // read only with a caret
    EXPECT_FALSE(b.readWrite);
}

TEST(StartupSettings, ReadsSkinPositionModeAndCaptions) {
    // Lower-case section and key names are read like the upper-case ones in the other tests, and
    // the caption text is stored in GB18030 on disk.
    const storage::IniFile ini = storage::IniFile::Parse(
        storage::Utf8ToGb18030("[set]\r\njm=2\r\nQMname=4\r\nQMni=1\r\nQMli=7\r\nQMpos=12\r\n"
                               "QMposLen=3\r\nZhiDu=1\r\n[TAG]\r\nCaption=全唐诗\r\n2=宋词\r\n"
                               "4=蒙学\r\n"));
    const workbench::StartupSettings s = workbench::ReadStartupSettings(ini, {1, 1});
    EXPECT_EQ(s.skin, workbench::Skin::DanYa);
    EXPECT_EQ(s.position, (workbench::ReadingPosition{4, 1, 7, 12, 3}));
    EXPECT_TRUE(s.readWrite);
    // The caption comes back as UTF-8 although the ini held GB18030, so ReadStartupSettings
    // converts it.
    EXPECT_EQ(s.caption, "全唐诗");
    // Key n of the TAG section fills slot n-1: keys 2 and 4 land at indexes 1 and 3, and missing
    // keys leave empty strings.
    EXPECT_EQ(s.buttonCaptions, (std::array<std::string, 4>{"", "宋词", "", "蒙学"}));
    // JM values 1 to 3 pick a skin, while 0 and negative values fall back to HanFeng like the
    // out-of-range 7 above.
    for (const auto& [jm, skin] :
         {std::pair{1, workbench::Skin::HuiHuang}, std::pair{3, workbench::Skin::GuangHui},
          std::pair{0, workbench::Skin::HanFeng}, std::pair{-1, workbench::Skin::HanFeng}}) {
        EXPECT_EQ(workbench::SkinFromKey(jm), skin) << jm;
    }
}

TEST(StartupSettings, ExitWritesOnlyWhatItMay) {
    storage::IniFile ini = storage::IniFile::Parse(
        "[SET]\r\nQMname=2\r\nQMni=1\r\nW=300\r\nH=200\r\nc=1\r\n1=mark\r\n");
    workbench::ExitState state;
    state.position = {5, 0, 3, 10, 2};
    state.size = {900, 600};
    // With categoryShown and sizeWritable both left false, neither the position keys nor W and H
    // are touched, so the old 2 and 300 survive.
    workbench::WriteExitSettings(ini, state); // search view, full-height window
    EXPECT_EQ(ini.ReadInteger("SET", "QMname", 0), 2);
    EXPECT_EQ(ini.ReadInteger("SET", "W", 0), 300);

    state.categoryShown = true;
    state.sizeWritable = true;
    workbench::WriteExitSettings(ini, state);
    EXPECT_EQ(ini.ReadInteger("SET", "QMname", 0), 5);
    EXPECT_EQ(ini.ReadInteger("SET", "QMni", 0), 0);
    EXPECT_EQ(ini.ReadInteger("SET", "QMli", 0), 3);
    EXPECT_EQ(ini.ReadInteger("SET", "QMpos", 0), 10);
    EXPECT_EQ(ini.ReadInteger("SET", "QMposLen", 0), 2);
    EXPECT_EQ(ini.ReadInteger("SET", "W", 0), 900);
    EXPECT_EQ(ini.ReadInteger("SET", "H", 0), 600);
    // Keys that WriteExitSettings does not own, such as "1", are left as they were.
    EXPECT_EQ(ini.ReadString("SET", "1"), "mark");
}

TEST(PaneText, StoredLinesComeBackUnchanged) {
    // The cases cover an empty list, empty lines, full-width spaces, a tab, a no-break space, a
    // euro sign and a character outside the 16-bit range, which takes a surrogate pair in the pane
    // text.
    const std::vector<storage::Lines> cases = {
        {},
        {""},
        {"", ""},
        {storage::Utf8ToGb18030("床前明月光，"), storage::Utf8ToGb18030("疑是地上霜。")},
        {storage::Utf8ToGb18030("　　段首全角空格"), "", storage::Utf8ToGb18030("末行")},
        {storage::Utf8ToGb18030("\tTab\u00a0不换行空格\u20ac𠀋")},
    };
    for (const storage::Lines& lines : cases) {
        EXPECT_EQ(workbench::PaneTextToLines(workbench::LinesToPaneText(lines)), lines);
    }
    // Every line, the last included, ends with a newline, which is how an empty list and a list of
    // one empty line stay distinct after the round trip.
    EXPECT_EQ(workbench::LinesToPaneText({"a", "b"}), u"a\nb\n");
}

TEST(PaneText, EveryKindOfLineBreakSplits) {
    const storage::Lines expected = {"a", "b", "c", "d", "e"};
    // Paragraph separator, line separator, CRLF and a lone CR all end a line, and a trailing
    // newline does not add an empty last line.
    EXPECT_EQ(workbench::PaneTextToLines(u"a\u2029b\u2028c\r\nd\re"), expected);
    EXPECT_EQ(workbench::PaneTextToLines(u"a\nb\nc\nd\ne\n"), expected);
}

class ModelTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so the temporary root exists before the collection
    // and the model are constructed on its path.
    testsupport::TempDir root;
    collectionbuilder::Collection collection{root.path()};
    WorkbenchModel model{root.path()};

    void SetUp() override {
        // Category 1 gets three libraries; the trailing 4 and 6 are formats, with 4 read back by
        // OpenLibrary below and 6 one that CanStore refuses to store.
        collection.writeCategory(1, {{"甲", MakeLibrary(NumberedEntries(3), "甲序", "甲注")},
                                     {"旧", MakeLibrary(NumberedEntries(2), "旧序", "", 4)},
                                     {"新", MakeLibrary(NumberedEntries(2), "新序", "", 6)}});
    }

    // LibraryFile resolves the name in the current category, so a test must call SelectCategory
    // before open.
    void open(std::string_view name) { model.OpenLibrary(model.LibraryFile(name)); }
};

TEST_F(ModelTest, LastCategoryNamesTheWayBackFromTheSearchView) {
    struct Step {
        int select;
        int current;
        int last;
    };
    // Traced: last becomes the previous current, except that 20 is never recorded, so going 3, 20,
    // 20, 5 keeps last at 3, then 1 makes it 5, and reselecting 1 makes it 1.
    for (const Step& s : {Step{3, 3, 0}, Step{20, 20, 3}, Step{20, 20, 3}, Step{5, 5, 3},
                          Step{1, 1, 5}, Step{1, 1, 1}}) {
        model.SelectCategory(s.select);
        EXPECT_EQ(model.currentCategory(), s.current);
        EXPECT_EQ(model.lastCategory(), s.last) << "after selecting " << s.select;
    }
}

TEST_F(ModelTest, CategorySelectionListsTheCatalogOrCreatesTheFolder) {
    const workbench::CategoryContents one = model.SelectCategory(1);
    EXPECT_TRUE(one.hasCatalog);
    EXPECT_EQ(one.libraries, (std::vector<std::string>{"甲", "旧", "新"}));
    // The category number is zero-padded to four digits in the folder name under QMSystem.
    EXPECT_EQ(model.categoryFolder(), root.path() / "QMSystem" / "0001");

    const workbench::CategoryContents seven = model.SelectCategory(7);
    EXPECT_FALSE(seven.hasCatalog);
    EXPECT_TRUE(seven.libraries.empty());
    // Selecting a category without a catalog still creates its folder, and the libraries come back
    // empty.
    EXPECT_TRUE(std::filesystem::is_directory(root.path() / "QMSystem" / "0007"));
}

TEST_F(ModelTest, WhatCanBeStored) {
    model.SelectCategory(1);
    EXPECT_FALSE(model.CanStore(-1)); // nothing loaded yet
    open("甲");
    EXPECT_TRUE(model.CanStore(-1));
    // Index -1 is accepted as the entry whose texts hold the preface and note, as EntryTexts(-1)
    // shows later; valid entries run from 0 to count minus one.
    EXPECT_TRUE(model.CanStore(2));
    EXPECT_FALSE(model.CanStore(3)); // no such entry
    EXPECT_FALSE(model.CanStore(-2));
    open("新");
    EXPECT_FALSE(model.CanStore(-1)); // a format this program does not write
    open("甲");
    model.SelectCategory(2);
    EXPECT_FALSE(model.libraryLoaded());
    EXPECT_FALSE(model.CanStore(-1)); // the container is another category's library
}

TEST_F(ModelTest, StoringAndWritingFollowTheMode) {
    model.SelectCategory(1);
    open("甲");
    model.setEntryIndex(1);
    // The note is left empty in the optional, so only the main text is stored.
    const workbench::PaneEdits edits{u"新的正文\n第二行\n", std::nullopt};

    EXPECT_FALSE(model.StoreEdits(edits)); // read-only mode
    EXPECT_FALSE(model.libraryModified());

    model.setMode(Mode::ReadWrite);
    // Edits with neither text set store nothing and return false even in read-write mode.
    EXPECT_FALSE(model.StoreEdits({})); // nothing typed
    EXPECT_TRUE(model.StoreEdits(edits));
    EXPECT_TRUE(model.libraryModified());
    EXPECT_TRUE(model.saveEnabled());
    // The stored pane text comes back in the container at item 6, converted to GB18030 and split
    // at the newlines.
    EXPECT_EQ(
        model.StringList().GetArrayItem(6).GetList(),
        (storage::Lines{storage::Utf8ToGb18030("新的正文"), storage::Utf8ToGb18030("第二行")}));

    model.setMode(Mode::ReadOnly);
    // Being modified is not enough to write: read-only mode returns NotDue and keeps the changes
    // pending.
    EXPECT_EQ(model.WriteLibrary(), workbench::WriteResult::NotDue);
    model.setMode(Mode::ReadWrite);
    EXPECT_EQ(model.WriteLibrary(), workbench::WriteResult::Written);
    EXPECT_FALSE(model.libraryModified());
    EXPECT_FALSE(model.saveEnabled());
    EXPECT_EQ(model.WriteLibrary(), workbench::WriteResult::NotDue); // nothing left to write

    storage::Container onDisk;
    onDisk.LoadFromFile(model.LibraryFile("甲"));
    EXPECT_EQ(onDisk, model.StringList());
    EXPECT_EQ(model.EntryTexts(1).mainText, u"新的正文\n第二行\n");
    EXPECT_EQ(model.EntryTexts(-1).note, u"甲注\n");
}

TEST_F(ModelTest, AnOlderLibraryIsUpgradedInMemory) {
    model.SelectCategory(1);
    // The file is read before opening so the entry count can be compared after the upgrade adds
    // one item.
    const storage::Container before = [&] {
        storage::Container l;
        l.LoadFromFile(model.LibraryFile("旧"));
        return l;
    }();
    model.setMode(Mode::ReadWrite);
    // OpenLibrary returns the library's format number, here the 4 the fixture wrote.
    EXPECT_EQ(model.OpenLibrary(model.LibraryFile("旧")), 4);
    std::vector<std::string> seen;
    // The callback receives each entry title in order, and the upgrade marks the library modified
    // although no edit was stored.
    model.UpgradeOpenLibrary([&](const std::string& title) { seen.push_back(title); });
    EXPECT_EQ(seen, (std::vector<std::string>{storage::Utf8ToGb18030("诗1"),
                                              storage::Utf8ToGb18030("诗2")}));
    EXPECT_EQ(model.Titles(), seen);
    EXPECT_TRUE(model.libraryModified());
    EXPECT_EQ(model.EntryTexts(-1).mainText, u"旧序\n");
    EXPECT_EQ(model.StringList().GetCount(), before.GetCount() + 1);
    EXPECT_EQ(model.WriteLibrary(), workbench::WriteResult::Written);
    storage::Container onDisk;
    onDisk.LoadFromFile(model.LibraryFile("旧"));
    // Writing stores the upgraded form, which reports format 5 on disk.
    EXPECT_EQ(storage::FormatNumber(onDisk), 5);
}

TEST_F(ModelTest, AFailedLoadOrWriteKeepsWhatWasThere) {
    model.SelectCategory(1);
    open("甲");
    const storage::Container loaded = model.StringList();
    // A failed open leaves the previous container in memory but clears libraryLoaded, so nothing
    // can be stored into the wrong file.
    EXPECT_THROW(model.OpenLibrary(root.path() / "missing.qmc"), storage::Error);
    EXPECT_EQ(model.StringList(), loaded);
    EXPECT_FALSE(model.libraryLoaded());

    open("甲");
    model.setMode(Mode::ReadWrite);
    model.setEntryIndex(0);
    ASSERT_TRUE(model.StoreEdits({std::nullopt, u"注\n"}));
    // The category folder is gone: the file vanished since it was read, so
    // nothing is written unless asked to, and then it cannot be.
    std::filesystem::remove_all(root.path() / "QMSystem" / "0001");
    EXPECT_EQ(model.WriteLibrary(), workbench::WriteResult::FileMissing);
    // Forcing the write tries the missing folder and throws, and the pending edits and save flag
    // stay set so they are not lost.
    EXPECT_THROW(model.WriteLibrary(true), storage::IoError);
    EXPECT_TRUE(model.libraryModified());
    EXPECT_TRUE(model.saveEnabled());
}

TEST_F(ModelTest, AFileChangedByAnotherProgramIsNotOverwrittenUnasked) {
    model.SelectCategory(1);
    open("甲");
    model.setMode(Mode::ReadWrite);
    model.setEntryIndex(0);
    const std::filesystem::path file = model.LibraryFile("甲");

    // Own saves one after another: each compares with what the last left.
    ASSERT_TRUE(model.StoreEdits({std::nullopt, u"一\n"}));
    EXPECT_EQ(model.WriteLibrary(), workbench::WriteResult::Written);
    ASSERT_TRUE(model.StoreEdits({std::nullopt, u"二\n"}));
    EXPECT_EQ(model.WriteLibrary(), workbench::WriteResult::Written);

    // Another program writes the file: its content stays until overwriting
    // is asked for.
    storage::Container theirs = model.StringList();
    // Item 5 is changed only so the file differs from what the model last wrote.
    theirs.GetArrayItem(5).SetList({storage::Utf8ToGb18030("他们的注")});
    theirs.SaveToFile(file);
    const std::vector<std::uint8_t> theirBytes = storage::ReadFileBytes(file);
    ASSERT_TRUE(model.StoreEdits({std::nullopt, u"三\n"}));
    EXPECT_EQ(model.WriteLibrary(), workbench::WriteResult::FileChanged);
    EXPECT_EQ(storage::ReadFileBytes(file), theirBytes);
    EXPECT_TRUE(model.libraryModified());
    EXPECT_TRUE(model.saveEnabled());

    // Saved as a new library: their file stays, the new one is the library
    // in memory from now on; a name that is taken is refused.
    EXPECT_FALSE(model.WriteLibraryAs("甲"));
    EXPECT_THROW(model.WriteLibraryAs("../外"), storage::Error);
    ASSERT_TRUE(model.WriteLibraryAs("甲（副本）"));
    EXPECT_EQ(storage::ReadFileBytes(file), theirBytes);
    EXPECT_EQ(model.libraryPath(), model.LibraryFile("甲（副本）"));
    EXPECT_FALSE(model.libraryModified());
    storage::Container copy;
    copy.LoadFromFile(model.LibraryFile("甲（副本）"));
    EXPECT_EQ(copy, model.StringList());

    // Overwriting replaces their file.
    open("甲");
    model.setEntryIndex(0);
    theirs.GetArrayItem(5).SetList({storage::Utf8ToGb18030("再改")});
    theirs.SaveToFile(file);
    ASSERT_TRUE(model.StoreEdits({std::nullopt, u"四\n"}));
    EXPECT_EQ(model.WriteLibrary(), workbench::WriteResult::FileChanged);
    // Passing true overwrites despite the outside change, and the file then matches memory.
    EXPECT_EQ(model.WriteLibrary(true), workbench::WriteResult::Written);
    storage::Container onDisk;
    onDisk.LoadFromFile(file);
    EXPECT_EQ(onDisk, model.StringList());
}

} // namespace
