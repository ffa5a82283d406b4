// The main window: showing entries, saving and the mode, the text panes,
// the edit commands, the bookmark menu and the window's events.
#include "platform/prompts.h"
#include "platform/qtstrings.h"
#include "platform/waitcursor.h"
#include "storage/catalog.h"
#include "storage/errors.h"
#include "workbench/appearance.h"
#include "workbench/bookmarks.h"
#include "workbench/controls.h"
#include "workbench/librarymanagement.h"
#include "workbench/libraryselector.h"
#include "workbench/mainwindow.h"
#include "workbench/scriptdisplay.h"
#include "workbench/searchresults.h"
#include "workbench/searchview.h"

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
#include <algorithm>
#include <system_error>

namespace workbench {
namespace {

// setPaneText hands this to ApplyLineSpacing only for the main pane; every other pane gets
// kNoteLineSpacing.
constexpr int kMainLineSpacing = 160; // percent: room between the lines of a poem
constexpr int kNoteLineSpacing = 145;

/// The pane's text exactly as typed: toPlainText() would turn no-break
/// spaces into plain ones; block separators are line breaks (see
/// PaneTextToLines).
std::u16string PaneText(const QTextEdit* pane) {
    // Storing a pane's edits (storeEdits) reads through this, so the model gets the characters the
    // user typed rather than a normalised copy.
    return platform::ToU16(pane->document()->toRawText());
}

} // namespace

// ---- Entries ------------------------------------------------------------------

void MainWindow::selectEntryRow(int row) {
    // The flag is up only while this programmatic selection is made, so onEntryRowActivated
    // ignores any row activation that arrives meanwhile instead of showing the entry a second
    // time.
    m_selectingRow = true;
    const QModelIndex index = m_ui.entryList->model()->index(row, 0);
    m_ui.entryList->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    // The row selected from code is scrolled into the middle of the list, not just to an edge.
    m_ui.entryList->scrollTo(index, QAbstractItemView::PositionAtCenter);
    m_selectingRow = false;
}

void MainWindow::onEntryRowActivated(int row) {
    // Ignores activations while loading, during selectEntryRow, for no row (-1), and for the row
    // already shown; for example, activating row 3 while m_shownRow is 3 does nothing, so the
    // panes keep their unstored typing and caret.
    if (m_loading || m_selectingRow || row < 0 || row == m_shownRow) {
        return;
    }
    // Goes the same way as a click, so the display runs inside m_commands.run.
    onEntryClicked();
}

void MainWindow::onEntryClicked() {
    // Like the other command handlers here (preface, save, store), the work is handed to
    // m_commands.run rather than called directly.
    m_commands.run([this] { showCurrentEntry(); });
}

void MainWindow::showCurrentEntry() {
    const QModelIndex current = m_ui.entryList->currentIndex();
    // With no current index the row is -1, which both models receive as it is.
    const int row = current.isValid() ? current.row() : -1;
    // Two cases: a category view shows library entries, and any other view shows search results.
    if (IsCategory(m_model.currentCategory())) {
        if (!m_model.libraryLoaded()) {
            return; // the container holds no library of this category
        }
        resetScrollBars();
        // storeEdits runs before setEntryIndex, so typing in the panes reaches the model while its
        // entry index still belongs to the entry that was typed into.
        storeEdits();
        const platform::WaitCursor wait;
        m_model.setEntryIndex(row);
        m_shownRow = row;
        showTexts(m_model.EntryTexts(row), row);
        // Writability depends on CanStore of the new entry index, so it is worked out again only
        // after the index has moved.
        updatePaneWritability();
    } else {
        resetScrollBars();
        const platform::WaitCursor wait;
        m_shownRow = row;
        // Search results are only shown: nothing is stored first and writability is left as it is.
        showTexts(m_model.ResultTexts(row), row);
        // Hits are marked after setPaneText, which cleared the marks of the text shown before.
        m_searchView->markHits();
    }
    clearModifiedMarks();
}

void MainWindow::onEntryListEntered() {
    m_commands.run([this] { showPreface(); });
}

void MainWindow::showPreface() {
    // The preface is shown only in a category view with a library loaded and selected, and only
    // when it isn't already shown (entry index -1).
    if (!m_model.libraryLoaded() || !IsCategory(m_model.currentCategory()) ||
        m_ui.librarySelector->currentIndex() < 0 || m_model.entryIndex() == -1) {
        return;
    }
    // As in showCurrentEntry, the edits of the entry being left are stored before the index
    // changes to -1.
    storeEdits();
    // Row -1 makes the heading show the selected library's name instead of an entry title.
    showTexts(m_model.EntryTexts(-1), -1);
    clearModifiedMarks();
    m_model.setEntryIndex(-1);
    m_shownRow = -1;
    // CanStore(-1) now decides whether the preface can be edited.
    updatePaneWritability();
}

void MainWindow::selectInMainText(int start, int length) {
    QTextCursor cursor(m_ui.mainText->document());
    // characterCount counts the document's closing paragraph separator, so the last valid position
    // is one less. For "abc" the count is 4 and end is 3.
    const int end = std::max(0, m_ui.mainText->document()->characterCount() - 1);
    const int from = std::clamp(start, 0, end);
    cursor.setPosition(from);
    // The sum is taken in long long so that a length near the int limit cannot overflow. With
    // "abc", start 2 and length 5 select from 2 to 3; start 2 and length -1 select backwards to 1.
    cursor.setPosition(int(std::clamp<long long>(from + (long long)length, 0, end)),
                       QTextCursor::KeepAnchor);
    m_ui.mainText->setTextCursor(cursor);
}

bool MainWindow::panesShowConverted() const {
    // Converted text appears in read-only mode and in the search view. Only a category view in
    // read-write mode shows the stored text, which is the one case where the panes can be edited.
    return m_model.mode() == Mode::ReadOnly || !IsCategory(m_model.currentCategory());
}

void MainWindow::resetScrollBars() {
    // Both panes go back to the top; the outer scroll bars follow through the valueChanged links
    // made in makePane.
    m_ui.mainText->verticalScrollBar()->setValue(0);
    m_ui.noteText->verticalScrollBar()->setValue(0);
}

// ---- The active editor --------------------------------------------------------

void MainWindow::onMainTextPressed() {
    // The pane pressed has the focus by now (a press focuses before the
    // pane sees it); find and replace work in the active editor.
    if (m_ui.mainText->hasFocus()) {
        // 1 is the main pane and 2 the note pane; if neither has the focus, the active editor
        // stays as it was.
        m_model.setActiveEditor(1);
    } else if (m_ui.noteText->hasFocus()) {
        m_model.setActiveEditor(2);
    }
}

void MainWindow::onMainMarginClicked() {
    // A click on a margin acts like a press in the pane it frames: the pane takes the focus and
    // becomes the active editor.
    m_ui.mainText->setFocus(Qt::MouseFocusReason);
    m_model.setActiveEditor(1);
}

void MainWindow::onNoteMarginClicked() {
    m_ui.noteText->setFocus(Qt::MouseFocusReason);
    m_model.setActiveEditor(2);
}

// ---- Saving and the mode ------------------------------------------------------

void MainWindow::onSaveLibrary() {
    // Said only when the library was written and nothing is left to save.
    if (m_commands.run([this] { saveLibrary(); }) && m_model.mode() != Mode::ReadOnly &&
        IsCategory(m_model.currentCategory()) && !m_model.saveEnabled()) {
        showFeedback(QStringLiteral("已保存"));
    }
}

void MainWindow::onStoreEdits() {
    m_commands.run([this] { storeEdits(); });
}

void MainWindow::saveLibrary() {
    // Typing is stored into the model first, so the write includes it.
    storeEdits();
    writeLibrary();
}

bool MainWindow::applyMode() {
    // Read-only mode makes both panes read-only and returns false, so storeEdits and writeLibrary
    // stop without touching the model.
    if (m_model.mode() == Mode::ReadOnly) {
        setPanesWritable(false);
        return false;
    }
    // Writability is recomputed only when the panes are still read-only in a category view; panes
    // already writable are left alone.
    if (m_ui.mainText->isReadOnly() && IsCategory(m_model.currentCategory())) {
        updatePaneWritability();
    }
    return true;
}

void MainWindow::storeEdits() {
    const platform::WaitCursor wait;
    // In read-only mode nothing is stored and the modified marks stay set.
    if (!applyMode()) {
        return;
    }
    PaneEdits edits;
    // Only a modified pane is read; the field for an unmodified pane stays default-constructed in
    // PaneEdits.
    if (m_ui.mainText->document()->isModified()) {
        edits.mainText = PaneText(m_ui.mainText);
    }
    if (m_ui.noteText->document()->isModified()) {
        edits.note = PaneText(m_ui.noteText);
    }
    // The marks are cleared only when the model reports the edits stored; otherwise the panes stay
    // modified and syncSaveAction keeps Save enabled.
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
        const WriteResult result = m_model.WriteLibrary();
        // Only a file changed or removed since it was read asks the user; the other results need
        // nothing more here.
        if (result == WriteResult::FileChanged || result == WriteResult::FileMissing) {
            resolveChangedLibraryFile(result);
        }
    } catch (...) {
        // The save action is brought in line with the model on the way out of a failed or
        // cancelled write as well (for example SaveCancelled from the dialog), and the exception
        // then goes on to the caller.
        syncSaveAction();
        throw;
    }
    syncSaveAction();
}

