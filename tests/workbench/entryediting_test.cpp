// The entry commands on the library in memory, without widgets: every command
// keeps the title list, the descriptions and the items in step, and does
// exactly what it says to the entries.
#include "../storage/testsupport.h"
#include "collectionbuilder.h"
#include "storage/errors.h"
#include "storage/librarylayout.h"
#include "workbench/entryediting.h"
#include "workbench/workbenchmodel.h"

#include <gtest/gtest.h>

namespace {

using collectionbuilder::MakeLibrary;
using storage::Utf8ToGb18030;
using workbench::WorkbenchModel;

/// An entry as the tests compare it: title, main-text lines and note lines,
/// in UTF-8.
struct Seen {
    // Titles and lines are held as UTF-8, converted from the stored GB18030 form.
    std::string title;
    std::vector<std::string> text;
    std::vector<std::string> note;
    friend bool operator==(const Seen&, const Seen&) = default;
};

// Prints title and main text so gtest failure messages show which entry differs.
std::ostream& operator<<(std::ostream& out, const Seen& e) {
    out << e.title << " {";
    for (const std::string& line : e.text) {
        out << line << "|";
    }
    return out << "}";
}

// Converts every stored GB18030 line to UTF-8.
std::vector<std::string> Utf8Lines(const storage::Lines& lines) {
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        out.push_back(storage::Gb18030ToUtf8(line));
    }
    return out;
}

/// The entries of `library`, checking on the way that it is in step: the
/// title list has a line for every pair of items and line i equals the
/// description of item 2i + 4; notes have no description.
std::vector<Seen> Entries(const storage::Container& library) {
    // Checked first, so a library out of step fails here even when the comparisons below pass.
    EXPECT_TRUE(workbench::EntriesInStep(library));
    const storage::Lines& titles = library.GetArrayItem(storage::kTitleListItem).GetList();
    std::vector<Seen> entries;
    for (std::size_t i = 0; i < titles.size(); ++i) {
        const auto& main = library.GetArrayItem(storage::EntryItemIndex(i));
        const auto& note = library.GetArrayItem(storage::EntryNoteIndex(i));
        EXPECT_EQ(main.Description, titles[i]) << "entry " << i;
        // Both items of an entry must be marked compressed, including pasted and appended ones.
        EXPECT_TRUE(main.Compressed && note.Compressed) << "entry " << i;
        entries.push_back({storage::Gb18030ToUtf8(titles[i]), Utf8Lines(main.GetList()),
                           Utf8Lines(note.GetList())});
    }
    return entries;
}

std::vector<std::string> Titles(const storage::Container& library) {
    std::vector<std::string> titles;
    for (const Seen& entry : Entries(library)) {
        titles.push_back(entry.title);
    }
    return titles;
}

// Declaration order matters: `root` is built first, because `collection` and `model` take its
// path.
class EntryEditing : public ::testing::Test {
protected:
    testsupport::TempDir root;
    // Writes the categories and library files on disk under root.
    collectionbuilder::Collection collection{root.path()};
    // The model reads the collection from the same root.
    WorkbenchModel model{root.path()};

    /// Category 1 with library 甲 holding the entries `titles` (text "正文" +
    /// title, note "注" + title) and library 乙 with two entries.
    void open(const std::vector<std::string>& titles) {
        std::vector<collectionbuilder::Entry> entries;
        for (const std::string& title : titles) {
            entries.push_back({title, "正文" + title, "注" + title});
        }
        collection.writeCategory(1,
                                 {{"甲", MakeLibrary(entries, "甲序", "甲注")},
                                  {"乙", MakeLibrary({{"乙一", "一", ""}, {"乙二", "二", ""}})}});
        // The category must be selected before the library file can be looked up by name.
        model.SelectCategory(1);
        model.OpenLibrary(model.LibraryFile("甲"));
    }
    std::vector<std::string> titles() const { return Titles(model.StringList()); }
};

