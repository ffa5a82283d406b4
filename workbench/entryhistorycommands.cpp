// EntryHistoryCommands: undo and redo of the entry commands. The steps and
// the history are entryhistory.h, kept per library by the model; the commands
// here store the typing first, undo or redo one step, mirror the change in
// the entry list and show the entry it changed.
//
// Which undo a key reaches: Ctrl+Z and Ctrl+Y in a text pane that takes
// typing undo and redo that typing (the pane's own history); anywhere else in
// the window (the entry list, the library selector, a read-only pane) they
// are 撤销 and 重做 of the 编辑 menu, which always act on the entry commands.
// The panes' pop-up menu keeps its 撤销 for typing.
#include "workbench/entryhistorycommands.h"

#include "platform/qtstrings.h"
#include "workbench/entrycommands.h"
#include "workbench/entryediting.h"
#include "workbench/mainwindow.h"
#include "workbench/mainwindowui.h"
#include "workbench/titlelist.h"
#include "workbench/workbenchmodel.h"

#include <QAction>
#include <QItemSelection>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QScopedValueRollback>
#include <QTextEdit>

namespace workbench {
namespace {

/// Keeps Ctrl+Z and Ctrl+Y in a writable text pane for the pane's typing:
/// they never reach the window's shortcuts there, and Ctrl+Y redoes also
/// where the desktop's key bindings name another key for redo.
class TypingUndoKeys final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* pane = qobject_cast<QTextEdit*>(watched);
        if (pane == nullptr || pane->isReadOnly() ||
            (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)) {
            return false;
        }
        const QKeyCombination key = static_cast<QKeyEvent*>(event)->keyCombination();
        const bool undo = key == QKeyCombination(Qt::ControlModifier, Qt::Key_Z);
        const bool redo = key == QKeyCombination(Qt::ControlModifier, Qt::Key_Y);
        if (!undo && !redo) {
            return false;
        }
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept(); // the key press comes to the pane
            return true;
        }
        if (undo) {
            pane->undo();
        } else {
            pane->redo();
        }
        return true;
    }
};

} // namespace

EntryHistoryCommands::EntryHistoryCommands(MainWindow& window, EntryCommands& entries)
    : QObject(&window), m_window(window), m_entries(entries), m_model(window.model()),
      m_ui(window.ui()), m_titles(window.titles()) {
    const CommandRunner::Rule editable = [this] { return m_entries.entriesEditable(); };
    window.commands().bind(
        {m_ui.actionUndoEntryStep}, [this] { runEntryStep(true); }, editable);
    window.commands().bind(
        {m_ui.actionRedoEntryStep}, [this] { runEntryStep(false); }, editable);
    // Whatever came of a step, also one that did not apply, the items follow
    // the history as it stands.
    for (QAction* item : {m_ui.actionUndoEntryStep, m_ui.actionRedoEntryStep}) {
        connect(item, &QAction::triggered, this, &EntryHistoryCommands::syncUndoActions);
    }
    auto* keys = new TypingUndoKeys(this);
    m_ui.mainText->installEventFilter(keys);
    m_ui.noteText->installEventFilter(keys);
    connect(m_ui.editMenu, &QMenu::aboutToShow, this, &EntryHistoryCommands::syncUndoActions);
    connect(&window, &MainWindow::libraryStateChanged, this,
            &EntryHistoryCommands::syncUndoActions);
    syncUndoActions();
}

void EntryHistoryCommands::syncUndoActions() {
    const bool editable = m_entries.entriesEditable();
    const EntryHistory& history = m_model.History();
    m_ui.actionUndoEntryStep->setEnabled(editable && history.CanUndo());
    m_ui.actionUndoEntryStep->setText(QStringLiteral("撤销") +
                                      platform::FromU16(history.UndoName()));
    m_ui.actionRedoEntryStep->setEnabled(editable && history.CanRedo());
    m_ui.actionRedoEntryStep->setText(QStringLiteral("重做") +
                                      platform::FromU16(history.RedoName()));
}

void EntryHistoryCommands::runEntryStep(bool undo) {
    // Typing goes into the library first, so that the step keeps it.
    m_window.storeEdits();
    // The items follow the history after every step (see the constructor).
    const std::optional<EntryChange> change =
        undo ? UndoEntryStep(m_model) : RedoEntryStep(m_model);
    if (!change) {
        return;
    }
    const std::vector<int>& rows = change->rows;
    {
        const auto quiet = m_window.quietRowChanges();
        switch (change->kind) {
        case EntryChange::Kind::Inserted: {
            QStringList titles;
            for (const std::string& title : change->titles) {
                titles.append(platform::FromStored(title));
            }
            m_titles.insert(rows, titles);
            break;
        }
        case EntryChange::Kind::Removed:
            m_titles.remove(rows);
            break;
        case EntryChange::Kind::Moved:
            m_titles.move(rows[0], rows[1]);
            break;
        case EntryChange::Kind::Renamed:
            m_titles.setTitle(rows[0], platform::FromStored(change->titles.front()));
            break;
        case EntryChange::Kind::TextReplaced:
            break;
        }
    }
    // The panes show what the library holds now.
    m_window.clearModifiedMarks();
    switch (change->kind) {
    case EntryChange::Kind::Inserted: {
        showEntryAfterStep(rows.front());
        // The entries that came back are selected, ready to be cut again.
        QItemSelection selection;
        for (std::size_t begin = 0, end = 0; begin < rows.size(); begin = end) {
            end = begin + 1;
            while (end < rows.size() && rows[end] == rows[end - 1] + 1) {
                ++end;
            }
            selection.select(m_titles.index(rows[begin]), m_titles.index(rows[end - 1]));
        }
        m_ui.entryList->selectionModel()->select(selection, QItemSelectionModel::Select);
        break;
    }
    case EntryChange::Kind::Removed:
        showEntryAfterStep(std::min(rows.front(), m_titles.rowCount() - 1));
        break;
    case EntryChange::Kind::Moved:
        showEntryAfterStep(rows[1]);
        break;
    case EntryChange::Kind::Renamed:
    case EntryChange::Kind::TextReplaced:
        showEntryAfterStep(rows.front());
        break;
    }
    m_window.syncSaveAction();
    m_entries.syncEntryMenu();
}

void EntryHistoryCommands::showEntryAfterStep(int row) {
    if (row >= 0 && row < m_titles.rowCount()) {
        m_entries.showRow(row);
        return;
    }
    m_ui.entryList->selectionModel()->clear();
    m_window.resetScrollBars();
    m_window.showTexts(m_model.EntryTexts(-1));
    m_window.clearModifiedMarks();
    m_model.setEntryIndex(-1);
    m_window.setShownRow(-1);
    m_window.updatePaneWritability();
}

} // namespace workbench
