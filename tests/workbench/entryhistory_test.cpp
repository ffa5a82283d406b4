// The undo history of the entry commands, without widgets: every entry
// command undone gives back the library byte for byte as it was saved before
// it, redone the library as the command left it; typing stored after a step
// comes back with redo; the history follows the library in memory.
#include "../storage/testsupport.h"
#include "collectionbuilder.h"
#include "storage/errors.h"
#include "storage/librarylayout.h"
#include "workbench/entryediting.h"
#include "workbench/entryhistory.h"
#include "workbench/workbenchmodel.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using collectionbuilder::MakeLibrary;
using storage::Utf8ToGb18030;
using workbench::EntryChange;
using workbench::EntryText;
using workbench::WorkbenchModel;
using Bytes = std::vector<std::uint8_t>;

// Fixture that each test constructs anew. The members are initialised in declaration order, so
// `root` exists before `collection` and `model` take its path. Every test calls `open()` first;
// nothing here writes a library on construction.
class EntryHistoryTest : public ::testing::Test {
protected:
    testsupport::TempDir root;
    collectionbuilder::Collection collection{root.path()};
    WorkbenchModel model{root.path()};

    /// Category 1, library 甲 with 诗1 … 诗5 in read-write mode. Some items
    /// are stored uncompressed, as other programs leave them, so that undo
    /// must give back the flags too, not only the text.
    void open() {
        // Library 乙 holds two entries and is only needed as the other library that
        // `TheHistoryBelongsToTheLibraryInMemory` loads; 甲 carries a preface and a note string
        // besides its five entries.
        collection.writeCategory(
            1, {{"甲", MakeLibrary(collectionbuilder::NumberedEntries(5), "甲序", "甲注")},
                {"乙", MakeLibrary(collectionbuilder::NumberedEntries(2))}});
        model.SelectCategory(1);
        model.OpenLibrary(model.LibraryFile("甲"));
        model.setMode(workbench::Mode::ReadWrite);
        // The flags are cleared on the loaded container after `OpenLibrary`, not in the file. So
        // the bytes taken before any command already hold `Compressed == false` on these four
        // items, and undo has to restore those flags.
        for (const std::size_t item : {3u, 6u, 9u, 12u}) {
            model.StringList().GetArrayItem(item).Compressed = false;
        }
    }
    // Serialises the whole container, flags included. Byte equality is therefore stricter than
    // comparing the texts.
    Bytes bytes() const { return model.StringList().SaveToMemory(); }
    // `row` is a zero-based index into the title list item. The title is converted from GB18030 to
    // UTF-8 so it can be compared with plain string literals.
    std::string title(int row) const {
        return storage::Gb18030ToUtf8(
            model.StringList().GetArrayItem(storage::kTitleListItem).GetList()[std::size_t(row)]);
    }
};

// `name` labels the case through `SCOPED_TRACE`. `step` is the expected `UndoName`/`RedoName`.
// `command` returns true only when the command reported the result the case expects.
struct CommandCase {
    const char* name;
    std::u16string step;
    std::function<bool(WorkbenchModel&)> command;
};