void MainWindow::resolveChangedLibraryFile(WriteResult result) {
    const QString file = platform::FromPath(m_model.libraryPath());
    const QString text =
        (result == WriteResult::FileMissing
             ? QStringLiteral("库文件“%1”在读入之后已被删除或移走。\n"
                              "另存为新库：把当前内容存为本类别中的一个新库。\n"
                              "覆盖：按原名重新写入该文件。\n"
                              "取消：暂不保存，修改仍保留在程序中。")
             : QStringLiteral("库文件“%1”在读入之后已被其他程序修改。\n"
                              "另存为新库：把当前内容存为本类别中的一个新库，该文件保持不变。\n"
                              "覆盖：用当前内容替换该文件，其他程序所做的修改将丢失。\n"
                              "取消：暂不保存，修改仍保留在程序中。"))
            .arg(file);
    // The answer is the index of the button: 0 saves as a new library, 1 overwrites, and any other
    // value, cancel included, ends the save.
    const int answer = m_services.prompts.choose(
        text, {QStringLiteral("另存为新库"), QStringLiteral("覆盖"), QStringLiteral("取消")});
    switch (answer) {
    case 0:
        saveLibraryAsNew();
        return;
    case 1:
        // The overwrite answer repeats the write with true; its result is not looked at here.
        m_model.WriteLibrary(true);
        return;
    default:
        // The exception leaves writeLibrary after syncSaveAction; the model keeps the unsaved
        // changes.
        throw SaveCancelled();
    }
}

