/*
 * Holds the undo steps and the history that keeps them. A step's Exchange swaps what it keeps with
 * what the library holds, then flips its own state, so the same call serves for both undo and
 * redo. TakeEntries, PutEntries and MoveEntryTo rebuild or reorder the title list and each entry's
 * pair of items. EntryHistory uses m_done to split the done steps from the undone ones: Undo
 * exchanges step m_done-1, Redo exchanges step m_done. A storage::Error from a step clears the
 * whole history and is rethrown.
 */
#include "workbench/entryhistory.h"

#include "storage/errors.h"
#include "storage/librarylayout.h"
#include "workbench/entryediting.h"

#include <stdexcept>
#include <utility>

namespace workbench {
namespace {

using storage::Container;
using storage::ContainerItem;

storage::Lines& TitleLines(Container& library) {
    return library.GetArrayItem(storage::kTitleListItem).GetList();
}

/// A step and the library do not fit: the history no longer describes the
/// library in memory.
[[noreturn]] void ThrowMismatch() {
    throw storage::FormatError("撤销记录与内存中的诗词库不一致，无法撤销或重做");
}

void RequireInStep(const Container& library) {
    if (!EntriesInStep(library)) {
        ThrowMismatch();
    }
}

/// `rows` ascending without repeats, each below `limit`.
void RequireRows(const std::vector<int>& rows, std::size_t limit) {
    // The rows must be strictly ascending and lie in [0, limit). With limit 4, {1, 3} passes; {3,
    // 1}, {2, 2} and {4} all throw. Callers run this before touching the library.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i] < 0 || std::size_t(rows[i]) >= limit || (i > 0 && rows[i] <= rows[i - 1])) {
            ThrowMismatch();
        }
    }
}

/// A library with the four items before the entries of `library` and no
/// entries yet; the title list is filled by the caller.
Container Front(Container& library) {
    // The first kFirstEntryItem items are moved out, not copied, so `library` keeps moved-from
    // items. Each caller then replaces `library` wholesale with the rebuilt container.
    Container front;
    front.DefaultCompressed = library.DefaultCompressed;
    for (std::size_t i = 0; i < storage::kFirstEntryItem; ++i) {
        front.Add(std::move(library.GetArrayItem(i)));
    }
    return front;
}

/// Entries added or removed; holds them while they are out of the library.
class EntriesStep final : public EntryStep {
public:
    EntriesStep(std::u16string name, std::vector<int> rows, std::vector<EntryRecord> held,
                bool inLibrary)
        : EntryStep(std::move(name)), m_rows(std::move(rows)), m_held(std::move(held)),
          m_inLibrary(inLibrary) {}

    // m_inLibrary says whether the entries are in the library now. If so, they are taken out at
    // m_rows and the change is Removed. Otherwise m_held goes back at the same rows and the change
    // is Inserted with their titles. The flag flips either way, so the next call reverses this
    // one. EntriesAdded starts with the flag true and nothing held.
    EntryChange Exchange(Container& library) override {
        EntryChange change;
        change.rows = m_rows;
        if (m_inLibrary) {
            // If TakeEntries throws, it does so before any change, and the flag flip below is
            // never reached, so the step stays as it was.
            m_held = TakeEntries(library, m_rows);
            change.kind = EntryChange::Kind::Removed;
        } else {
            for (const EntryRecord& entry : m_held) {
                change.titles.push_back(entry.title);
            }
            // The titles are copied before PutEntries consumes the records. Clearing afterwards
            // leaves no moved-from records in the step.
            PutEntries(library, m_rows, std::move(m_held));
            m_held.clear();
            change.kind = EntryChange::Kind::Inserted;
        }
        m_inLibrary = !m_inLibrary;
        return change;
    }

private:
    std::vector<int> m_rows;
    std::vector<EntryRecord> m_held;
    bool m_inLibrary;
};

class MoveStep final : public EntryStep {
public:
    MoveStep(std::u16string name, int from, int to)
        : EntryStep(std::move(name)), m_from(from), m_to(to) {}

    // Take from 2 and to 5 as an example. The first call moves the entry at 5 back to 2, reports
    // {5, 2}, then swaps the fields. The next call moves it from 2 to 5 again.
    EntryChange Exchange(Container& library) override {
        // The entry now at m_to goes back to m_from.
        MoveEntryTo(library, m_to, m_from);
        EntryChange change;
        change.kind = EntryChange::Kind::Moved;
        change.rows = {m_to, m_from};
        std::swap(m_from, m_to);
        return change;
    }

private:
    int m_from;
    int m_to;
};