TEST_F(EntryHistoryTest, EveryCommandIsUndoneAndRedoneByteForByte) {
    // Captured by reference by the three replace lambdas below; it lives in the same scope as
    // `cases`, so it outlasts every call.
    const storage::Lines replaced = {Utf8ToGb18030("换过的第一行"), Utf8ToGb18030("第二行")};
    const std::vector<CommandCase> cases = {
        {"new entry", u"新建项目",
         [](WorkbenchModel& m) {
             // `AppendEntry` returns the new row. With five entries in 甲, that row is 5.
             return workbench::AppendEntry(m, u"新篇", {Utf8ToGb18030("新")}) == 5;
         }},
        {"text file", u"导入文本文件",
         [](WorkbenchModel& m) {
             // Same call as above, but `kImportTextStep` gives the step its own name, 导入文本文件,
             // instead of 新建项目.
             return workbench::AppendEntry(m, u"文件", {"a", "b"}, workbench::kImportTextStep) == 5;
         }},
        {"rename", u"项目重命名",
         [](WorkbenchModel& m) { return workbench::RenameEntry(m, 2, u"改题 😀"); }},
        {"delete the first", u"删除项目",
         [](WorkbenchModel& m) { return workbench::DeleteEntry(m, 0); }},
        {"delete in the middle", u"删除项目",
         [](WorkbenchModel& m) { return workbench::DeleteEntry(m, 2); }},
        {"delete the last", u"删除项目",
         [](WorkbenchModel& m) { return workbench::DeleteEntry(m, 4); }},
        {"cut scattered rows", u"剪切项目",
         [](WorkbenchModel& m) {
             // Rows are passed unsorted and with 2 twice. The result is the rows actually cut,
             // sorted and without duplicates: {0, 2, 4}.
             return workbench::CutEntries(m, {4, 0, 2, 2}) == std::vector<int>{0, 2, 4};
         }},
        {"cut every entry", u"剪切项目",
         [](WorkbenchModel& m) {
             return workbench::CutEntries(m, {0, 1, 2, 3, 4}).size() == 5;
         }},
        {"paste", u"粘贴项目",
         [](WorkbenchModel& m) {
             // Copying must record no step of its own. After one undo, `CanUndo` is checked false,
             // which would fail if the copy had been recorded.
             workbench::CopyEntries(m, {3, 1});
             return workbench::PasteEntries(m).size() == 2;
         }},
        {"move down", u"移动项目", [](WorkbenchModel& m) { return workbench::MoveEntry(m, 1, 3); }},
        {"move up", u"移动项目", [](WorkbenchModel& m) { return workbench::MoveEntry(m, 4, 0); }},
        {"replace a main text", u"替换全部",
         [&](WorkbenchModel& m) {
             return workbench::ReplaceEntryText(m, 1, EntryText::MainText, replaced);
         }},
        {"replace an uncompressed note", u"替换全部",
         [&](WorkbenchModel& m) {
             return workbench::ReplaceEntryText(m, 2, EntryText::Note, replaced);
         }},
        {"replace the preface note", u"替换全部",
         [&](WorkbenchModel& m) {
             // Row -1 addresses the library's own text rather than an entry.
             // `ChangesSayWhatTheWindowMustMirror` expects `rows == {-1}` for such a replace.
             return workbench::ReplaceEntryText(m, -1, EntryText::Note, replaced);
         }},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case reopens the library. As the library-switching test shows, reopening clears the
        // history, so no step from the previous case survives.
        open();
        const Bytes before = bytes();
        ASSERT_TRUE(c.command(model));
        const Bytes after = bytes();
        ASSERT_NE(after, before);
        ASSERT_TRUE(model.History().CanUndo());
        EXPECT_FALSE(model.History().CanRedo());
        EXPECT_EQ(model.History().UndoName(), c.step);

        // Saving between the command and its undo shows two things. Undo works from memory
        // whatever was written to disk, and afterwards the library counts as modified again.
        model.WriteLibrary(); // a save point between the command and its undo
        // `UndoEntryStep` and `RedoEntryStep` return an empty optional when their stack is empty;
        // the last four checks below rely on that.
        ASSERT_TRUE(workbench::UndoEntryStep(model).has_value());
        EXPECT_EQ(bytes(), before);
        EXPECT_TRUE(workbench::EntriesInStep(model.StringList()));
        EXPECT_TRUE(model.libraryModified()); // the next save point writes it
        EXPECT_FALSE(model.History().CanUndo());
        EXPECT_EQ(model.History().RedoName(), c.step);
        EXPECT_EQ(model.History().UndoName(), u"");

        ASSERT_TRUE(workbench::RedoEntryStep(model).has_value());
        EXPECT_EQ(bytes(), after);
        // A second redo finds nothing left to redo. A second undo, two lines below, finds nothing
        // left to undo and leaves the bytes alone.
        EXPECT_FALSE(workbench::RedoEntryStep(model).has_value());
        ASSERT_TRUE(workbench::UndoEntryStep(model).has_value());
        EXPECT_EQ(bytes(), before);
        EXPECT_FALSE(workbench::UndoEntryStep(model).has_value());
        EXPECT_EQ(bytes(), before);
    }
}

