// The main window's find and replace: the find dialog (查找..., Ctrl+F), one
// more step with F3 (查找下一个), the replace dialog (替换..., Ctrl+H), all in
// the active editor (workbench/findstep.h does the finding). 繁简通搜 of the
// search panel governs all of them.
#include "platform/desktop.h"
#include "platform/qtstrings.h"
#include "workbench/finddialogs.h"
#include "workbench/mainwindow.h"
#include "workbench/searchpanel.h"

#include <QAction>
#include <QLineEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace workbench {
namespace {

/// A text pane as find and replace see it: its raw text (a line break is one
/// paragraph separator), so positions are the pane's cursor positions.
class PaneEditor final : public EditorText {
public:
    explicit PaneEditor(QTextEdit* pane) : m_pane(pane) {}

    std::u16string text() const override {
        return platform::ToU16(m_pane->document()->toRawText());
    }
    std::size_t selectionStart() const override {
        return std::size_t(m_pane->textCursor().selectionStart());
    }
    std::size_t selectionEnd() const override {
        return std::size_t(m_pane->textCursor().selectionEnd());
    }
    void select(std::size_t start, std::size_t length) override {
        QTextCursor cursor = m_pane->textCursor();
        cursor.setPosition(int(start));
        cursor.setPosition(int(start + length), QTextCursor::KeepAnchor);
        m_pane->setTextCursor(cursor);
    }
    void replaceSelection(std::u16string_view text) override {
        QTextCursor cursor = m_pane->textCursor();
        cursor.insertText(platform::FromU16(text));
        m_pane->setTextCursor(cursor);
    }
    void replaceAll(std::u16string_view text) override {
        // One change, so one undo takes it back.
        QTextCursor cursor(m_pane->document());
        cursor.beginEditBlock();
        cursor.select(QTextCursor::Document);
        cursor.insertText(platform::FromU16(text));
        cursor.endEditBlock();
    }
    void setCaret(std::size_t position) override {
        QTextCursor cursor = m_pane->textCursor();
        cursor.setPosition(int(position));
        m_pane->setTextCursor(cursor);
    }

private:
    QTextEdit* m_pane;
};

} // namespace

void MainWindow::connectFindAndBookmarkHandlers() {
    bind({m_ui.actionFind}, &MainWindow::onFind);
    bind({m_ui.actionFindNext}, &MainWindow::onFindNext);
    bind({m_ui.actionReplace}, &MainWindow::onReplace);
    bind({m_ui.actionAddBookmark}, &MainWindow::onAddBookmark);
    bind({m_ui.actionDeleteBookmarks}, &MainWindow::onDeleteBookmarks);
}

QTextEdit* MainWindow::activeEditorPane() const {
    switch (m_model.activeEditor()) {
    case 1:
        return m_ui.mainText;
    case 2:
        return m_ui.noteText;
    default:
        return nullptr;
    }
}

FindDialog& MainWindow::findDialog() {
    if (m_findDialog == nullptr) {
        m_findDialog = new FindDialog(this);
        connect(m_findDialog, &FindDialogBase::findNextClicked, this,
                &MainWindow::onFindDialogNext);
    }
    return *m_findDialog;
}

ReplaceDialog& MainWindow::replaceDialog() {
    if (m_replaceDialog == nullptr) {
        m_replaceDialog = new ReplaceDialog(this);
        connect(m_replaceDialog, &FindDialogBase::findNextClicked, this,
                &MainWindow::onReplaceDialogNext);
        connect(m_replaceDialog, &ReplaceDialog::replaceClicked, this,
                &MainWindow::onReplaceDialogReplace);
    }
    return *m_replaceDialog;
}

FindOptions MainWindow::findOptions(FindOptions dialogOptions) const {
    // Panes shown in another script than stored are searched on folded text
    // too, so a term typed as stored or as shown finds what is shown.
    dialogOptions.foldScripts =
        m_ui.searchPanel->foldScripts() || (panesShowConverted() && shownScript().converting());
    return dialogOptions;
}

bool MainWindow::findStep(const QString& text, FindOptions options) {
    QTextEdit* pane = activeEditorPane();
    if (text.isEmpty() || pane == nullptr) {
        return false;
    }
    options = findOptions(options);
    PaneEditor editor(pane);
    const bool found = FindStepIn(editor, platform::ToU16(text), options);
    if (!found) {
        m_services.desktop.beep();
        showFeedback(QStringLiteral("未找到"));
    }
    pane->setFocus();
    return found;
}

void MainWindow::onFind() {
    FindDialog& dialog = findDialog();
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
    dialog.FindEdit->setFocus();
    dialog.FindEdit->selectAll();
}

void MainWindow::onFindNext() {
    // Without the dialog ever shown there is no text: nothing happens.
    const FindDialog& dialog = findDialog();
    findStep(dialog.findText(), dialog.options());
}

void MainWindow::onReplace() {
    const QTextEdit* pane = activeEditorPane();
    if (pane == nullptr || pane->isReadOnly() || panesShowConverted()) {
        return;
    }
    ReplaceDialog& dialog = replaceDialog();
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
    dialog.FindEdit->setFocus();
    dialog.FindEdit->selectAll();
}

void MainWindow::onFindDialogNext() {
    findStep(findDialog().findText(), findDialog().options());
}

void MainWindow::onReplaceDialogNext() {
    findStep(replaceDialog().findText(), replaceDialog().options());
}

void MainWindow::onReplaceDialogReplace(bool all) {
    guarded([this, all] { replaceInActiveEditor(all); });
}

void MainWindow::replaceInActiveEditor(bool all) {
    QTextEdit* pane = activeEditorPane();
    const ReplaceDialog& dialog = replaceDialog();
    // A pane that became read-only while the dialog stayed open (the mode,
    // another library or the search view) is not changed: its text could
    // never be stored and would only hide the library's text.
    // Nor is converted text: replacing in it would store the conversion.
    if (pane == nullptr || dialog.findText().isEmpty() || pane->isReadOnly() ||
        panesShowConverted()) {
        return;
    }
    PaneEditor editor(pane);
    const std::u16string term = platform::ToU16(dialog.findText());
    const std::u16string replacement = platform::ToU16(dialog.replaceText());
    const FindOptions options = findOptions(dialog.options());
    pane->setFocus();
    if (all) {
        // Typing so far goes into the library first: the replace-all is one
        // step of the entry commands' history, and undoing it keeps that.
        storeEdits();
        const ReplaceAllResult result = ReplaceAllIn(editor, term, replacement, options);
        if (result.replaced > 0) {
            recordReplaceAll(pane, editor.text());
        }
        if (result.endedNotFound) {
            m_services.desktop.beep();
        }
        showFeedback(QStringLiteral("已替换 %1 处").arg(result.replaced));
    } else if (!ReplaceNextIn(editor, term, replacement, options)) {
        m_services.desktop.beep();
        showFeedback(QStringLiteral("未找到"));
    }
    pane->setFocus();
}

} // namespace workbench
