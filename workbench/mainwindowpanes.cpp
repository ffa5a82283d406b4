// The main window: showing entries, saving and the mode, the text panes,
// the edit commands, the bookmark menu, help and the window's events.
#include "platform/desktop.h"
#include "platform/paths.h"
#include "platform/qtstrings.h"
#include "platform/waitcursor.h"
#include "storage/errors.h"
#include "workbench/appearance.h"
#include "workbench/bookmarks.h"
#include "workbench/controls.h"
#include "workbench/mainwindow.h"

#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStatusTipEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <system_error>

namespace workbench {
namespace {

constexpr int kMainLineSpacing = 160; // percent: room between the lines of a poem
constexpr int kNoteLineSpacing = 145;

/// The pane's text exactly as typed: toPlainText() would turn no-break
/// spaces into plain ones; block separators are line breaks (see
/// PaneTextToLines).
std::u16string PaneText(const QTextEdit* pane) {
    return platform::ToU16(pane->document()->toRawText());
}

} // namespace

// ---- Entries ------------------------------------------------------------------

void MainWindow::selectEntryRow(int row) {
    m_selectingRow = true;
    const QModelIndex index = m_titles.index(row);
    m_ui.ListBox1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    m_ui.ListBox1->scrollTo(index, QAbstractItemView::PositionAtCenter);
    m_selectingRow = false;
}

void MainWindow::onEntryRowActivated(int row) {
    if (m_loading || m_selectingRow || row < 0 || row == m_shownRow) {
        return;
    }
    ListBox1ListBoxClick();
}

void MainWindow::ListBox1ListBoxClick() {
    if (m_loading) {
        return;
    }
    guarded([this] { showCurrentEntry(); });
}

void MainWindow::showCurrentEntry() {
    const QModelIndex current = m_ui.ListBox1->currentIndex();
    const int row = current.isValid() ? current.row() : -1;
    if (IsCategory(m_model.currentCategory())) {
        if (!m_model.libraryLoaded()) {
            return; // the container holds no library of this category
        }
        ResetScrollBars();
        storeEdits();
        const platform::WaitCursor wait;
        m_model.setEntryIndex(row);
        m_shownRow = row;
        showTexts(m_model.EntryTexts(row));
        updatePaneWritability();
    } else {
        ResetScrollBars();
        const platform::WaitCursor wait;
        m_shownRow = row;
        showTexts(m_model.ResultTexts(row));
    }
    clearModifiedMarks();
}

void MainWindow::ListEnter() {
    if (m_loading) {
        return;
    }
    guarded([this] { showPreface(); });
}

void MainWindow::showPreface() {
    if (!m_model.libraryLoaded() || !IsCategory(m_model.currentCategory()) ||
        m_ui.List->currentIndex() < 0 || m_model.entryIndex() == -1) {
        return;
    }
    storeEdits();
    showTexts(m_model.EntryTexts(-1));
    clearModifiedMarks();
    m_model.setEntryIndex(-1);
    m_shownRow = -1;
    updatePaneWritability();
}

void MainWindow::ResetScrollBars() {
    m_ui.RichMain->verticalScrollBar()->setValue(0);
    m_ui.RichZZhBZh->verticalScrollBar()->setValue(0);
}

// ---- The active editor --------------------------------------------------------

void MainWindow::RichMainMouseDown() {
    // The pane pressed has the focus by now (a press focuses before the
    // pane sees it); find and replace work in the active editor.
    if (m_ui.RichMain->hasFocus()) {
        m_model.setActiveEditor(1);
    } else if (m_ui.RichZZhBZh->hasFocus()) {
        m_model.setActiveEditor(2);
    }
}

void MainWindow::PanelLeftClick() {
    m_ui.RichMain->setFocus(Qt::MouseFocusReason);
    m_model.setActiveEditor(1);
}

void MainWindow::PanelBZTop1Click() {
    m_ui.RichZZhBZh->setFocus(Qt::MouseFocusReason);
    m_model.setActiveEditor(2);
}

// ---- Saving and the mode ------------------------------------------------------

void MainWindow::SaveKU1Execute() {
    if (m_loading) {
        return;
    }
    guarded([this] { saveLibrary(); });
}

void MainWindow::StoreEdits() {
    if (m_loading) {
        return;
    }
    guarded([this] { storeEdits(); });
}

void MainWindow::WriteLibrary() {
    if (m_loading) {
        return;
    }
    guarded([this] { writeLibrary(); });
}

void MainWindow::saveLibrary() {
    storeEdits();
    writeLibrary();
}

bool MainWindow::applyMode() {
    if (m_model.mode() == Mode::ReadOnly) {
        setPanesWritable(false);
        return false;
    }
    if (m_ui.RichMain->isReadOnly() && IsCategory(m_model.currentCategory())) {
        updatePaneWritability();
    }
    return true;
}

void MainWindow::storeEdits() {
    const platform::WaitCursor wait;
    if (!applyMode()) {
        return;
    }
    PaneEdits edits;
    if (m_ui.RichMain->document()->isModified()) {
        edits.mainText = PaneText(m_ui.RichMain);
    }
    if (m_ui.RichZZhBZh->document()->isModified()) {
        edits.note = PaneText(m_ui.RichZZhBZh);
    }
    if (m_model.StoreEdits(edits)) {
        clearModifiedMarks();
    }
    syncSaveAction();
}

void MainWindow::writeLibrary() {
    const platform::WaitCursor wait;
    if (!applyMode()) {
        return;
    }
    try {
        m_model.WriteLibrary();
    } catch (...) {
        syncSaveAction();
        throw;
    }
    syncSaveAction();
}

void MainWindow::syncSaveAction() {
    // Typing not yet stored counts as a change to save: Ctrl+S right after
    // typing stores and writes it.
    m_ui.SaveKU1->setEnabled(m_model.saveEnabled() || m_ui.RichMain->document()->isModified() ||
                             m_ui.RichZZhBZh->document()->isModified());
}

void MainWindow::setModeSelector(int index) {
    // Runs ComBoZhiDu1Change when the mode shown changes.
    m_ui.ComBoZhiDu1->setCurrentIndex(index);
}

void MainWindow::ZhiDu0Click(QAction* item) {
    // ZhiDu0 and ZhiDu1 name the index of their mode in the selector.
    setModeSelector(item->objectName().back().digitValue());
    syncModeControls(); // the menu check follows the mode actually in force
}

void MainWindow::ComBoZhiDu1Change(int index) {
    if (m_loading) {
        syncModeControls();
        return;
    }
    if (!guarded([this, index] { switchMode(index); })) {
        syncModeControls();
    }
}

void MainWindow::switchMode(int index) {
    if (index == 0) {
        // Pending edits are written while read-write mode still applies.
        saveLibrary();
        m_model.setMode(Mode::ReadOnly);
        m_ui.ZhiDu0->setChecked(true);
        m_settings.SettingsAccess("d", kSetSection, "ZhiDu");
        setPanesWritable(false);
    } else if (index == 1) {
        m_model.setMode(Mode::ReadWrite);
        m_ui.ZhiDu1->setChecked(true);
        m_settings.SettingsAccess("w", kSetSection, "ZhiDu", "1");
        updatePaneWritability();
    }
}

void MainWindow::syncModeControls() {
    const int index = m_model.mode() == Mode::ReadWrite ? 1 : 0;
    if (m_ui.ComBoZhiDu1->currentIndex() != -1 || index != 0) {
        const QSignalBlocker blocker(m_ui.ComBoZhiDu1);
        m_ui.ComBoZhiDu1->setCurrentIndex(index);
    }
    (index == 1 ? m_ui.ZhiDu1 : m_ui.ZhiDu0)->setChecked(true);
}

// ---- Panes --------------------------------------------------------------------

void MainWindow::setPaneText(QTextEdit* pane, const std::u16string& text) {
    QTextDocument* document = pane->document();
    document->setUndoRedoEnabled(false);
    pane->setPlainText(platform::FromU16(text));
    ApplyLineSpacing(pane, pane == m_ui.RichMain ? kMainLineSpacing : kNoteLineSpacing);
    pane->moveCursor(QTextCursor::Start);
    document->setUndoRedoEnabled(true);
    document->setModified(false);
}

void MainWindow::showTexts(const PaneTexts& texts) {
    setPaneText(m_ui.RichMain, texts.mainText);
    setPaneText(m_ui.RichZZhBZh, texts.note);
}

void MainWindow::clearPanes() {
    showTexts({});
}

void MainWindow::clearModifiedMarks() {
    m_ui.RichMain->document()->setModified(false);
    m_ui.RichZZhBZh->document()->setModified(false);
}

void MainWindow::setPanesWritable(bool writable) {
    for (QTextEdit* pane : {m_ui.RichMain, m_ui.RichZZhBZh}) {
        if (pane->isReadOnly() == !writable) {
            continue;
        }
        pane->setReadOnly(!writable);
        if (!writable) {
            // A caret and keyboard selection also in read-only text.
            pane->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        }
    }
}

void MainWindow::updatePaneWritability() {
    setPanesWritable(!m_loading && m_model.mode() == Mode::ReadWrite &&
                     IsCategory(m_model.currentCategory()) &&
                     m_model.CanStore(m_model.entryIndex()));
}

void MainWindow::refreshLineCounter() {
    // Lines as the pane shows them, wrapped lines counted one by one; the
    // empty line after a final line break is not counted.
    const QTextDocument* document = m_ui.RichMain->document();
    int lines = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        lines += layout != nullptr && layout->lineCount() > 0 ? layout->lineCount() : 1;
    }
    if (document->lastBlock().length() <= 1) {
        --lines;
    }
    m_ui.ZhWenHang->setText(m_ui.RichMain->statusTip() + QStringLiteral("：") +
                            QString::number(std::max(0, lines)) + QStringLiteral("行"));
}

