// FindCommands: find and replace in the active editor. The find dialog
// (查找..., Ctrl+F), one more step with F3 (查找下一个) and the replace dialog
// (替换..., Ctrl+H); 繁简通搜 of the search panel governs all of them.
#pragma once

#include "workbench/findstep.h"

#include <QObject>
#include <QString>
#include <string_view>

class QTextEdit;

namespace workbench {

class FindDialog;
class MainWindow;
struct MainWindowUi;
class ReplaceDialog;
struct Services;
class WorkbenchModel;

class FindCommands final : public QObject {
    Q_OBJECT
public:
    /// Binds 查找..., 查找下一个 and 替换...; a child of `window`, which
    /// also owns the dialogs.
    explicit FindCommands(MainWindow& window);

    /// The find dialog, made on first use and kept with its text and options
    /// (F3 searches for its text).
    FindDialog& findDialog();

private:
    void find();
    void findNext();
    void replace();
    /// Whether 替换... applies: the active editor takes typing and shows the
    /// stored text.
    bool replaceApplies() const;
    ReplaceDialog& replaceDialog();
    /// One forward step of the search for `text` in the active editor, from
    /// the end of its selection: selects the next occurrence, focuses the
    /// editor and returns true. False at once with an empty text or no active
    /// editor; false with a beep when nothing more is found.
    bool findStep(const QString& text, FindOptions options);
    /// The find dialog's options with 繁简通搜 of the search panel.
    FindOptions findOptions(FindOptions dialogOptions) const;
    /// The pane of the active editor, or null.
    QTextEdit* activeEditorPane() const;
    /// 替换 (`all` false) and 替换全部 (`all` true) of the replace dialog.
    void replaceInActiveEditor(bool all);
    /// After a replace-all in `pane` (text `text`, as the pane has it): the
    /// new text goes into the library as one step of the history.
    void recordReplaceAll(const QTextEdit* pane, std::u16string_view text);

    MainWindow& m_window;
    WorkbenchModel& m_model;
    MainWindowUi& m_ui;
    const Services& m_services;
    FindDialog* m_findDialog = nullptr;
    ReplaceDialog* m_replaceDialog = nullptr;
};

} // namespace workbench