TEST_F(EntryHistoryTest, CommandsThatChangeNothingRecordNothing) {
    open();
    // Row 1 already has the title 诗2 (rows start at 诗1), so the rename changes nothing and returns
    // false.
    EXPECT_FALSE(workbench::RenameEntry(model, 1, u"诗2"));
    EXPECT_FALSE(workbench::MoveEntry(model, 2, 2));
    EXPECT_TRUE(workbench::CutEntries(model, {}).empty());
    EXPECT_TRUE(workbench::PasteEntries(model).empty()); // the clipboard is empty
    // The copy fills the clipboard but is not itself a step. The replace below hands back the
    // entry's current main text, so it also changes nothing.
    workbench::CopyEntries(model, {0});
    EXPECT_FALSE(workbench::ReplaceEntryText(
        model, 0, EntryText::MainText,
        model.StringList().GetArrayItem(storage::EntryItemIndex(0)).GetList()));
    EXPECT_FALSE(model.History().CanUndo());
}

TEST_F(EntryHistoryTest, ChangesSayWhatTheWindowMustMirror) {
    open();
    // Rows are given as {3, 1}, but the change undone reports them sorted, {1, 3}, with the titles
    // 诗2 and 诗4 restored in that order.
    workbench::CutEntries(model, {3, 1});
    EntryChange change = *workbench::UndoEntryStep(model);
    EXPECT_EQ(change.kind, EntryChange::Kind::Inserted);
    EXPECT_EQ(change.rows, (std::vector<int>{1, 3}));
    EXPECT_EQ(change.titles, (storage::Lines{Utf8ToGb18030("诗2"), Utf8ToGb18030("诗4")}));
    change = *workbench::RedoEntryStep(model);
    EXPECT_EQ(change.kind, EntryChange::Kind::Removed);
    EXPECT_EQ(change.rows, (std::vector<int>{1, 3}));

    // After the redo, the rows are 诗1, 诗3, 诗5. Moving 0→2 gives 诗3, 诗5, 诗1; undo reports the move
    // reversed as {2, 0}, and redo reports it as {0, 2}.
    workbench::MoveEntry(model, 0, 2);
    change = *workbench::UndoEntryStep(model);
    EXPECT_EQ(change.kind, EntryChange::Kind::Moved);
    EXPECT_EQ(change.rows, (std::vector<int>{2, 0}));
    change = *workbench::RedoEntryStep(model);
    EXPECT_EQ(change.rows, (std::vector<int>{0, 2}));

    // Row 1 now holds 诗5 (see the trace above), so the undone rename reports the old title 诗5.
    workbench::RenameEntry(model, 1, u"新题");
    change = *workbench::UndoEntryStep(model);
    EXPECT_EQ(change.kind, EntryChange::Kind::Renamed);
    EXPECT_EQ(change.rows, std::vector<int>{1});
    EXPECT_EQ(change.titles, storage::Lines{Utf8ToGb18030("诗5")});

    // A replace on row -1 is reported as `TextReplaced` with row -1, so the window can tell it
    // apart from an entry row.
    workbench::ReplaceEntryText(model, -1, EntryText::MainText, {"x"});
    change = *workbench::UndoEntryStep(model);
    EXPECT_EQ(change.kind, EntryChange::Kind::TextReplaced);
    EXPECT_EQ(change.rows, std::vector<int>{-1});
}

TEST_F(EntryHistoryTest, StepsAreUndoneInTurnAndANewStepForgetsThoseUndone) {
    open();
    const Bytes original = bytes();
    // Three steps (rename, move, delete) are undone newest first. `UndoName` always names the step
    // the next undo would take back.
    workbench::RenameEntry(model, 0, u"甲");
    const Bytes renamed = bytes();
    workbench::MoveEntry(model, 0, 4);
    workbench::DeleteEntry(model, 1);
    EXPECT_EQ(model.History().UndoName(), u"删除项目");
    workbench::UndoEntryStep(model);
    EXPECT_EQ(model.History().UndoName(), u"移动项目");
    workbench::UndoEntryStep(model);
    EXPECT_EQ(bytes(), renamed);
    workbench::UndoEntryStep(model);
    EXPECT_EQ(bytes(), original);
    workbench::RedoEntryStep(model);
    EXPECT_EQ(bytes(), renamed);
    EXPECT_EQ(model.History().RedoName(), u"移动项目");

    // A new step discards the move left on the redo stack. `size()` is then 2: the redone rename
    // plus the append.
    workbench::AppendEntry(model, u"新", {""});
    EXPECT_FALSE(model.History().CanRedo());
    EXPECT_EQ(model.History().size(), 2u);
}

