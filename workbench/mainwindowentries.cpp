// The main window: entry editing. Creating, renaming and deleting entries,
// the entry clipboard (copy, cut, paste), the title list on the system
// clipboard, reordering by dragging a row of the entry list, and the rules of
// the entry list's pop-up menu entryMenu. The changes to the library are
// routines of entryediting.h; the handlers here ask, mirror each change in
// the rows of the entry list and show the entry that results. Each handler
// stores the typing before it changes the library, so that the step it
// records (undo and redo: mainwindowundo.cpp) holds the entries as shown.
#include "platform/prompts.h"
#include "platform/qtstrings.h"
#include "storage/textcodec.h"
#include "workbench/entryediting.h"
#include "workbench/entryfilterbar.h"
#include "workbench/mainwindow.h"
#include "workbench/rowdragcontroller.h"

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

namespace workbench {
namespace {

const QString kNewEntryPrompt = QStringLiteral("请输入你想新建的名称:");
const QString kRenamePrompt = QStringLiteral("请输入新的名称:");

} // namespace

void MainWindow::connectEntryHandlers() {
    bind({m_ui.actionNewEntry}, &MainWindow::onNewEntry);
    bind({m_ui.actionRenameEntry, m_ui.entryMenuRename}, &MainWindow::onRenameEntry);
    bind({m_ui.actionDeleteEntry, m_ui.entryMenuDelete}, &MainWindow::onDeleteEntry);
    bind({m_ui.actionCopyEntries}, &MainWindow::onCopyEntries);
    bind({m_ui.actionCutEntries}, &MainWindow::onCutEntries);
    bind({m_ui.actionPasteEntries}, &MainWindow::onPasteEntries);
    bind({m_ui.actionCopyTitleList}, &MainWindow::onCopyTitleList);
    connect(m_ui.entryMenu, &QMenu::aboutToShow, this, &MainWindow::syncEntryMenu);
    // The Delete key of entryMenu's 删除项目... works in the entry list, and
    // the menu's items are enabled as the selection stands.
    m_ui.entryList->addAction(m_ui.entryMenuDelete);
    connect(m_ui.entryList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindow::syncEntryMenu);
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
    m_entryDrag = new RowDragController(m_ui.entryList, drag,
                                        {[this](Qt::MouseButton button, const QPoint& at) {
                                             return onEntryListPressed(button, at);
                                         },
                                         [this](const QPoint& at) { return entryDropRow(at); },
                                         [this](const QPoint& at) { onEntryDropped(at); }});
    syncEntryMenu();
}

bool MainWindow::entriesEditable() const {
    return IsCategory(m_model.currentCategory()) && m_model.EntriesEditable();
}

std::vector<int> MainWindow::selectedRows() const {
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

void MainWindow::showRow(int row) {
    selectEntryRow(row);
    showCurrentEntry();
}

// ---- New, rename, delete ----------------------------------------------------

void MainWindow::addEntry(const QString& titleOrPath, bool isTextFile) {
    if (m_loading || !entriesEditable()) {
        return;
    }
    guarded([&] {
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
            if (!m_services.prompts.confirm(QStringLiteral("[") + title +
                                                QStringLiteral("] 已经存在！是否要重新输入名称？"),
                                            platform::ConfirmButtons::OkCancel)) {
                return;
            }
            title = m_services.prompts.inputBox(m_applicationTitle, kNewEntryPrompt, QString());
            if (title.isEmpty()) {
                return;
            }
        }
        storeEdits();
        const int row = AppendEntry(m_model, platform::ToU16(title), std::move(mainText),
                                    isTextFile ? kImportTextStep : kNewEntryStep);
        {
            const QScopedValueRollback<bool> quiet(m_selectingRow, true);
            m_titles.append({title});
        }
        syncSaveAction();
        showRow(row);
    });
}

void MainWindow::onNewEntry() {
    if (m_loading || !entriesEditable()) {
        return;
    }
    const QString title =
        m_services.prompts.inputBox(m_applicationTitle, kNewEntryPrompt, QString());
    if (!title.isEmpty()) {
        addEntry(title);
    }
}

void MainWindow::onRenameEntry() {
    if (m_loading || !entriesEditable()) {
        return;
    }
    const int row = m_model.entryIndex();
    if (row < 0 || row >= EntryRows(m_model)) {
        return;
    }
    guarded([&] {
        const QString title = m_services.prompts.inputBox(
            m_applicationTitle, kRenamePrompt, platform::FromU16(EntryTitle(m_model, row)));
        if (title.isEmpty() || SameTitle(EntryTitle(m_model, row), platform::ToU16(title))) {
            return; // nothing to rename
        }
        storeEdits();
        if (RenameEntry(m_model, row, platform::ToU16(title))) {
            m_titles.setTitle(row, title);
            syncSaveAction();
        }
    });
}

void MainWindow::onDeleteEntry() {
    if (m_loading || !entriesEditable()) {
        return;
    }
    const int row = m_model.entryIndex();
    if (row < 0 || row >= EntryRows(m_model) || EntryRows(m_model) < 2) {
        return; // the last entry of a library stays
    }
    guarded([&] {
        if (!m_services.prompts.confirm(QStringLiteral("真的要删除项目 [") +
                                            platform::FromU16(EntryTitle(m_model, row)) +
                                            QStringLiteral("] 吗??"),
                                        platform::ConfirmButtons::YesNoCancel)) {
            return;
        }
        // What was typed into the removed entry goes with it, and comes back
        // with it when the delete is undone.
        storeEdits();
        {
            const QScopedValueRollback<bool> quiet(m_selectingRow, true);
            if (!DeleteEntry(m_model, row)) {
                return;
            }
            m_titles.remove(row);
        }
        clearModifiedMarks();
        syncSaveAction();
        showRow(0);
    });
}

// ---- The entry clipboard ------------------------------------------------------

void MainWindow::onCopyEntries() {
    runCommand([this] {
        if (IsCategory(m_model.currentCategory())) {
            if (!m_model.EntriesEditable()) {
                return;
            }
            // The copy takes what the panes show, typing included.
            storeEdits();
            CopyEntries(m_model, selectedRows());
        } else {
            CopyEntries(m_model, selectedRows(), true);
        }
    });
    syncEntryMenu(); // 粘贴项目 follows the clipboard
}

void MainWindow::onCutEntries() {
    if (m_loading || !entriesEditable()) {
        return;
    }
    guarded([this] {
        const std::vector<int> rows = selectedRows();
        if (rows.empty()) {
            CopyEntries(m_model, rows); // the clipboard is emptied
            return;
        }
        // Typing is stored first: into a cut entry it goes with it to the
        // clipboard, into any other entry or the preface it stays.
        storeEdits();
        {
            const QScopedValueRollback<bool> quiet(m_selectingRow, true);
            m_titles.remove(CutEntries(m_model, rows));
        }
        clearModifiedMarks();
        syncSaveAction();
        if (m_titles.rowCount() > 0) {
            showRow(0);
        } else {
            showPreface();
        }
    });
    syncEntryMenu();
}

void MainWindow::onPasteEntries() {
    if (m_loading || !entriesEditable()) {
        return;
    }
    guarded([this] {
        if (m_model.StringListCopy1().GetCount() == 0) {
            return;
        }
        storeEdits();
        const storage::Lines titles = PasteEntries(m_model);
        QStringList rows;
        rows.reserve(qsizetype(titles.size()));
        for (const std::string& title : titles) {
            rows.append(platform::FromStored(title));
        }
        {
            const QScopedValueRollback<bool> quiet(m_selectingRow, true);
            m_titles.append(rows);
        }
        syncSaveAction();
    });
}

void MainWindow::onCopyTitleList() {
    QString text;
    for (const QString& row : m_titles.titles()) {
        text += row;
        text += QStringLiteral("\r\n");
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

void MainWindow::syncEntryMenu() {
    const bool selected = m_ui.entryList->selectionModel()->hasSelection();
    for (QAction* item : {m_ui.entryMenuRename, m_ui.actionCopyEntries, m_ui.actionCutEntries,
                          m_ui.entryMenuDelete}) {
        item->setEnabled(selected);
    }
    m_ui.actionPasteEntries->setEnabled(m_model.StringListCopy1().GetCount() > 0);
}

// ---- Dragging an entry to another place -------------------------------------

bool MainWindow::onEntryListPressed(Qt::MouseButton button, const QPoint&) {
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
    return button == Qt::LeftButton && !m_loading && entriesEditable() && m_titles.rowCount() > 0 &&
           !m_ui.entryFilterBar->filtering();
}

int MainWindow::dropTarget(const QPoint& at) const {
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

int MainWindow::entryDropRow(const QPoint& at) const {
    // Only a row of this list is ever dragged here; it moves when it lands
    // on another row.
    const int target = dropTarget(at);
    const QModelIndex current = m_ui.entryList->currentIndex();
    return target >= 0 && current.isValid() && target != current.row() ? target : -1;
}

void MainWindow::onEntryDropped(const QPoint& at) {
    if (m_loading || !entriesEditable()) {
        return;
    }
    const QModelIndex current = m_ui.entryList->currentIndex();
    const int from = current.isValid() ? current.row() : -1;
    const int to = dropTarget(at);
    if (from < 0 || to < 0 || from == to) {
        return;
    }
    guarded([&] {
        storeEdits(); // into the moved entry while it is still at its row
        {
            const QScopedValueRollback<bool> quiet(m_selectingRow, true);
            if (!MoveEntry(m_model, from, to)) {
                return;
            }
            m_titles.move(from, to);
            selectEntryRow(to);
        }
        // The panes keep showing the moved entry, now at its new row.
        m_model.setEntryIndex(to);
        m_shownRow = to;
        syncSaveAction();
    });
}

} // namespace workbench
