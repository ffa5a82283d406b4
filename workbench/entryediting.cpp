/*
 * Edits the entries of the library held by WorkbenchModel. Each routine that changes the library
 * first runs RequireEditable, then changes the title list (item kTitleListItem) and the paired
 * entry items together, sets the modified flag and records one step in the model's history. A row
 * indexes the title list, and EntryItemIndex maps it to the row's main-text item, whose next item
 * is the note. Copy and cut fill the model's StringListCopy1 container, which PasteEntries reads
 * back in pairs. Undo and redo hand the library to the history and then mark it modified.
 */
#include "workbench/entryediting.h"

#include "storage/errors.h"
#include "storage/fileio.h"
#include "storage/librarylayout.h"
#include "storage/textcodec.h"
#include "storage/textfile.h"

#include <algorithm>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

namespace workbench {
namespace {

using storage::Container;
using storage::ContainerItem;

/// One empty line: the text of a new main text or note.
storage::Lines OneEmptyLine() {
    return {std::string()};
}

// Gives a reference so that callers change the title lines in place; each caller changes the entry
// items to match.
storage::Lines& TitleLines(Container& library) {
    return library.GetArrayItem(storage::kTitleListItem).GetList();
}

/// Throws when the entry commands cannot work on the library in memory: none
/// of the category shown is loaded, it has a layout this program does not
/// write, or its title list and its items are out of step (a library damaged
/// by another program); adding or moving entries would only make that worse.
void RequireEditable(const WorkbenchModel& model) {
    // Both checks run before any routine changes the library, so a throw here leaves it untouched.
    if (!model.EntriesEditable()) {
        throw storage::FormatError("没有可以编辑项目的诗词库");
    }
    const Container& library = model.StringList();
    if (!EntriesInStep(library)) {
        // The message names the library file and both counts, for example 3 titles against 9
        // items.
        const std::size_t titles = library.GetArrayItem(storage::kTitleListItem).GetList().size();
        throw storage::FormatError(
            "诗词库“" + storage::DisplayPath(model.libraryPath().filename()) + "”的标题列表（" +
            std::to_string(titles) + " 个标题）与它的项目（" + std::to_string(library.GetCount()) +
            " 项）不一致，不能增删或移动项目");
    }
}

// The bound is the title list's length, which EntryRows gives as 0 when the library has no
// title-list item.
bool IsEntry(const WorkbenchModel& model, int row) {
    return row >= 0 && row < EntryRows(model);
}

/// A copy for the clipboard or the library: description and lines, marked
/// compressed.
ContainerItem CopyOf(const ContainerItem& item) {
    // The copy is always marked compressed, whatever the source item's flag; only the description
    // and the lines are carried over.
    return ContainerItem(item.Description, true, item.GetList());
}

// Sorts and drops repeats: {5, 2, 5, 0} becomes {0, 2, 5}, so later loops visit each row once and
// in ascending order.
std::vector<int> SortedRows(std::vector<int> rows) {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

} // namespace

bool EntriesInStep(const Container& library) {
    const std::size_t count = library.GetCount();
    // The count is checked first because with fewer items than kFirstEntryItem the unsigned
    // subtraction would wrap around. With 4 leading items as the header describes, 10 items give 3
    // entries and need 3 title lines; 9 items fail the even test.
    if (count < storage::kFirstEntryItem || (count - storage::kFirstEntryItem) % 2 != 0) {
        return false;
    }
    return library.GetArrayItem(storage::kTitleListItem).GetList().size() ==
           (count - storage::kFirstEntryItem) / 2;
}

int EntryRows(const WorkbenchModel& model) {
    const Container& library = model.StringList();
    // A library too short to hold a title list counts as having no entries, rather than looking up
    // an item that is not there.
    if (library.GetCount() <= storage::kTitleListItem) {
        return 0;
    }
    return int(library.GetArrayItem(storage::kTitleListItem).GetList().size());
}

std::u16string EntryTitle(const WorkbenchModel& model, int row) {
    if (!IsEntry(model, row)) {
        return {};
    }
    // Titles are stored as GB18030 bytes and are decoded here for display and comparison.
    return storage::DecodeGb18030(
        model.StringList().GetArrayItem(storage::kTitleListItem).GetList()[std::size_t(row)]);
}

bool SameTitle(std::u16string_view a, std::u16string_view b) {
    UErrorCode error = U_ZERO_ERROR;
    const int32_t order = u_strCaseCompare(a.data(), int32_t(a.size()), b.data(), int32_t(b.size()),
                                           U_FOLD_CASE_DEFAULT, &error);
    // If ICU reports an error for the case-insensitive compare, the titles are compared exactly,
    // code unit by code unit.
    return U_SUCCESS(error) ? order == 0 : a == b;
}

int FindTitle(const storage::Lines& titles, std::u16string_view title) {
    for (std::size_t row = 0; row < titles.size(); ++row) {
        // Each stored title is decoded in turn, so the search is linear in the number of entries
        // and the first match wins.
        if (SameTitle(storage::DecodeGb18030(titles[row]), title)) {
            return int(row);
        }
    }
    return -1;
}

TextFileEntry ReadTextFileEntry(const std::filesystem::path& path) {
    TextFileEntry entry;
    entry.lines = storage::ReadTextFile(path);
    // The stem is taken as UTF-8 so that non-ASCII file names reach Utf8ToUtf16; its char8_t bytes
    // are reinterpreted as char for that call.
    const std::u8string stem = path.stem().u8string();
    entry.title = storage::Utf8ToUtf16(
        std::string_view(reinterpret_cast<const char*>(stem.data()), stem.size()));
    return entry;
}

int AppendEntry(WorkbenchModel& model, std::u16string_view title, storage::Lines mainText,
                std::u16string_view stepName) {
    RequireEditable(model);
    Container& library = model.StringList();
    const std::string stored = storage::EncodeGb18030(title);
    // The title line is pushed before the items, so the new row is the last title line: a library
    // of 3 entries gives row 3.
    TitleLines(library).push_back(stored);
    library.Add(ContainerItem(stored, true, std::move(mainText)));
    // The new entry's note of one empty line keeps the items in pairs after the main text.
    library.Add(ContainerItem(std::string(), true, OneEmptyLine()));
    model.MarkLibraryModified();
    const int row = EntryRows(model) - 1;
    model.History().Record(EntriesAdded(std::u16string(stepName), {row}));
    return row;
}

bool RenameEntry(WorkbenchModel& model, int row, std::u16string_view title) {
    RequireEditable(model);
    // A change of letter case only, such as "li bai" to "Li Bai", counts as the same title and
    // returns false.
    if (!IsEntry(model, row) || title.empty() || SameTitle(EntryTitle(model, row), title)) {
        return false;
    }
    Container& library = model.StringList();
    std::string stored = storage::EncodeGb18030(title);
    library.GetArrayItem(storage::EntryItemIndex(std::size_t(row))).Description = stored;
    // After the swap, `stored` holds the old title bytes, which the recorded step receives.
    std::swap(TitleLines(library)[std::size_t(row)], stored);
    model.MarkLibraryModified();
    model.History().Record(EntryRenamed(std::u16string(kRenameStep), row, std::move(stored)));
    return true;
}

bool DeleteEntry(WorkbenchModel& model, int row) {
    RequireEditable(model);
    // Refusing when only one entry is left means this routine never empties the library.
    if (!IsEntry(model, row) || EntryRows(model) < 2) {
        return false;
    }
    // TakeEntries removes the rows from the title list and the items, and returns what it removed
    // for the undo step.
    std::vector<EntryRecord> removed = TakeEntries(model.StringList(), {row});
    model.MarkLibraryModified();
    model.History().Record(EntriesRemoved(std::u16string(kDeleteStep), {row}, std::move(removed)));
    return true;
}

void CopyEntries(WorkbenchModel& model, std::vector<int> rows, bool searchResults) {
    rows = SortedRows(std::move(rows));
    const Container& source = model.StringList();
    Container copies;
    if (!rows.empty()) {
        if (!searchResults) {
            RequireEditable(model);
        }
        // Search results are bare pairs, so they have half as many rows as items (7 items give 3
        // rows and the odd item is never read). Category rows are bounded by the title list, and
        // only category copies require an editable library.
        const int limit = searchResults ? int(source.GetCount() / 2) : EntryRows(model);
        for (const int row : rows) {
            if (row < 0 || row >= limit) {
                // The clipboard is assigned only after the loop, so an out-of-range row throws and
                // leaves the old clipboard as it was.
                throw std::out_of_range("没有第 " + std::to_string(row + 1) + " 个项目");
            }
            const std::size_t main =
                searchResults ? 2 * std::size_t(row) : storage::EntryItemIndex(std::size_t(row));
            copies.Add(CopyOf(source.GetArrayItem(main)));
            copies.Add(CopyOf(source.GetArrayItem(main + 1)));
        }
    }
    // An empty `rows` also reaches here and leaves the clipboard empty.
    model.StringListCopy1() = std::move(copies);
}

std::vector<int> CutEntries(WorkbenchModel& model, std::vector<int> rows) {
    rows = SortedRows(std::move(rows));
    // CopyEntries checks editability and ranges; if it throws, nothing has been removed yet.
    CopyEntries(model, rows);
    if (rows.empty()) {
        return rows;
    }
    // One pass over the library, not one removal per entry: cutting every
    // entry of a library of 21,000 stays quick. The entries go to the undo
    // history as they were; the clipboard has its own copies.
    std::vector<EntryRecord> removed = TakeEntries(model.StringList(), rows);
    model.MarkLibraryModified();
    model.History().Record(EntriesRemoved(std::u16string(kCutStep), rows, std::move(removed)));
    return rows;
}

storage::Lines PasteEntries(WorkbenchModel& model) {
    const Container& clipboard = model.StringListCopy1();
    if (clipboard.GetCount() == 0) {
        // An empty clipboard records no step and does not throw, even when the library is not
        // editable.
        return {};
    }
    RequireEditable(model);
    // The clipboard holds entries as pairs (main text, note); each pair
    // becomes one entry with one title line, whatever the descriptions say,
    // so that the title list and the items stay in step.
    std::vector<ContainerItem> items;
    storage::Lines titles;
    for (std::size_t i = 0; i < clipboard.GetCount(); i += 2) {
        ContainerItem main = CopyOf(clipboard.GetArrayItem(i));
        if (main.Description.empty()) {
            main.Description = storage::EncodeGb18030(kUntitled);
        }
        titles.push_back(main.Description);
        items.push_back(std::move(main));
        // An odd last item gets an empty note as its partner.
        items.push_back(i + 1 < clipboard.GetCount()
                            ? CopyOf(clipboard.GetArrayItem(i + 1))
                            : ContainerItem(std::string(), true, OneEmptyLine()));
    }
    Container& library = model.StringList();
    storage::Lines& lines = TitleLines(library);
    std::vector<int> rows;
    for (std::size_t i = 0; i < titles.size(); ++i) {
        // New rows follow the current titles: pasting 2 entries into a library of 5 gives rows 5
        // and 6.
        rows.push_back(int(lines.size() + i));
    }
    // Every copy is made before this point, so the library changes only after the whole clipboard
    // has been read.
    lines.insert(lines.end(), titles.begin(), titles.end());
    for (ContainerItem& item : items) {
        library.Add(std::move(item));
    }
    model.MarkLibraryModified();
    model.History().Record(EntriesAdded(std::u16string(kPasteStep), std::move(rows)));
    return titles;
}

bool MoveEntry(WorkbenchModel& model, int from, int to) {
    RequireEditable(model);
    if (from == to || !IsEntry(model, from) || !IsEntry(model, to)) {
        return false;
    }
    // Entries between the two rows shift by one inside MoveEntryTo.
    MoveEntryTo(model.StringList(), from, to);
    model.MarkLibraryModified();
    model.History().Record(EntryMoved(std::u16string(kMoveStep), from, to));
    return true;
}

bool ReplaceEntryText(WorkbenchModel& model, int entry, EntryText which, storage::Lines lines,
                      std::u16string_view stepName) {
    RequireEditable(model);
    // CanStore decides which entries, including -1, have storable text; the error names the
    // library and the entry's 1-based number.
    if (!model.CanStore(entry)) {
        throw storage::FormatError("诗词库“" +
                                   storage::DisplayPath(model.libraryPath().filename()) +
                                   "”中没有第 " + std::to_string(entry + 1) + " 个项目的文本");
    }
    const std::size_t index =
        std::size_t(2 * entry + int(storage::kFirstEntryItem)) + (which == EntryText::Note ? 1 : 0);
    ContainerItem& item = model.StringList().GetArrayItem(index);
    // Equal lines return before anything is recorded, so a replace-all that changes nothing adds
    // no undo step.
    if (item.GetList() == lines) {
        return false;
    }
    // The whole item, compressed flag included, is kept for the history step.
    ContainerItem before = item;
    item.Compressed = true;
    item.SetList(std::move(lines));
    model.MarkLibraryModified();
    model.History().Record(ItemReplaced(std::u16string(stepName), index, std::move(before)));
    return true;
}

std::optional<EntryChange> UndoEntryStep(WorkbenchModel& model) {
    // With nothing to undo, this returns before the editability check and so never throws.
    if (!model.History().CanUndo()) {
        return std::nullopt;
    }
    RequireEditable(model);
    // The history applies the step to the library and returns the EntryChange that the caller
    // mirrors.
    EntryChange change = model.History().Undo(model.StringList());
    model.MarkLibraryModified();
    return change;
}

std::optional<EntryChange> RedoEntryStep(WorkbenchModel& model) {
    if (!model.History().CanRedo()) {
        return std::nullopt;
    }
    RequireEditable(model);
    EntryChange change = model.History().Redo(model.StringList());
    model.MarkLibraryModified();
    return change;
}

} // namespace workbench
