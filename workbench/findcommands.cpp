// FindCommands: the find dialog (查找..., Ctrl+F), one more step with F3
// (查找下一个), the replace dialog (替换..., Ctrl+H), all in the active editor
// (workbench/findstep.h does the finding). 繁简通搜 of the search panel
// governs all of them. A replace-all becomes one step of the entry history.
#include "workbench/findcommands.h"

#include "platform/desktop.h"
#include "platform/qtstrings.h"
#include "workbench/entryediting.h"
#include "workbench/finddialogs.h"
#include "workbench/mainwindow.h"
#include "workbench/mainwindowui.h"
#include "workbench/searchpanel.h"
#include "workbench/workbenchmodel.h"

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

FindCommands::FindCommands(MainWindow& window)
    : QObject(&window), m_window(window), m_model(window.model()), m_ui(window.ui()),
      m_services(window.services()) {
    const CommandRunner& commands = window.commands();
    commands.bind({m_ui.actionFind}, [this] { find(); });
    commands.bind({m_ui.actionFindNext}, [this] { findNext(); });
    commands.bind(
        {m_ui.actionReplace}, [this] { replace(); }, [this] { return replaceApplies(); });
}

QTextEdit* FindCommands::activeEditorPane() const {
    switch (m_model.activeEditor()) {
    case 1:
        return m_ui.mainText;
    case 2:
        return m_ui.noteText;
    default:
        return nullptr;
    }
}

FindDialog& FindCommands::findDialog() {
    if (m_findDialog == nullptr) {
        m_findDialog = new FindDialog(&m_window);
        connect(m_findDialog, &FindDialogBase::findNextClicked, this,
                [this] { findStep(m_findDialog->findText(), m_findDialog->options()); });
    }
    return *m_findDialog;
}

ReplaceDialog& FindCommands::replaceDialog() {
    if (m_replaceDialog == nullptr) {
        m_replaceDialog = new ReplaceDialog(&m_window);
        connect(m_replaceDialog, &FindDialogBase::findNextClicked, this,
                [this] { findStep(m_replaceDialog->findText(), m_replaceDialog->options()); });
        connect(m_replaceDialog, &ReplaceDialog::replaceClicked, this, [this](bool all) {
            m_window.commands().guarded([this, all] { replaceInActiveEditor(all); });
        });
    }
    return *m_replaceDialog;
}

FindOptions FindCommands::findOptions(FindOptions dialogOptions) const {
    // Panes shown in another script than stored are searched on folded text
    // too, so a term typed as stored or as shown finds what is shown.
    dialogOptions.foldScripts =
        m_ui.searchPanel->foldScripts() ||
        (m_window.panesShowConverted() && m_window.shownScript().converting());
    return dialogOptions;
}

bool FindCommands::findStep(const QString& text, FindOptions options) {
    QTextEdit* pane = activeEditorPane();
    if (text.isEmpty() || pane == nullptr) {
        return false;
    }
    options = findOptions(options);
    PaneEditor editor(pane);
    const bool found = FindStepIn(editor, platform::ToU16(text), options);
    if (!found) {
        m_services.desktop.beep();
        m_window.showFeedback(QStringLiteral("未找到"));
    }
    pane->setFocus();
    return found;
}

void FindCommands::find() {
    FindDialog& dialog = findDialog();
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
    dialog.FindEdit->setFocus();
    dialog.FindEdit->selectAll();
}

void FindCommands::findNext() {
    // Without the dialog ever shown there is no text: nothing happens.
    const FindDialog& dialog = findDialog();
    findStep(dialog.findText(), dialog.options());
}

bool FindCommands::replaceApplies() const {
    const QTextEdit* pane = activeEditorPane();
    return pane != nullptr && !pane->isReadOnly() && !m_window.panesShowConverted();
}

void FindCommands::replace() {
    ReplaceDialog& dialog = replaceDialog();
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
    dialog.FindEdit->setFocus();
    dialog.FindEdit->selectAll();
}

void FindCommands::replaceInActiveEditor(bool all) {
    QTextEdit* pane = activeEditorPane();
    const ReplaceDialog& dialog = replaceDialog();
    // A pane that became read-only while the dialog stayed open (the mode,
    // another library or the search view) is not changed: its text could
    // never be stored and would only hide the library's text.
    // Nor is converted text: replacing in it would store the conversion.
    if (dialog.findText().isEmpty() || !replaceApplies()) {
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
        m_window.storeEdits();
        const ReplaceAllResult result = ReplaceAllIn(editor, term, replacement, options);
        if (result.replaced > 0) {
            recordReplaceAll(pane, editor.text());
        }
        if (result.endedNotFound) {
            m_services.desktop.beep();
        }
        m_window.showFeedback(QStringLiteral("已替换 %1 处").arg(result.replaced));
    } else if (!ReplaceNextIn(editor, term, replacement, options)) {
        m_services.desktop.beep();
        m_window.showFeedback(QStringLiteral("未找到"));
    }
    pane->setFocus();
}

void FindCommands::recordReplaceAll(const QTextEdit* pane, std::u16string_view text) {
    const int entry = m_model.entryIndex();
    if (!IsCategory(m_model.currentCategory()) || !m_model.CanStore(entry) ||
        m_model.mode() != Mode::ReadWrite) {
        return; // stays typing in the pane, stored as typing is
    }
    const EntryText which = pane == m_ui.noteText ? EntryText::Note : EntryText::MainText;
    ReplaceEntryText(m_model, entry, which, PaneTextToLines(text));
    pane->document()->setModified(false);
    m_window.syncSaveAction();
}

} // namespace workbench