TEST_F(EntryHistoryTest, TypingStoredAfterAStepComesBackWithRedo) {
    open();
    // The replace is the last step. The typing stored below, into the same entry, comes back with
    // redo, so redo after undo gives exactly `typed`.
    workbench::ReplaceEntryText(model, 2, EntryText::MainText, {Utf8ToGb18030("换后")});
    // Typing into the same entry, stored as a change of entry stores it.
    model.setEntryIndex(2);
    ASSERT_TRUE(model.StoreEdits({u"换后又写\n", u"注也改\n"}));
    const Bytes typed = bytes();
    workbench::UndoEntryStep(model);
    // The main text is as before the replace-all; the note keeps its typing,
    // which no step touched.
    const auto& item = model.StringList().GetArrayItem(storage::EntryItemIndex(2));
    // Entry row 2 is the third numbered entry, hence the trailing 3 of its original text.
    EXPECT_EQ(item.GetList(), collectionbuilder::StoredLines("白日依山尽，黄河入海流。\n"
                                                             "欲穷千里目，更上一层楼。3"));
    EXPECT_EQ(model.StringList().GetArrayItem(storage::EntryNoteIndex(2)).GetList(),
              storage::Lines{Utf8ToGb18030("注也改")});
    workbench::RedoEntryStep(model);
    EXPECT_EQ(bytes(), typed);

    // A new entry typed into and then undone comes back with its text.
    workbench::AppendEntry(model, u"新篇", {""});
    // The appended entry is row 5. Its main text is typed in; `std::nullopt` leaves the note as it
    // is.
    model.setEntryIndex(5);
    ASSERT_TRUE(model.StoreEdits({u"新篇正文\n", std::nullopt}));
    const Bytes written = bytes();
    // Undo removes the appended entry again: five entries remain and the last title is 诗5.
    workbench::UndoEntryStep(model);
    EXPECT_EQ(title(4), "诗5");
    EXPECT_EQ(storage::EntryCount(model.StringList()), 5u);
    workbench::RedoEntryStep(model);
    EXPECT_EQ(bytes(), written);
}

TEST_F(EntryHistoryTest, TheHistoryBelongsToTheLibraryInMemory) {
    const std::vector<std::pair<const char*, std::function<void(WorkbenchModel&)>>> cases = {
        {"another library loaded", [](WorkbenchModel& m) { m.OpenLibrary(m.LibraryFile("乙")); }},
        {"the same library read again",
         [](WorkbenchModel& m) { m.OpenLibrary(m.LibraryFile("甲")); }},
        {"another category", [](WorkbenchModel& m) { m.SelectCategory(2); }},
        {"the search view", [](WorkbenchModel& m) { m.SelectCategory(workbench::kSearchView); }},
        {"released", [](WorkbenchModel& m) { m.ReleaseLibrary(); }},
        {"dropped", [](WorkbenchModel& m) { m.DropLibrary(); }},
    };
    // Undoing first leaves a step on the redo stack as well. Each action must then clear both
    // stacks, not only the undo side.
    for (const auto& [name, act] : cases) {
        SCOPED_TRACE(name);
        open();
        workbench::DeleteEntry(model, 0);
        workbench::UndoEntryStep(model);
        ASSERT_TRUE(model.History().CanRedo());
        act(model);
        EXPECT_FALSE(model.History().CanUndo());
        EXPECT_FALSE(model.History().CanRedo());
        EXPECT_FALSE(workbench::UndoEntryStep(model).has_value());
    }
    // Saving keeps it.
    open();
    workbench::DeleteEntry(model, 0);
    // Writing keeps the history, unlike every action in `cases`.
    ASSERT_EQ(model.WriteLibrary(), workbench::WriteResult::Written);
    EXPECT_TRUE(model.History().CanUndo());
}