void MainWindow::saveLibraryAsNew() {
    const auto bracketed = [](const QString& name) {
        return QStringLiteral("[") + name + QStringLiteral("]");
    };
    // The old file's path is kept so that it can be compared with the selector's library once the
    // copy is written.
    const std::filesystem::path saved = m_model.libraryPath();
    const QString base = platform::FromPath(saved.stem());
    // Proposed: the first of "名（副本）", "名（副本2）", … that is free.
    QString proposed;
    // For a base of 唐诗 the loop tries 唐诗（副本）, then 唐诗（副本2）, 唐诗（副本3）, and so on, stopping at the
    // first name that is not in the selector and has no file. It has no upper bound.
    for (int number = 1;; ++number) {
        proposed = base + QStringLiteral("（副本") +
                   (number > 1 ? QString::number(number) : QString()) + QStringLiteral("）");
        const std::string utf8 = proposed.toStdString();
        std::error_code error;
        if (!LibraryNameTaken(SelectorNames(m_ui.librarySelector), m_model.categoryFolder(),
                              utf8) &&
            !std::filesystem::exists(m_model.LibraryFile(utf8), error)) {
            break;
        }
    }
    const QString name = m_services.prompts.inputBox(m_applicationTitle,
                                                     QStringLiteral("请输入新库的名称:"), proposed);
    // An empty name, whether blank or from cancelling the box, ends the save.
    if (name.isEmpty()) {
        throw SaveCancelled();
    }
    const std::string utf8 = name.toStdString();
    // The check is made again because the user may have replaced the proposed name.
    if (LibraryNameTaken(SelectorNames(m_ui.librarySelector), m_model.categoryFolder(), utf8)) {
        m_services.prompts.information(QStringLiteral("库 ") + bracketed(name) +
                                       QStringLiteral(" 已经存在!"));
        throw SaveCancelled();
    }
    // A name the storage layer rejects is reported with its reason, and the save ends.
    if (const auto problem = storage::LibraryNameProblem(utf8)) {
        m_services.prompts.information(QStringLiteral("“") + name +
                                       QStringLiteral("”不能作为库名：") +
                                       QString::fromStdString(*problem));
        throw SaveCancelled();
    }
    // WriteLibraryAs returns false when a file by that name already exists, which the selector
    // check does not cover.
    if (!m_model.WriteLibraryAs(utf8)) {
        m_services.prompts.information(QStringLiteral("库文件 ") +
                                       bracketed(name + QStringLiteral(".qmc")) +
                                       QStringLiteral(" 已经存在!"));
        throw SaveCancelled();
    }
    // Listed like a library made with 新建库. The selector moves to it only
    // when it showed the library saved; during a change of library it keeps
    // the one about to be loaded.
    QStringList names = SelectorItems(m_ui.librarySelector);
    const int current = m_ui.librarySelector->currentIndex();
    // True when the selector's current library maps to the same file that was just copied; with no
    // current item (-1) it is false.
    const bool showedSaved =
        current >= 0 &&
        m_model.LibraryFile(SelectedLibraryName(m_ui.librarySelector).toStdString()) == saved;
    names << name;
    // The new name is appended last. With 5 names before the append and showedSaved set, the
    // selector moves to index 5; otherwise it keeps its current index.
    SetSelectorNames(m_ui.librarySelector, m_ui.pageArrows, names,
                     showedSaved ? int(names.size()) - 1 : current);
    if (showedSaved) {
        m_shownLibrary = name;
    }
    // The catalog is written from the selector's list after the append, so it lists the new
    // library.
    WriteCategoryCatalog(m_model.categoryFolder(), SelectorNames(m_ui.librarySelector));
}

