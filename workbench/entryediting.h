// The entry commands on the library in memory, without widgets: create,
// rename, delete, move, and copy, cut and paste through the entry clipboard.
//
// Every routine keeps the library in step with itself: the container holds
// 2 × entries + 4 items, entry i is items 2i + 4 (main text, described by its
// title) and 2i + 5 (note), and line i of the title list (item 1) is entry i's
// title. A routine checks everything it needs before it changes anything, so
// one that throws leaves the library as it was. The window mirrors each change
// in the rows of its entry list.
//
// Every routine that changes the library records one step in the model's
// undo history (entryhistory.h); UndoEntryStep and RedoEntryStep walk it.
#pragma once

#include "storage/container.h"
#include "workbench/entryhistory.h"
#include "workbench/workbenchmodel.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace workbench {

/// The title given to a pasted entry whose main-text item has no description
/// (only libraries made by other programs have such entries).
inline constexpr std::u16string_view kUntitled = u"无题";

/// The names of the steps the entry commands record, as 撤销 and 重做 name
/// them in the 编辑 menu.
inline constexpr std::u16string_view kNewEntryStep = u"新建项目";
inline constexpr std::u16string_view kImportTextStep = u"导入文本文件";
inline constexpr std::u16string_view kRenameStep = u"项目重命名";
inline constexpr std::u16string_view kDeleteStep = u"删除项目";
inline constexpr std::u16string_view kCutStep = u"剪切项目";
inline constexpr std::u16string_view kPasteStep = u"粘贴项目";
inline constexpr std::u16string_view kMoveStep = u"移动项目";
inline constexpr std::u16string_view kReplaceAllStep = u"替换全部";

/// Whether the library is in step: at least the four items before the
/// entries, an even number of entry items, and as many title lines as entries.
bool EntriesInStep(const storage::Container& library);

/// Number of entries of the library in memory.
int EntryRows(const WorkbenchModel& model);

/// Title of entry `row` (line `row` of the title list) as text.
std::u16string EntryTitle(const WorkbenchModel& model, int row);

/// Whether two titles are the same when letter case is ignored (full Unicode
/// case folding: "Li Bai" and "LI BAI", "Ａ" and "ａ" are the same).
bool SameTitle(std::u16string_view a, std::u16string_view b);

/// Row of the first title of `titles` (stored bytes) that is the same as
/// `title` when letter case is ignored; -1 when there is none.
int FindTitle(const storage::Lines& titles, std::u16string_view title);

/// A new entry read from a text file.
struct TextFileEntry {
    /// The file name without folder and extension.
    std::u16string title;
    /// The file's lines in stored form (GB18030).
    storage::Lines lines;
};

/// Reads a plain-text file as a new entry. A file in GB18030 (or GBK or
/// GB2312) is taken byte for byte; a file in UTF-8 or with a UTF-8 or UTF-16
/// byte-order mark is converted, so that its text reads the same in the
/// workbench. Lines end at CR LF, CR or LF. Throws storage::IoError, naming
/// the file and the reason, when it cannot be read.
TextFileEntry ReadTextFileEntry(const std::filesystem::path& path);

/// Appends entry `title` with the lines `mainText` (stored form) and a note of
/// one empty line; sets the library-modified flag and enables Save. Returns
/// the new entry's row. The step is recorded under `stepName`.
int AppendEntry(WorkbenchModel& model, std::u16string_view title, storage::Lines mainText,
                std::u16string_view stepName = kNewEntryStep);

/// Gives entry `row` the title `title` (title list line and description).
/// Nothing changes, and false is returned, when `row` is no entry, `title` is
/// empty, or it equals the old title when letter case is ignored. Another
/// entry may have the same title.
bool RenameEntry(WorkbenchModel& model, int row, std::u16string_view title);

/// Removes entry `row`; false (nothing removed) when `row` is no entry or the
/// library has only this one entry.
bool DeleteEntry(WorkbenchModel& model, int row);

/// Replaces the entry clipboard by copies of the entries of `rows` (any order,
/// repeats counted once), in ascending row order: main-text item, then note
/// item, each marked compressed. In a category the entries are items 2i + 4
/// and 2i + 5; with `searchResults` they are the result pairs 2i and 2i + 1.
/// No rows leave the clipboard empty.
void CopyEntries(WorkbenchModel& model, std::vector<int> rows, bool searchResults = false);

/// Copies the entries of `rows` as CopyEntries does, then removes them from
/// the library. Returns the rows removed, in ascending order.
std::vector<int> CutEntries(WorkbenchModel& model, std::vector<int> rows);

/// Appends a copy of every entry in the clipboard at the end of the library,
/// in clipboard order; the clipboard keeps its content. An entry whose
/// main-text item has no description is titled kUntitled. Returns the titles
/// appended (stored form), one per new row.
storage::Lines PasteEntries(WorkbenchModel& model);

/// Moves entry `from` to row `to` (the entries between shift by one): its
/// title line and its two items, which stay adjacent with the main text
/// first. False when the rows are equal or either is no entry.
bool MoveEntry(WorkbenchModel& model, int from, int to);

/// Which text of an entry.
enum class EntryText { MainText, Note };

/// Gives text `which` of entry `entry` (-1: the preface) the lines `lines`
/// (stored form), marked compressed, as one step named `stepName` (a
/// replace-all). False, recording nothing, when the lines are the same as
/// before. Throws storage::FormatError when the entry's texts cannot be
/// stored (WorkbenchModel::CanStore) or entries cannot be edited.
bool ReplaceEntryText(WorkbenchModel& model, int entry, EntryText which, storage::Lines lines,
                      std::u16string_view stepName = kReplaceAllStep);

/// Takes back the last step of the undo history and sets the
/// library-modified flag; nothing (and no change) when there is none.
/// Throws storage::FormatError when entries cannot be edited or the step
/// does not fit the library (the history is then cleared).
std::optional<EntryChange> UndoEntryStep(WorkbenchModel& model);
/// Does the last step undone again; as UndoEntryStep otherwise.
std::optional<EntryChange> RedoEntryStep(WorkbenchModel& model);

} // namespace workbench
