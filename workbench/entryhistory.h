// The undo history of the entry commands, without widgets.
//
// Every entry command (new, rename, delete, cut, paste, move, replace-all)
// leaves one step here. A step keeps exactly what it needs to turn the
// library back and forth: the entries it removed or added with their items as
// they were, a title, a move's two rows, or the item a replace-all changed.
// Undo and redo are the same operation on a step: it exchanges what it keeps
// with what the library holds at its place. So typing stored into an entry
// after a step is not lost when the step is undone: it is kept by the step
// and comes back with redo.
//
// The history is linear: at the time a step is undone, the library is as the
// step left it, except for typing stored into entries. It stays so only while
// the same library is in memory; the workbench model clears the history
// whenever another library (or the search results) takes the container.
#pragma once

#include "storage/container.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace workbench {

/// One entry of a library as a step keeps it: its title line and its two
/// items (description, flags, lines) exactly as they were.
struct EntryRecord {
    std::string title;
    storage::ContainerItem mainText;
    storage::ContainerItem note;
};

/// What undoing or redoing a step changed, for the window to mirror in the
/// entry list.
struct EntryChange {
    enum class Kind {
        Inserted,     ///< entries put at `rows` (ascending, their new numbers)
        Removed,      ///< entries taken from `rows` (ascending, their old numbers)
        Moved,        ///< the entry at rows[0] went to rows[1]
        Renamed,      ///< entry rows[0] has the title titles[0]
        TextReplaced, ///< the main text or note of entry rows[0] (-1: the preface) changed
    };
    Kind kind = Kind::TextReplaced;
    std::vector<int> rows;
    /// Inserted: the titles of the new rows; Renamed: the new title (stored form).
    storage::Lines titles;
};

/// Takes entries `rows` (ascending, no repeats, each an entry of `library`)
/// out of the in-step library `library` in one pass over it, and returns them
/// in row order. Throws storage::FormatError, changing nothing, when the
/// library is out of step or a row is no entry.
std::vector<EntryRecord> TakeEntries(storage::Container& library, const std::vector<int>& rows);

/// Puts `entries` into the in-step library `library` so that entries[k] is
/// entry rows[k] afterwards (`rows` ascending, no repeats, as many as
/// entries), in one pass. Throws storage::FormatError, changing nothing, when
/// the library is out of step or the rows do not fit.
void PutEntries(storage::Container& library, const std::vector<int>& rows,
                std::vector<EntryRecord>&& entries);

/// Moves entry `from` of the in-step library `library` to row `to` (the
/// entries between shift by one): its title line and its two items, which
/// stay adjacent with the main text first. Throws storage::FormatError,
/// changing nothing, when the library is out of step or a row is no entry.
void MoveEntryTo(storage::Container& library, int from, int to);

/// One undoable step.
class EntryStep {
public:
    explicit EntryStep(std::u16string name) : m_name(std::move(name)) {}
    virtual ~EntryStep() = default;
    EntryStep(const EntryStep&) = delete;
    EntryStep& operator=(const EntryStep&) = delete;

    /// The command, as the 编辑 menu names it after 撤销 or 重做 ("删除项目").
    const std::u16string& name() const { return m_name; }

    /// Exchanges what the step keeps with what `library` holds at its place:
    /// undoes the step when it was done, redoes it when it was undone.
    /// Throws storage::FormatError, changing nothing, when the library does
    /// not fit the step.
    virtual EntryChange Exchange(storage::Container& library) = 0;

private:
    std::u16string m_name;
};

/// Entries added (new, paste) or removed (delete, cut): the step holds them
/// while they are out of the library.
std::unique_ptr<EntryStep> EntriesAdded(std::u16string name, std::vector<int> rows);
std::unique_ptr<EntryStep> EntriesRemoved(std::u16string name, std::vector<int> rows,
                                          std::vector<EntryRecord> removed);
/// Entry `from` moved to row `to`.
std::unique_ptr<EntryStep> EntryMoved(std::u16string name, int from, int to);
/// Entry `row` had the title `oldTitle` (stored form).
std::unique_ptr<EntryStep> EntryRenamed(std::u16string name, int row, std::string oldTitle);
/// Item `item` (a main text or note of entry or preface) was `oldItem`.
std::unique_ptr<EntryStep> ItemReplaced(std::u16string name, std::size_t item,
                                        storage::ContainerItem oldItem);

/// The steps of one library, oldest first, with the point between the steps
/// done and those undone.
class EntryHistory {
public:
    /// At most this many steps are kept; recording one more forgets the oldest.
    static constexpr std::size_t kMaxSteps = 100;

    /// Adds a step just done; the steps undone before it are forgotten.
    void Record(std::unique_ptr<EntryStep> step);
    bool CanUndo() const { return m_done > 0; }
    bool CanRedo() const { return m_done < m_steps.size(); }
    /// Name of the step Undo would take back; empty when none.
    std::u16string UndoName() const;
    /// Name of the step Redo would do again; empty when none.
    std::u16string RedoName() const;
    /// Takes back the last step done. Throws std::logic_error when there is
    /// none; a step that does not fit the library (storage::FormatError)
    /// clears the history, leaving the library as it was.
    EntryChange Undo(storage::Container& library);
    /// Does the last step undone again; as Undo otherwise.
    EntryChange Redo(storage::Container& library);
    void Clear();
    std::size_t size() const { return m_steps.size(); }

private:
    EntryChange exchange(storage::Container& library, std::size_t step);

    std::deque<std::unique_ptr<EntryStep>> m_steps;
    std::size_t m_done = 0; ///< steps [0, m_done) are done, the rest undone
};

} // namespace workbench