void MainWindow::syncSaveAction() {
    // Typing not yet stored counts as a change to save: Ctrl+S right after
    // typing stores and writes it.
    m_ui.actionSaveLibrary->setEnabled(m_model.saveEnabled() ||
                                       m_ui.mainText->document()->isModified() ||
                                       m_ui.noteText->document()->isModified());
    // Emitted on every sync, whether or not the enabled state changed.
    emit libraryStateChanged();
}

void MainWindow::setModeSelector(int index) {
    // Runs onModeSelectorChanged when the mode shown changes.
    m_ui.modeSelector->setCurrentIndex(index);
}

void MainWindow::onModeItemTriggered(QAction* item) {
    // Any item other than actionReadWrite counts as read-only (index 0).
    setModeSelector(item == m_ui.actionReadWrite ? 1 : 0);
    syncModeControls(); // the menu check follows the mode actually in force
}

void MainWindow::onModeSelectorChanged(int index) {
    // During loading the change is not acted on; the selector and the menu are put back to the
    // model's mode.
    if (m_loading) {
        syncModeControls();
        return;
    }
    // When guarded returns false, the controls are put back to whatever mode the model now holds,
    // for example read-write if the save before read-only was cancelled.
    if (!m_commands.guarded([this, index] { switchMode(index); })) {
        syncModeControls();
    }
}