void MainWindow::PanelMainResize() {
    const int margin = m_ui.PanelMain->width() / 6;
    m_ui.PanelLeft->setFixedWidth(margin);
    m_ui.PanelRight->setFixedWidth(margin);
    refreshLineCounter();
}

void MainWindow::editCommand(QAction* action) {
    QWidget* focus = QApplication::focusWidget();
    if (auto* pane = qobject_cast<QTextEdit*>(focus)) {
        if (action == m_ui.EditUndo1) {
            pane->undo();
        } else if (action == m_ui.EditCopy1) {
            pane->copy();
        } else if (action == m_ui.EditCut1) {
            pane->cut();
        } else if (action == m_ui.EditPaste1) {
            pane->paste();
        } else if (action == m_ui.EditDelete1) {
            if (!pane->isReadOnly()) {
                pane->textCursor().removeSelectedText();
            }
        } else if (action == m_ui.EditSelectAll1) {
            pane->selectAll();
        }
    } else if (auto* list = qobject_cast<QAbstractItemView*>(focus)) {
        if (action == m_ui.EditSelectAll1) {
            list->selectAll();
        }
    } else if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        if (action == m_ui.EditUndo1) {
            line->undo();
        } else if (action == m_ui.EditCopy1) {
            line->copy();
        } else if (action == m_ui.EditCut1) {
            line->cut();
        } else if (action == m_ui.EditPaste1) {
            line->paste();
        } else if (action == m_ui.EditDelete1) {
            line->del();
        } else if (action == m_ui.EditSelectAll1) {
            line->selectAll();
        }
    }
}