TEST_F(EntryEditing, AppendAddsATitledEntryAtTheEnd) {
    open({"静夜思"});
    // AppendEntry returns the row of the new entry, here 1 and then 2 after the single existing
    // entry.
    EXPECT_EQ(workbench::AppendEntry(model, u"春晓", {std::string()}), 1);
    EXPECT_EQ(workbench::AppendEntry(model, u"𠀀 😀", {Utf8ToGb18030("第一行"), ""}), 2);
    const std::vector<Seen> entries = Entries(model.StringList());
    ASSERT_EQ(entries.size(), 3u);
    // An appended entry gets an empty note of one empty line.
    EXPECT_EQ(entries[1], (Seen{"春晓", {""}, {""}}));
    EXPECT_EQ(entries[2], (Seen{"𠀀 😀", {"第一行", ""}, {""}}));
    EXPECT_TRUE(model.libraryModified());
    EXPECT_TRUE(model.saveEnabled());

    // Characters outside GBK come back from the file unchanged.
    model.setMode(workbench::Mode::ReadWrite);
    ASSERT_EQ(model.WriteLibrary(), workbench::WriteResult::Written);
    model.OpenLibrary(model.LibraryFile("甲"));
    EXPECT_EQ(Entries(model.StringList())[2].title, "𠀀 😀");
    // A freshly opened library is not modified.
    EXPECT_FALSE(model.libraryModified());
}

TEST_F(EntryEditing, TitlesAreComparedWithoutLetterCase) {
    const storage::Lines titles = {Utf8ToGb18030("静夜思"), Utf8ToGb18030("Li Bai"),
                                   Utf8ToGb18030("ＡＢＣ"), Utf8ToGb18030("Straße")};
    struct Case {
        std::u16string title;
        int row;
    };
    // FindTitle returns the row of the first title matching ignoring letter case, or -1:
    // full-width letters fold (ａｂｃ finds ＡＢＣ), and "STRASSE" finds "Straße".
    for (const Case& c :
         {Case{u"静夜思", 0}, Case{u"LI BAI", 1}, Case{u"li bai", 1}, Case{u"ａｂｃ", 2},
          Case{u"STRASSE", 3}, Case{u"Li  Bai", -1}, Case{u"静夜", -1}, Case{u"", -1}}) {
        EXPECT_EQ(workbench::FindTitle(titles, c.title), c.row)
            << storage::Gb18030ToUtf8(storage::EncodeGb18030(c.title));
    }
}