void MainWindow::switchMode(int index) {
    if (index == 0) {
        // Pending edits are written while read-write mode still applies.
        saveLibrary();
        m_model.setMode(Mode::ReadOnly);
        m_ui.actionReadOnly->setChecked(true);
        m_settings.SettingsAccess("d", kSetSection, "ZhiDu");
        // The panes are locked before reshowPaneTexts, so the script display they get back is
        // read-only.
        setPanesWritable(false);
        // Stored by now: the panes may show the 显示 script again.
        m_scriptDisplay->reshowPaneTexts();
        m_scriptDisplay->syncNotice();
    } else if (index == 1) {
        m_model.setMode(Mode::ReadWrite);
        m_ui.actionReadWrite->setChecked(true);
        m_settings.SettingsAccess("w", kSetSection, "ZhiDu", "1");
        // The stored text goes into the panes before they can be edited.
        m_scriptDisplay->reshowPaneTexts();
        m_scriptDisplay->syncNotice();
        // Writability is set last, once the stored texts are in the panes.
        updatePaneWritability();
    }
}

void MainWindow::syncModeControls() {
    const int index = m_model.mode() == Mode::ReadWrite ? 1 : 0;
    // While the selector shows no mode (-1) and the mode is read-only, it stays blank. The signal
    // is blocked, so setting the index from here never runs onModeSelectorChanged.
    if (m_ui.modeSelector->currentIndex() != -1 || index != 0) {
        const QSignalBlocker blocker(m_ui.modeSelector);
        m_ui.modeSelector->setCurrentIndex(index);
    }
    (index == 1 ? m_ui.actionReadWrite : m_ui.actionReadOnly)->setChecked(true);
}

// ---- Panes --------------------------------------------------------------------

void MainWindow::setPaneText(QTextEdit* pane, const std::u16string& text) {
    QTextDocument* document = pane->document();
    // With undo off while the text is loaded, the new text is not an undo step the user could take
    // back to the previous entry.
    document->setUndoRedoEnabled(false);
    ClearSearchHits(pane); // the marks of the text shown before
    pane->setPlainText(platform::FromU16(text));
    ApplyLineSpacing(pane, pane == m_ui.mainText ? kMainLineSpacing : kNoteLineSpacing);
    pane->moveCursor(QTextCursor::Start);
    document->setUndoRedoEnabled(true);
    // Whatever the earlier steps did to the modified flag, the pane starts unmodified, so
    // storeEdits will not send the loaded text back.
    document->setModified(false);
}

void MainWindow::showTexts(const PaneTexts& texts, int row) {
    // Converted only where the panes cannot be edited (panesShowConverted):
    // an editable pane holds the stored text, so storing it stores no
    // conversion.
    const PaneTexts shown = m_scriptDisplay->shownPaneTexts(texts);
    setPaneText(m_ui.mainText, shown.mainText);
    setPaneText(m_ui.noteText, shown.note);
    // The heading gets the unconverted note; any conversion is left to the heading code.
    m_scriptDisplay->showHeading(row, texts.note);
}

void MainWindow::clearPanes() {
    // Both panes get empty text.
    showTexts({});
}

void MainWindow::clearModifiedMarks() {
    m_ui.mainText->document()->setModified(false);
    m_ui.noteText->document()->setModified(false);
}