TEST_F(EntryHistoryTest, TheOldestStepsAreForgotten) {
    open();
    // One move more than the limit is recorded. The first move falls off the front, so undoing
    // `limit` times stops at `afterFirst`, not at the bytes before it.
    const std::size_t limit = workbench::EntryHistory::kMaxSteps;
    workbench::MoveEntry(model, 0, 1);
    const Bytes afterFirst = bytes();
    for (std::size_t i = 1; i <= limit; ++i) {
        workbench::MoveEntry(model, 0, 1);
    }
    EXPECT_EQ(model.History().size(), limit);
    for (std::size_t i = 0; i < limit; ++i) {
        ASSERT_TRUE(workbench::UndoEntryStep(model).has_value());
    }
    EXPECT_FALSE(model.History().CanUndo());
    EXPECT_EQ(bytes(), afterFirst);
}

TEST_F(EntryHistoryTest, AStepThatNoLongerFitsClearsTheHistoryAndChangesNothing) {
    open();
    // After the undo, the redo stack holds the deletion of row 4.
    workbench::DeleteEntry(model, 4);
    workbench::UndoEntryStep(model);
    // Entries removed behind the history's back (no command does so).
    std::vector<workbench::EntryRecord> gone =
        workbench::TakeEntries(model.StringList(), {0, 1, 2});
    // Only two entries are left, so a redo of deleting row 4 no longer fits. It throws
    // `FormatError`, changes no bytes and empties both stacks.
    const Bytes shrunk = bytes();
    EXPECT_THROW(workbench::RedoEntryStep(model), storage::FormatError);
    EXPECT_EQ(bytes(), shrunk);
    EXPECT_FALSE(model.History().CanRedo());
    EXPECT_FALSE(model.History().CanUndo());
    (void)gone;
}

TEST_F(EntryHistoryTest, TakeAndPutRefuseRowsThatDoNotFit) {
    open();
    const Bytes before = bytes();
    storage::Container& library = model.StringList();
    // Refused row lists: 5 is past the last row, -1 is negative, {2, 1} is descending and {1, 1}
    // repeats a row. Each throws before any entry is taken.
    for (const std::vector<int>& rows : {std::vector<int>{5}, std::vector<int>{-1},
                                         std::vector<int>{2, 1}, std::vector<int>{1, 1}}) {
        EXPECT_THROW(workbench::TakeEntries(library, rows), storage::FormatError);
        EXPECT_EQ(bytes(), before);
    }
    // Taking rows 1 and 4 leaves three entries, so `PutEntries` may address rows 0 to 4 only.
    std::vector<workbench::EntryRecord> taken = workbench::TakeEntries(library, {1, 4});
    const Bytes smaller = bytes();
    std::vector<workbench::EntryRecord> none;
    // One row with no records is refused.
    EXPECT_THROW(workbench::PutEntries(library, {1}, std::move(none)), storage::FormatError);
    // {1, 5} puts a row past the end, {4, 1} is descending and {1} gives one row for two records.
    // Each is refused, and `taken` keeps both records, so it can be offered again.
    for (const std::vector<int>& rows :
         {std::vector<int>{1, 5}, std::vector<int>{4, 1}, std::vector<int>{1}}) {
        EXPECT_THROW(workbench::PutEntries(library, rows, std::move(taken)), storage::FormatError);
        EXPECT_EQ(bytes(), smaller);
        EXPECT_EQ(taken.size(), 2u); // nothing was taken from them
    }
    // With three entries, row 3 is out of range for `MoveEntryTo`.
    EXPECT_THROW(workbench::MoveEntryTo(library, 0, 3), storage::FormatError);
    // Putting the two records back at rows 1 and 4 restores the library byte for byte.
    workbench::PutEntries(library, {1, 4}, std::move(taken));
    EXPECT_EQ(bytes(), before);
}

} // namespace
