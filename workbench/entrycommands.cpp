// EntryCommands: creating, renaming and deleting entries, the entry clipboard
// (copy, cut, paste), the title list on the system clipboard, reordering by
// dragging a row of the entry list, and the rules of the entry list's pop-up
// menu entryMenu. The changes to the library are routines of entryediting.h;
// the commands here ask, mirror each change in the rows of the entry list and
// show the entry that results. Each command stores the typing before it
// changes the library, so that the step it records (undo and redo:
// entryhistorycommands.cpp) holds the entries as shown.
#include "workbench/entrycommands.h"

#include "platform/prompts.h"
#include "platform/qtstrings.h"
#include "storage/textcodec.h"
#include "workbench/entryediting.h"
#include "workbench/entryfilterbar.h"
#include "workbench/mainwindow.h"
#include "workbench/mainwindowui.h"
#include "workbench/rowdragcontroller.h"
#include "workbench/titlelist.h"
#include "workbench/workbenchmodel.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>

namespace workbench {
namespace {

const QString kNewEntryPrompt = QStringLiteral("请输入你想新建的名称:");
const QString kRenamePrompt = QStringLiteral("请输入新的名称:");

} // namespace

EntryCommands::EntryCommands(MainWindow& window)
    : QObject(&window), m_window(window), m_model(window.model()), m_ui(window.ui()),
      m_titles(window.titles()), m_services(window.services()), m_commands(window.commands()),
      m_editable([this] { return entriesEditable(); }) {
    m_commands.bind(
        {m_ui.actionNewEntry}, [this] { newEntry(); }, m_editable);
    m_commands.bind(
        {m_ui.actionRenameEntry, m_ui.entryMenuRename}, [this] { renameEntry(); }, m_editable);
    m_commands.bind(
        {m_ui.actionDeleteEntry, m_ui.entryMenuDelete}, [this] { deleteEntry(); }, m_editable);
    // Copying works in the search view too; in a category only where the
    // library may change (the copy stores the typing first).
    m_commands.bind(
        {m_ui.actionCopyEntries}, [this] { copyEntries(); },
        [this] { return !IsCategory(m_model.currentCategory()) || m_model.EntriesEditable(); });
    m_commands.bind(
        {m_ui.actionCutEntries}, [this] { cutEntries(); }, m_editable);
    m_commands.bind(
        {m_ui.actionPasteEntries}, [this] { pasteEntries(); }, m_editable);
    m_commands.bind({m_ui.actionCopyTitleList}, [this] { copyTitleList(); });
    // Whatever came of a copy or a cut, 粘贴项目 follows the entry clipboard.
    for (QAction* item : {m_ui.actionCopyEntries, m_ui.actionCutEntries}) {
        connect(item, &QAction::triggered, this, &EntryCommands::syncEntryMenu);
    }
    connect(m_ui.entryMenu, &QMenu::aboutToShow, this, &EntryCommands::syncEntryMenu);
    // The Delete key of entryMenu's 删除项目... works in the entry list, and
    // the menu's items are enabled as the selection stands.
    m_ui.entryList->addAction(m_ui.entryMenuDelete);
    connect(m_ui.entryList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &EntryCommands::syncEntryMenu);
    connect(m_ui.entryList, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (m_listHasPopup) {
            m_ui.entryMenu->exec(m_ui.entryList->viewport()->mapToGlobal(at));
        }
    });

    // Dragging a row moves its entry. The drag shows on the whole screen, the
    // list scrolls while the pointer is held above or below it, and a drag
    // lost to another window ends without a drop.
    RowDragController::Options drag;
    drag.applicationCursor = true;
    drag.scrollWhileDragging = true;
    drag.cancelOnFocusOut = true;
    drag.cancelHoldsPress = true;
    drag.resendRelease = true;
    drag.markPlacement = DropMarkPlacement::InsideRow;
    m_entryDrag = new RowDragController(
        m_ui.entryList, drag,
        {[this](Qt::MouseButton button, const QPoint& at) { return entryListPressed(button, at); },
         [this](const QPoint& at) { return entryDropRow(at); },
         [this](const QPoint& at) { entryDropped(at); }});
    syncEntryMenu();
}