class RenameStep final : public EntryStep {
public:
    RenameStep(std::u16string name, int row, std::string title)
        : EntryStep(std::move(name)), m_row(row), m_title(std::move(title)) {}

    EntryChange Exchange(Container& library) override {
        // The checks run before the swap, so a mismatch leaves the title alone. The swap puts the
        // kept title into the list and keeps the current one for the opposite call. The main-text
        // item's Description is set to the title now in the list.
        RequireInStep(library);
        RequireRows({m_row}, storage::EntryCount(library));
        std::string& title = TitleLines(library)[std::size_t(m_row)];
        std::swap(title, m_title);
        library.GetArrayItem(storage::EntryItemIndex(std::size_t(m_row))).Description = title;
        EntryChange change;
        change.kind = EntryChange::Kind::Renamed;
        change.rows = {m_row};
        change.titles = {title};
        return change;
    }

private:
    int m_row;
    std::string m_title;
};

class ItemStep final : public EntryStep {
public:
    ItemStep(std::u16string name, std::size_t item, ContainerItem other)
        : EntryStep(std::move(name)), m_item(item), m_other(std::move(other)) {}

    EntryChange Exchange(Container& library) override {
        if (m_item < storage::kPrefaceItem || m_item >= library.GetCount()) {
            ThrowMismatch();
        }
        ContainerItem& item = library.GetArrayItem(m_item);
        // Swapping the whole item and then swapping the descriptions back exchanges everything
        // except the description.
        std::swap(item, m_other);
        // The description belongs to the entry's title, which this step
        // does not change: it stays with the library.
        std::swap(item.Description, m_other.Description);
        EntryChange change;
        change.kind = EntryChange::Kind::TextReplaced;
        // An item below kFirstEntryItem reports -1. Any other item maps to (item -
        // kFirstEntryItem) / 2, since each entry has two items: kFirstEntryItem+5 is entry 2.
        change.rows = {
            m_item < storage::kFirstEntryItem ? -1 : int((m_item - storage::kFirstEntryItem) / 2)};
        return change;
    }

private:
    std::size_t m_item;
    ContainerItem m_other;
};

} // namespace

std::vector<EntryRecord> TakeEntries(Container& library, const std::vector<int>& rows) {
    RequireInStep(library);
    const std::size_t count = storage::EntryCount(library);
    RequireRows(rows, count);
    // The titles are moved out here, and kept's title list is replaced after the loop. With 4
    // entries and rows {1, 3}, entries 0 and 2 become kept's entries 0 and 1, while entries 1 and
    // 3 are returned. `library` changes only at the end.
    storage::Lines titles = std::move(TitleLines(library));
    Container kept = Front(library);
    storage::Lines keptTitles;
    keptTitles.reserve(count - rows.size());
    std::vector<EntryRecord> taken;
    taken.reserve(rows.size());
    for (std::size_t row = 0, next = 0; row < count; ++row) {
        ContainerItem& main = library.GetArrayItem(storage::EntryItemIndex(row));
        ContainerItem& note = library.GetArrayItem(storage::EntryNoteIndex(row));
        if (next < rows.size() && std::size_t(rows[next]) == row) {
            taken.push_back({std::move(titles[row]), std::move(main), std::move(note)});
            ++next;
        } else {
            keptTitles.push_back(std::move(titles[row]));
            kept.Add(std::move(main));
            kept.Add(std::move(note));
        }
    }
    TitleLines(kept) = std::move(keptTitles);
    library = std::move(kept);
    return taken;
}

void PutEntries(Container& library, const std::vector<int>& rows,
                std::vector<EntryRecord>&& entries) {
    RequireInStep(library);
    const std::size_t count = storage::EntryCount(library);
    const std::size_t total = count + entries.size();
    if (rows.size() != entries.size()) {
        ThrowMismatch();
    }
    RequireRows(rows, total);
    storage::Lines titles = std::move(TitleLines(library));
    Container result = Front(library);
    storage::Lines resultTitles;
    resultTitles.reserve(total);
    // Each new row takes either the next record, when rows[next] matches, or the next old entry in
    // order. With old entries A and B, rows {0, 2} and records X and Y, the result is X, A, Y, B.
    // The checks ensure exactly `count` old entries are used.
    for (std::size_t row = 0, next = 0, old = 0; row < total; ++row) {
        if (next < rows.size() && std::size_t(rows[next]) == row) {
            EntryRecord& entry = entries[next++];
            resultTitles.push_back(std::move(entry.title));
            result.Add(std::move(entry.mainText));
            result.Add(std::move(entry.note));
        } else {
            resultTitles.push_back(std::move(titles[old]));
            result.Add(std::move(library.GetArrayItem(storage::EntryItemIndex(old))));
            result.Add(std::move(library.GetArrayItem(storage::EntryNoteIndex(old))));
            ++old;
        }
    }
    TitleLines(result) = std::move(resultTitles);
    library = std::move(result);
}