TEST_F(EntryEditing, RenameChangesTitleAndDescriptionOnly) {
    open({"Spring", "Autumn"});
    struct Case {
        int row;
        std::u16string title;
        bool renamed;
        std::vector<std::string> titles;
    };
    // The cases run in order on the same library, so each expected list includes the renames
    // before it.
    const std::vector<Case> cases = {
        {0, u"", false, {"Spring", "Autumn"}},
        {0, u"SPRING", false, {"Spring", "Autumn"}}, // letter case alone
        {2, u"冬", false, {"Spring", "Autumn"}},     // no such entry
        {-1, u"冬", false, {"Spring", "Autumn"}},
        {0, u"Autumn", true, {"Autumn", "Autumn"}}, // another entry's title is fine
        {1, u"秋思 🍂", true, {"Autumn", "秋思 🍂"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(workbench::RenameEntry(model, c.row, c.title), c.renamed);
        EXPECT_EQ(titles(), c.titles);
    }
    // Row 1's title changed twice, yet its main text is still the one written for Autumn at setup,
    // so renames touch only the title and description.
    EXPECT_EQ(Entries(model.StringList())[1].text, (std::vector<std::string>{"正文Autumn"}));
}

TEST_F(EntryEditing, DeleteNeverRemovesTheLastEntry) {
    open({"一", "二", "三"});
    // Rows are 0 to 2, so row 3 does not exist: refused and the library is not marked modified.
    EXPECT_FALSE(workbench::DeleteEntry(model, 3));
    EXPECT_FALSE(model.libraryModified());
    EXPECT_TRUE(workbench::DeleteEntry(model, 1));
    EXPECT_EQ(Entries(model.StringList()),
              (std::vector<Seen>{{"一", {"正文一"}, {"注一"}}, {"三", {"正文三"}, {"注三"}}}));
    EXPECT_TRUE(workbench::DeleteEntry(model, 0));
    // Only 三 is left, and the last entry is never deleted.
    EXPECT_FALSE(workbench::DeleteEntry(model, 0));
    EXPECT_EQ(titles(), (std::vector<std::string>{"三"}));
}

TEST_F(EntryEditing, MovesKeepEachPairTogether) {
    struct Case {
        int from;
        int to;
        std::vector<std::string> order;
    };
    const std::vector<Case> cases = {
        {2, 0, {"C", "A", "B", "D"}}, // up: items 8, 9 to 4, 5
        {0, 3, {"B", "C", "D", "A"}}, // down to the last row
        {1, 2, {"A", "C", "B", "D"}}, {3, 2, {"A", "B", "D", "C"}},
        {1, 1, {"A", "B", "C", "D"}}, // onto itself: nothing
        {1, 4, {"A", "B", "C", "D"}}, // no such row: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        // Each case starts from a fresh library of A, B, C, D written to disk again.
        open({"A", "B", "C", "D"});
        // A move succeeds exactly when it changes something: from != to and `to` is an existing
        // row.
        EXPECT_EQ(workbench::MoveEntry(model, c.from, c.to), c.from != c.to && c.to < 4);
        std::vector<Seen> expected;
        for (const std::string& title : c.order) {
            expected.push_back({title, {"正文" + title}, {"注" + title}});
        }
        EXPECT_EQ(Entries(model.StringList()), expected);
    }
}

TEST_F(EntryEditing, CutCopyAndPasteThroughTheClipboard) {
    open({"一", "二", "三"});
    // Row 2 given twice and out of order; the clipboard holds each entry once, in row order: 4
    // items for 一 and 三.
    workbench::CopyEntries(model, {2, 0, 2});
    EXPECT_EQ(model.StringListCopy1().GetCount(), 4u);
    EXPECT_FALSE(model.libraryModified()); // copying changes nothing

    // Pasting twice appends two copies; the clipboard keeps its content.
    EXPECT_EQ(workbench::PasteEntries(model).size(), 2u);
    EXPECT_EQ(workbench::PasteEntries(model).size(), 2u);
    EXPECT_EQ(titles(), (std::vector<std::string>{"一", "二", "三", "一", "三", "一", "三"}));
    // Row 4 is the second pasted entry, 三, with its text and note.
    EXPECT_EQ(Entries(model.StringList())[4], (Seen{"三", {"正文三"}, {"注三"}}));
    EXPECT_TRUE(model.saveEnabled());

    // Cutting every entry leaves the four items before the entries.
    std::vector<int> all(7);
    std::iota(all.begin(), all.end(), 0);
    // CutEntries returns the rows it removed; seven cut entries leave 14 items on the clipboard.
    EXPECT_EQ(workbench::CutEntries(model, all), all);
    EXPECT_EQ(model.StringList().GetCount(), 4u);
    EXPECT_EQ(model.StringListCopy1().GetCount(), 14u);

    // The clipboard survives loading another library and pastes there.
    model.OpenLibrary(model.LibraryFile("乙"));
    // A library just opened has nothing to save, even with a full clipboard.
    EXPECT_FALSE(model.saveEnabled());
    EXPECT_EQ(workbench::PasteEntries(model).size(), 7u);
    EXPECT_EQ(titles().size(), 9u);
    // 乙 had two entries, so the pasted ones start at row 2.
    EXPECT_EQ(titles()[2], "一");

    // No rows: the clipboard is emptied and nothing is removed.
    EXPECT_TRUE(workbench::CutEntries(model, {}).empty());
    EXPECT_EQ(model.StringListCopy1().GetCount(), 0u);
    EXPECT_TRUE(workbench::PasteEntries(model).empty());
    EXPECT_EQ(titles().size(), 9u);
}

TEST_F(EntryEditing, SearchResultsAreCopiedAsPairs) {
    // Two items placed straight into the model's list, with no library open: one with a
    // description and text, one note.
    storage::Container& results = model.StringList();
    results.Add(storage::ContainerItem(Utf8ToGb18030("甲库：静夜思"), false,
                                       {Utf8ToGb18030("来源"), "", Utf8ToGb18030("正文")}));
    results.Add(storage::ContainerItem("", false, {Utf8ToGb18030("注")}));
    // With the third argument true, row 0 copies items 0 and 1 as one entry, and the copy is
    // marked compressed though the source items were not.
    workbench::CopyEntries(model, {0}, true);
    ASSERT_EQ(model.StringListCopy1().GetCount(), 2u);
    EXPECT_EQ(model.StringListCopy1().GetArrayItem(0).GetList()[0], Utf8ToGb18030("来源"));
    EXPECT_TRUE(model.StringListCopy1().GetArrayItem(0).Compressed);
    // Row 1 would need items 2 and 3, which do not exist.
    EXPECT_THROW(workbench::CopyEntries(model, {1}, true), std::out_of_range);

    open({"一"});
    EXPECT_EQ(workbench::PasteEntries(model).size(), 1u);
    // The pasted entry takes the first item's description as its title and the second item's lines
    // as its note.
    EXPECT_EQ(Entries(model.StringList())[1], (Seen{"甲库：静夜思", {"来源", "", "正文"}, {"注"}}));
}

TEST_F(EntryEditing, AnEntryWithoutDescriptionIsPastedWithATitle) {
    open({"一"});
    storage::Container& clipboard = model.StringListCopy1();
    // Three items: a pair whose main item has no description, then a single item left over.
    clipboard.Add(storage::ContainerItem("", true, {Utf8ToGb18030("无名之诗")}));
    clipboard.Add(storage::ContainerItem(Utf8ToGb18030("注有描述"), true, {""}));
    clipboard.Add(storage::ContainerItem(Utf8ToGb18030("孤项"), true, {"x"}));
    // The untitled pair gets the title 无题; the leftover item becomes an entry of its own, titled
    // by its description.
    EXPECT_EQ(workbench::PasteEntries(model),
              (storage::Lines{Utf8ToGb18030("无题"), Utf8ToGb18030("孤项")}));
    const std::vector<Seen> entries = Entries(model.StringList());
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].title, "无题");
    EXPECT_EQ(entries[1].text, (std::vector<std::string>{"无名之诗"}));
    // The leftover item's entry gets an empty note, and the description of the first pair's note
    // item is not used.
    EXPECT_EQ(entries[2], (Seen{"孤项", {"x"}, {""}}));
}