// ---- Bookmarks menu and help --------------------------------------------------

void MainWindow::SQup1Click() {
    // The first two items (书签设置 and a separator) stay.
    const QList<QAction*> items = m_ui.BookmarkMenu->actions();
    for (qsizetype i = 2; i < items.size(); ++i) {
        m_ui.BookmarkMenu->removeAction(items[i]);
        items[i]->deleteLater();
    }
    storage::IniFile copy;
    try {
        copy = m_settings.Load();
    } catch (const storage::Error&) {
        return;
    }
    int number = 0;
    for (const std::string& name : BookmarkNames(copy)) {
        addBookmarkItem(name, ++number);
    }
}

void MainWindow::HelpFExecute() {
    const std::filesystem::path readme =
        platform::ShippedFileFor("Readme.txt", m_services.collectionRoot, m_services.programFolder);
    std::error_code error;
    if (std::filesystem::is_regular_file(readme, error)) {
        m_services.desktop.openFile(platform::FromPath(readme));
    }
}

// ---- Events -------------------------------------------------------------------

bool MainWindow::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        // The hint display: the hint of the control under the mouse.
        showStatus(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (entryListEvent(watched, event)) {
        return true;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (watched == m_ui.RichMain->viewport() || watched == m_ui.RichZZhBZh->viewport()) {
            RichMainMouseDown();
        }
        break;
    case QEvent::FocusIn:
        if (watched == m_ui.List) {
            // Entering the library selector shows the preface; the focus
            // coming back from its drop-down list or from another window
            // is no entering.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
                ListEnter();
            }
        }
        break;
    case QEvent::Resize:
        if (watched == m_ui.PanelMain) {
            PanelMainResize();
        }
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace workbench