void MainWindow::setPanesWritable(bool writable) {
    for (QTextEdit* pane : {m_ui.mainText, m_ui.noteText}) {
        // A pane already in the wanted state is skipped, so its interaction flags are not reset.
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
    // Panes can be edited only when not loading, in read-write mode, in a category view, and where
    // the model allows storing the current entry, the preface (-1) included.
    setPanesWritable(!m_loading && m_model.mode() == Mode::ReadWrite &&
                     IsCategory(m_model.currentCategory()) &&
                     m_model.CanStore(m_model.entryIndex()));
    emit libraryStateChanged(); // the history follows the library in memory
}

void MainWindow::refreshLineCounter() {
    // Lines as the pane shows them, wrapped lines counted one by one; the
    // empty line after a final line break is not counted.
    const QTextDocument* document = m_ui.mainText->document();
    int lines = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        // A block with no laid-out lines yet counts as one line; a wrapped block counts each of
        // its lines.
        lines += layout != nullptr && layout->lineCount() > 0 ? layout->lineCount() : 1;
    }
    // A block's length includes its separator, so length 1 means an empty last block. "a\nb\n" has
    // three blocks, counts 3, then 2; an empty document counts 1, then 0.
    if (document->lastBlock().length() <= 1) {
        --lines;
    }
    // The label reads, for example, 正文：12行, using the pane's status tip as its name.
    m_ui.lineCounter->setText(m_ui.mainText->statusTip() + QStringLiteral("：") +
                              QString::number(std::max(0, lines)) + QStringLiteral("行"));
}

void MainWindow::fitMainTextArea() {
    // Each side margin is a sixth of the area: a 600-pixel area gets 100-pixel margins, leaving
    // 400 for the pane column.
    const int margin = m_ui.mainTextArea->width() / 6;
    m_ui.mainMarginLeft->setFixedWidth(margin);
    m_ui.mainMarginRight->setFixedWidth(margin);
    // A new width can rewrap lines, so the count is redone.
    refreshLineCounter();
}

void MainWindow::editCommand(QAction* action) {
    QWidget* focus = QApplication::focusWidget();
    // Commands go to the focused widget by type. Text panes take all six commands, item views only
    // select all, and line edits take all six; any other focus ignores the command.
    if (auto* pane = qobject_cast<QTextEdit*>(focus)) {
        if (action == m_ui.actionUndoTyping) {
            pane->undo();
        } else if (action == m_ui.actionCopy) {
            pane->copy();
        } else if (action == m_ui.actionCut) {
            pane->cut();
        } else if (action == m_ui.actionPaste) {
            pane->paste();
        } else if (action == m_ui.actionDelete) {
            // Delete removes nothing from a read-only pane.
            if (!pane->isReadOnly()) {
                pane->textCursor().removeSelectedText();
            }
        } else if (action == m_ui.actionSelectAll) {
            pane->selectAll();
        }
    } else if (auto* list = qobject_cast<QAbstractItemView*>(focus)) {
        if (action == m_ui.actionSelectAll) {
            list->selectAll();
        }
    } else if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        if (action == m_ui.actionUndoTyping) {
            line->undo();
        } else if (action == m_ui.actionCopy) {
            line->copy();
        } else if (action == m_ui.actionCut) {
            line->cut();
        } else if (action == m_ui.actionPaste) {
            line->paste();
        } else if (action == m_ui.actionDelete) {
            // del removes the selection, or the character after the cursor when there is none.
            line->del();
        } else if (action == m_ui.actionSelectAll) {
            line->selectAll();
        }
    }
}

// ---- Events -------------------------------------------------------------------

bool MainWindow::event(QEvent* event) {
    // Status tips are taken over here: returning true keeps QMainWindow from putting them on the
    // status bar itself.
    if (event->type() == QEvent::StatusTip) {
        // The hint display: the hint of the control under the mouse.
        showStatus(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Presses reach the filter on the panes' viewports, not on the QTextEdit widgets.
        if (watched == m_ui.mainText->viewport() || watched == m_ui.noteText->viewport()) {
            onMainTextPressed();
        }
        break;
    case QEvent::FocusIn:
        if (watched == m_ui.librarySelector) {
            // Entering the library selector shows the preface; the focus
            // coming back from its drop-down list or from another window
            // is no entering.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // Other reasons, such as Tab or a click, count as entering the selector.
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
                onEntryListEntered();
            }
        }
        break;
    case QEvent::Resize:
        // Each resize of the main text area refits its side margins.
        if (watched == m_ui.mainTextArea) {
            fitMainTextArea();
        }
        break;
    default:
        break;
    }
    // The base filter lets every event go on to its target, so nothing watched is swallowed here.
    return QMainWindow::eventFilter(watched, event);
}

} // namespace workbench