TEST_F(EntryEditing, ALibraryOutOfStepIsRefusedUnchanged) {
    open({"一", "二"});
    storage::Container& library = model.StringList();
    // Dropping the last title puts the title list out of step with the entry items.
    library.GetArrayItem(storage::kTitleListItem).GetList().pop_back();
    // A copy to show that every refused command below leaves the library exactly as it was.
    const storage::Container before = library;
    // Something on the clipboard, so the paste has work to refuse.
    model.StringListCopy1().Add(storage::ContainerItem("x", true, {""}));
    EXPECT_THROW(workbench::AppendEntry(model, u"三", {""}), storage::FormatError);
    EXPECT_THROW(workbench::MoveEntry(model, 0, 1), storage::FormatError);
    EXPECT_THROW(workbench::CutEntries(model, {0}), storage::FormatError);
    EXPECT_THROW(workbench::PasteEntries(model), storage::FormatError);
    EXPECT_EQ(library, before);
    EXPECT_FALSE(model.libraryModified());

    // A layout this program does not write, or no library at all.
    model.SelectCategory(2);
    EXPECT_THROW(workbench::AppendEntry(model, u"三", {""}), storage::FormatError);
}

TEST_F(EntryEditing, ATextFileBecomesAnEntry) {
    // The title is the file name without extension; the lines are the file's
    // in stored form, whatever its encoding (tests/storage/textfile_test.cpp).
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"静夜思.txt", Utf8ToGb18030("床前明月光\r\n"), {"床前明月光"}},
        {"Li Bai.TXT", "举头望明月，\n低头思故乡。", {"举头望明月，", "低头思故乡。"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path path = root / c.name;
        storage::WriteFileAtomically(path, testsupport::spanOf(c.bytes));
        const workbench::TextFileEntry entry = workbench::ReadTextFileEntry(path);
        // The title is the file name without its extension.
        EXPECT_EQ(entry.title, path.stem().u16string());
        EXPECT_EQ(Utf8Lines(entry.lines), c.lines);
    }
    // A missing file throws instead of giving an empty entry.
    EXPECT_THROW(workbench::ReadTextFileEntry(root / "缺.txt"), storage::IoError);
}