void MoveEntryTo(Container& library, int from, int to) {
    RequireInStep(library);
    const std::size_t count = storage::EntryCount(library);
    RequireRows({from}, count);
    RequireRows({to}, count);
    storage::Lines& titles = TitleLines(library);
    std::string title = std::move(titles[std::size_t(from)]);
    titles.erase(titles.begin() + from);
    titles.insert(titles.begin() + to, std::move(title));
    const std::size_t c = storage::EntryItemIndex(std::size_t(from));
    const std::size_t d = storage::EntryItemIndex(std::size_t(to));
    // The order of the two Move calls depends on the direction, so that the pair ends adjacent
    // with the main text first.
    if (to < from) {
        library.Move(c, d);
        library.Move(c + 1, d + 1);
    } else {
        library.Move(c + 1, d + 1);
        library.Move(c, d);
    }
}

std::unique_ptr<EntryStep> EntriesAdded(std::u16string name, std::vector<int> rows) {
    return std::make_unique<EntriesStep>(std::move(name), std::move(rows),
                                         std::vector<EntryRecord>(), true);
}

std::unique_ptr<EntryStep> EntriesRemoved(std::u16string name, std::vector<int> rows,
                                          std::vector<EntryRecord> removed) {
    return std::make_unique<EntriesStep>(std::move(name), std::move(rows), std::move(removed),
                                         false);
}

std::unique_ptr<EntryStep> EntryMoved(std::u16string name, int from, int to) {
    return std::make_unique<MoveStep>(std::move(name), from, to);
}

std::unique_ptr<EntryStep> EntryRenamed(std::u16string name, int row, std::string oldTitle) {
    return std::make_unique<RenameStep>(std::move(name), row, std::move(oldTitle));
}

std::unique_ptr<EntryStep> ItemReplaced(std::u16string name, std::size_t item,
                                        ContainerItem oldItem) {
    return std::make_unique<ItemStep>(std::move(name), item, std::move(oldItem));
}

void EntryHistory::Record(std::unique_ptr<EntryStep> step) {
    // The steps from m_done on, which are the undone ones, are dropped before appending. With 3
    // steps and m_done 2, recording leaves 3 steps and m_done 3, so nothing can be redone.
    m_steps.erase(m_steps.begin() + std::ptrdiff_t(m_done), m_steps.end());
    m_steps.push_back(std::move(step));
    // Past kMaxSteps the oldest step is forgotten, so the history holds at most 100 steps.
    if (m_steps.size() > kMaxSteps) {
        m_steps.pop_front();
    }
    m_done = m_steps.size();
}

std::u16string EntryHistory::UndoName() const {
    return CanUndo() ? m_steps[m_done - 1]->name() : std::u16string();
}

std::u16string EntryHistory::RedoName() const {
    return CanRedo() ? m_steps[m_done]->name() : std::u16string();
}

EntryChange EntryHistory::Undo(Container& library) {
    if (!CanUndo()) {
        throw std::logic_error("nothing to undo");
    }
    // m_done moves only after a successful exchange. A throwing step leaves it unchanged, after
    // exchange has cleared the history.
    EntryChange change = exchange(library, m_done - 1);
    --m_done;
    return change;
}

EntryChange EntryHistory::Redo(Container& library) {
    if (!CanRedo()) {
        throw std::logic_error("nothing to redo");
    }
    EntryChange change = exchange(library, m_done);
    ++m_done;
    return change;
}

void EntryHistory::Clear() {
    m_steps.clear();
    m_done = 0;
}

EntryChange EntryHistory::exchange(Container& library, std::size_t step) {
    try {
        return m_steps[step]->Exchange(library);
    } catch (const storage::Error&) {
        Clear();
        throw;
    }
}

} // namespace workbench