bool EntryCommands::entriesEditable() const {
    return IsCategory(m_model.currentCategory()) && m_model.EntriesEditable();
}

std::vector<int> EntryCommands::selectedRows() const {
    // From the selection's ranges: selectedRows() tests every row against
    // every range, which takes seconds for thousands of scattered rows.
    std::vector<int> rows;
    for (const QItemSelectionRange& range : m_ui.entryList->selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            rows.push_back(row);
        }
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void EntryCommands::showRow(int row) {
    m_window.selectEntryRow(row);
    m_window.showCurrentEntry();
}

// ---- New, rename, delete ----------------------------------------------------

void EntryCommands::addEntry(const QString& titleOrPath, bool isTextFile) {
    m_commands.run(
        [&] {
            // A file is read before anything is asked or added: a file that
            // cannot be read adds nothing, and the error says why.
            QString title = titleOrPath;
            storage::Lines mainText{std::string()};
            if (isTextFile) {
                TextFileEntry entry = ReadTextFileEntry(platform::ToPath(titleOrPath));
                title = platform::FromU16(entry.title);
                mainText = std::move(entry.lines);
            }
            while (FindTitle(m_model.Titles(), platform::ToU16(title)) >= 0) {
                if (!m_services.prompts.confirm(
                        QStringLiteral("[") + title +
                            QStringLiteral("] 已经存在！是否要重新输入名称？"),
                        platform::ConfirmButtons::OkCancel)) {
                    return;
                }
                title = m_services.prompts.inputBox(m_window.applicationTitle(), kNewEntryPrompt,
                                                    QString());
                if (title.isEmpty()) {
                    return;
                }
            }
            m_window.storeEdits();
            const int row = AppendEntry(m_model, platform::ToU16(title), std::move(mainText),
                                        isTextFile ? kImportTextStep : kNewEntryStep);
            {
                const auto quiet = m_window.quietRowChanges();
                m_titles.append({title});
            }
            m_window.syncSaveAction();
            showRow(row);
        },
        m_editable);
}

void EntryCommands::newEntry() {
    const QString title =
        m_services.prompts.inputBox(m_window.applicationTitle(), kNewEntryPrompt, QString());
    if (!title.isEmpty()) {
        addEntry(title);
    }
}

void EntryCommands::renameEntry() {
    const int row = m_model.entryIndex();
    if (row < 0 || row >= EntryRows(m_model)) {
        return;
    }
    const QString title = m_services.prompts.inputBox(m_window.applicationTitle(), kRenamePrompt,
                                                      platform::FromU16(EntryTitle(m_model, row)));
    if (title.isEmpty() || SameTitle(EntryTitle(m_model, row), platform::ToU16(title))) {
        return; // nothing to rename
    }
    m_window.storeEdits();
    if (RenameEntry(m_model, row, platform::ToU16(title))) {
        m_titles.setTitle(row, title);
        m_window.syncSaveAction();
    }
}

void EntryCommands::deleteEntry() {
    const int row = m_model.entryIndex();
    if (row < 0 || row >= EntryRows(m_model) || EntryRows(m_model) < 2) {
        return; // the last entry of a library stays
    }
    if (!m_services.prompts.confirm(QStringLiteral("真的要删除项目 [") +
                                        platform::FromU16(EntryTitle(m_model, row)) +
                                        QStringLiteral("] 吗??"),
                                    platform::ConfirmButtons::YesNoCancel)) {
        return;
    }
    // What was typed into the removed entry goes with it, and comes back
    // with it when the delete is undone.
    m_window.storeEdits();
    {
        const auto quiet = m_window.quietRowChanges();
        if (!DeleteEntry(m_model, row)) {
            return;
        }
        m_titles.remove(row);
    }
    m_window.clearModifiedMarks();
    m_window.syncSaveAction();
    showRow(0);
}

// ---- The entry clipboard ------------------------------------------------------

void EntryCommands::copyEntries() {
    if (IsCategory(m_model.currentCategory())) {
        // The copy takes what the panes show, typing included.
        m_window.storeEdits();
        CopyEntries(m_model, selectedRows());
    } else {
        CopyEntries(m_model, selectedRows(), true);
    }
}

void EntryCommands::cutEntries() {
    const std::vector<int> rows = selectedRows();
    if (rows.empty()) {
        CopyEntries(m_model, rows); // the clipboard is emptied
        return;
    }
    // Typing is stored first: into a cut entry it goes with it to the
    // clipboard, into any other entry or the preface it stays.
    m_window.storeEdits();
    {
        const auto quiet = m_window.quietRowChanges();
        m_titles.remove(CutEntries(m_model, rows));
    }
    m_window.clearModifiedMarks();
    m_window.syncSaveAction();
    if (m_titles.rowCount() > 0) {
        showRow(0);
    } else {
        m_window.showPreface();
    }
}

void EntryCommands::pasteEntries() {
    if (m_model.StringListCopy1().GetCount() == 0) {
        return;
    }
    m_window.storeEdits();
    const storage::Lines titles = PasteEntries(m_model);
    QStringList rows;
    rows.reserve(qsizetype(titles.size()));
    for (const std::string& title : titles) {
        rows.append(platform::FromStored(title));
    }
    {
        const auto quiet = m_window.quietRowChanges();
        m_titles.append(rows);
    }
    m_window.syncSaveAction();
}

void EntryCommands::copyTitleList() {
    QString text;
    for (const QString& row : m_titles.titles()) {
        text += row;
        text += QStringLiteral("\r\n");
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

void EntryCommands::syncEntryMenu() {
    const bool selected = m_ui.entryList->selectionModel()->hasSelection();
    for (QAction* item : {m_ui.entryMenuRename, m_ui.actionCopyEntries, m_ui.actionCutEntries,
                          m_ui.entryMenuDelete}) {
        item->setEnabled(selected);
    }
    m_ui.actionPasteEntries->setEnabled(m_model.StringListCopy1().GetCount() > 0);
}

// ---- Dragging an entry to another place -------------------------------------

bool EntryCommands::entryListPressed(Qt::MouseButton button, const QPoint&) {
    if (button == Qt::RightButton) {
        // In a category the list has its pop-up menu only while a library is
        // chosen; in the search view the menu stays as it is.
        if (IsCategory(m_model.currentCategory())) {
            m_listHasPopup = m_ui.librarySelector->currentIndex() >= 0;
        }
        return false;
    }
    // The press itself shows the entry of the row (the list's current row
    // follows the press); the drag begins only once the pointer has moved.
    // While the title filter hides rows, a drop place among the rows shown
    // would not say where among all entries the entry goes: no dragging.
    return button == Qt::LeftButton && !m_commands.busy() && entriesEditable() &&
           m_titles.rowCount() > 0 && !m_ui.entryFilterBar->filtering();
}

int EntryCommands::dropTarget(const QPoint& at) const {
    const QModelIndex index = m_ui.entryList->indexAt(at);
    if (index.isValid()) {
        return index.row();
    }
    // Below the last row, inside the list: the last row.
    const int rows = m_titles.rowCount();
    if (rows > 0 && m_ui.entryList->viewport()->rect().contains(at) &&
        at.y() > m_ui.entryList->visualRect(m_titles.index(rows - 1)).bottom()) {
        return rows - 1;
    }
    return -1;
}

int EntryCommands::entryDropRow(const QPoint& at) const {
    // Only a row of this list is ever dragged here; it moves when it lands
    // on another row.
    const int target = dropTarget(at);
    const QModelIndex current = m_ui.entryList->currentIndex();
    return target >= 0 && current.isValid() && target != current.row() ? target : -1;
}

void EntryCommands::entryDropped(const QPoint& at) {
    m_commands.run(
        [&] {
            const QModelIndex current = m_ui.entryList->currentIndex();
            const int from = current.isValid() ? current.row() : -1;
            const int to = dropTarget(at);
            if (from < 0 || to < 0 || from == to) {
                return;
            }
            m_window.storeEdits(); // into the moved entry while it is still at its row
            {
                const auto quiet = m_window.quietRowChanges();
                if (!MoveEntry(m_model, from, to)) {
                    return;
                }
                m_titles.move(from, to);
                m_window.selectEntryRow(to);
            }
            // The panes keep showing the moved entry, now at its new row.
            m_model.setEntryIndex(to);
            m_window.setShownRow(to);
            m_window.syncSaveAction();
        },
        m_editable);
}

} // namespace workbench