/// Random commands against a plain list of entries: after every command the
/// library holds exactly the entries the list says, in step.
TEST_F(EntryEditing, RandomCommandsKeepTheLibraryInStep) {
    testsupport::ReplayableRandom random;
    open({"一", "二", "三"});
    // `expected` mirrors the library and `clipboard` mirrors the model's clipboard, both as plain
    // lists.
    std::vector<Seen> expected = Entries(model.StringList());
    std::vector<Seen> clipboard;
    int made = 0;
    // Each row is taken with chance 1/3, so the list is ascending and may be empty.
    auto randomRows = [&] {
        std::vector<int> rows;
        for (int i = 0; i < int(expected.size()); ++i) {
            if (random.below(3) == 0) {
                rows.push_back(i);
            }
        }
        return rows;
    };
    for (int step = 0; step < 400; ++step) {
        const int n = int(expected.size());
        // Seven commands: append, rename, delete, copy, cut and paste, with case 6 falling to the
        // move.
        switch (random.below(7)) {
        case 0: {
            const std::string title = "新" + std::to_string(++made);
            workbench::AppendEntry(model, storage::DecodeGb18030(Utf8ToGb18030(title)), {""});
            expected.push_back({title, {""}, {""}});
            break;
        }
        case 1: {
            // Ranges over -1 to n - 1, so -1 covers the refused rename.
            const int row = int(random.below(std::uint64_t(n) + 1)) - 1;
            // The title carries the step number, so it always differs from the row's current title
            // and a rename of an existing row always succeeds.
            const std::string title = "改" + std::to_string(step);
            const bool renamed =
                workbench::RenameEntry(model, row, storage::DecodeGb18030(Utf8ToGb18030(title)));
            EXPECT_EQ(renamed, row >= 0);
            if (renamed) {
                expected[std::size_t(row)].title = title;
            }
            break;
        }
        case 2: {
            if (n == 0) {
                break;
            }
            const int row = int(random.below(std::uint64_t(n)));
            // Deletion is refused only when one entry is left.
            EXPECT_EQ(workbench::DeleteEntry(model, row), n > 1);
            if (n > 1) {
                expected.erase(expected.begin() + row);
            }
            break;
        }
        case 3: {
            const std::vector<int> rows = randomRows();
            workbench::CopyEntries(model, rows);
            // Replaced even when `rows` is empty, matching a copy of nothing, which empties the
            // clipboard.
            clipboard.clear();
            for (const int row : rows) {
                clipboard.push_back(expected[std::size_t(row)]);
            }
            break;
        }
        case 4: {
            const std::vector<int> rows = randomRows();
            workbench::CutEntries(model, rows);
            clipboard.clear();
            for (const int row : rows) {
                clipboard.push_back(expected[std::size_t(row)]);
            }
            // Erased from the highest row down, so the rows still to erase keep their positions.
            for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
                expected.erase(expected.begin() + *row);
            }
            break;
        }
        case 5:
            workbench::PasteEntries(model);
            // Pasting appends the clipboard and leaves it as it was, so the mirror is appended
            // without being cleared.
            expected.insert(expected.end(), clipboard.begin(), clipboard.end());
            break;
        default: {
            if (n == 0) {
                break;
            }
            const int from = int(random.below(std::uint64_t(n)));
            const int to = int(random.below(std::uint64_t(n)));
            // The entry lands at `to` after being taken out, which is what the erase and insert
            // below do.
            EXPECT_EQ(workbench::MoveEntry(model, from, to), from != to);
            Seen moved = expected[std::size_t(from)];
            expected.erase(expected.begin() + from);
            expected.insert(expected.begin() + to, moved);
            break;
        }
        }
        // Stops the test at the first step where the library and the mirror differ, naming that
        // step.
        ASSERT_EQ(Entries(model.StringList()), expected) << "after step " << step;
    }
}

} // namespace
