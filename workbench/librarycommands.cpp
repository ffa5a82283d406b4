// LibraryCommands: new library, rename, delete and the sort dialog
// LibrarySortDialog. The file work is done by librarymanagement.h; the
// commands ask, keep the library selector in step with the folder and write
// the catalog from the selector, so that after every command the folder, the
// catalog and the selector agree. A name that is taken, a name that cannot
// be a library name and a rename or delete that fails are told to the user.
#include "workbench/librarycommands.h"

#include "platform/desktop.h"
#include "platform/prompts.h"
#include "platform/qtstrings.h"
#include "platform/waitcursor.h"
#include "storage/catalog.h"
#include "storage/errors.h"
#include "workbench/controls.h"
#include "workbench/librarymanagement.h"
#include "workbench/libraryselector.h"
#include "workbench/librarysortdialog.h"
#include "workbench/mainwindow.h"

#include <QAction>
#include <QComboBox>

namespace workbench {
namespace {

const QString kNewLibraryPrompt = QStringLiteral("请输入你想新建的名称:");
const QString kRenameLibraryPrompt = QStringLiteral("请输入新的库名称:");

QString Bracketed(const QString& name) {
    return QStringLiteral("[") + name + QStringLiteral("]");
}

} // namespace

LibraryCommands::LibraryCommands(MainWindow& window)
    : QObject(&window), m_window(window), m_ui(window.ui()), m_model(window.model()) {
    const CommandRunner& commands = window.commands();
    commands.bind(
        {m_ui.actionNewLibrary}, [this] { newLibrary(); }, [this] { return inCategory(); });
    commands.bind(
        {m_ui.actionRenameLibrary}, [this] { renameLibrary(); },
        [this] { return inCategory() && m_ui.librarySelector->currentIndex() >= 0; });
    commands.bind(
        {m_ui.actionDeleteLibrary, m_ui.libraryMenuDelete}, [this] { deleteLibrary(); },
        [this] {
            const int index = m_ui.librarySelector->currentIndex();
            return inCategory() && index >= 0 && index < m_ui.librarySelector->count() &&
                   m_ui.librarySelector->count() >= 2 &&
                   !SelectedLibraryName(m_ui.librarySelector).isEmpty();
        });
    commands.bind(
        {m_ui.actionSortLibraries, m_ui.libraryMenuSort}, [this] { sortLibraries(); },
        [this] {
            return inCategory() && m_ui.librarySelector->count() >= 1 &&
                   m_ui.librarySelector->currentIndex() >= 0;
        });
}

bool LibraryCommands::inCategory() const {
    return IsCategory(m_model.currentCategory());
}

void LibraryCommands::rewriteCatalog() {
    WriteCategoryCatalog(m_model.categoryFolder(), SelectorNames(m_ui.librarySelector));
}

void LibraryCommands::newLibrary() {
    platform::Prompts& prompts = m_window.services().prompts;
    m_window.resetScrollBars();
    const QString name =
        prompts.inputBox(m_window.applicationTitle(), kNewLibraryPrompt, QString());
    if (name.isEmpty()) {
        return;
    }
    const std::string utf8 = name.toStdString();
    if (LibraryNameTaken(SelectorNames(m_ui.librarySelector), m_model.categoryFolder(), utf8)) {
        prompts.information(QStringLiteral("库 ") + Bracketed(name) + QStringLiteral(" 已经存在!"));
        return;
    }
    // Checked before anything is saved or written: a name that cannot be a
    // file name never leaves a half-made library behind.
    if (const auto problem = storage::LibraryNameProblem(utf8)) {
        prompts.information(QStringLiteral("“") + name + QStringLiteral("”不能作为库名：") +
                            QString::fromStdString(*problem));
        return;
    }
    m_window.saveLibrary();
    // The new library is written straight to its own file; the library in
    // memory is replaced only by loading that file.
    if (!CreateLibraryFile(m_model.categoryFolder(), utf8)) {
        rewriteCatalog();
        m_window.reloadLibrary();
        prompts.information(QStringLiteral("库文件 ") + Bracketed(name + QStringLiteral(".qmc")) +
                            QStringLiteral(" 已经存在!"));
        return;
    }
    QStringList names = SelectorItems(m_ui.librarySelector);
    names << name;
    SetSelectorNames(m_ui.librarySelector, m_ui.pageArrows, names, int(names.size()) - 1);
    rewriteCatalog();
    m_window.changeLibrary();
}

void LibraryCommands::renameLibrary() {
    platform::Prompts& prompts = m_window.services().prompts;
    const QString oldName = SelectedLibraryName(m_ui.librarySelector);
    const QString newName =
        prompts.inputBox(m_window.applicationTitle(), kRenameLibraryPrompt, oldName);
    // A change of letter case alone is not applied.
    if (newName.isEmpty() || SameLibraryName(newName.toStdString(), oldName.toStdString())) {
        return;
    }
    const std::string utf8 = newName.toStdString();
    if (LibraryNameTaken(SelectorNames(m_ui.librarySelector), m_model.categoryFolder(), utf8)) {
        prompts.information(QStringLiteral("库 ") + Bracketed(newName) +
                            QStringLiteral(" 已经存在!"));
        return;
    }
    m_window.saveLibrary();
    // Only the file of the selected name is renamed: when it is missing
    // nothing moves, whatever library is in memory.
    const std::filesystem::path from = m_model.LibraryFile(oldName.toStdString());
    std::filesystem::path to;
    try {
        const platform::WaitCursor wait;
        to = RenameLibraryFile(m_model.categoryFolder(), oldName.toStdString(), utf8);
    } catch (const storage::Error& failure) {
        prompts.information(QStringLiteral("库 ") + Bracketed(oldName) +
                            QStringLiteral(" 重命名失败: ") + QString::fromUtf8(failure.what()));
        return;
    }
    m_model.LibraryFileMoved(from, to);
    m_ui.librarySelector->setItemText(m_ui.librarySelector->currentIndex(), newName);
    if (m_window.shownLibrary() == oldName) {
        m_window.setShownLibrary(newName);
    }
    m_ui.librarySelector->repaint();
    rewriteCatalog();
}

void LibraryCommands::deleteLibrary() {
    platform::Prompts& prompts = m_window.services().prompts;
    const int index = m_ui.librarySelector->currentIndex();
    const QString name = SelectedLibraryName(m_ui.librarySelector);
    if (!prompts.confirm(QStringLiteral("真的要删除库 ") + Bracketed(name) +
                             QStringLiteral(" 吗??库文件将移到回收站。"),
                         platform::ConfirmButtons::YesNoCancel)) {
        return;
    }
    const std::filesystem::path file = m_model.LibraryFile(name.toStdString());
    try {
        const std::filesystem::path existing =
            ExistingLibraryFile(m_model.categoryFolder(), name.toStdString());
        // Without a trash that takes the file (another device, no rights),
        // the user decides again: it would be gone for good.
        if (!platform::MoveToTrash(platform::FromPath(existing))) {
            if (!prompts.confirm(
                    QStringLiteral("库 ") + Bracketed(name) +
                        QStringLiteral(" 无法移到回收站。要永久删除它吗?删除后无法恢复。"),
                    platform::ConfirmButtons::YesNoCancel)) {
                return;
            }
            DeleteLibraryFile(m_model.categoryFolder(), name.toStdString());
        }
    } catch (const storage::Error& failure) {
        prompts.information(QStringLiteral("库 ") + Bracketed(name) +
                            QStringLiteral(" 删除失败: ") + QString::fromUtf8(failure.what()));
        return;
    }
    // Edits of the deleted library are dropped, not saved: nothing may
    // write it back.
    if (m_model.libraryLoaded() && m_model.libraryPath() == file) {
        m_model.DropLibrary();
        m_window.titles().clear();
        m_window.setShownRow(-1);
        m_window.clearPanes();
    }
    m_window.clearModifiedMarks();
    m_window.syncSaveAction();
    m_window.updatePaneWritability();

    QStringList names = SelectorItems(m_ui.librarySelector);
    names.removeAt(index);
    SetSelectorNames(m_ui.librarySelector, m_ui.pageArrows, names, 0);
    m_window.setShownLibrary(QString());
    rewriteCatalog();
    m_window.changeLibrary();
}

void LibraryCommands::sortLibraries() {
    QStringList sorted;
    {
        LibrarySortDialog dialog(SelectorItems(m_ui.librarySelector), &m_window);
        if (dialog.exec() != QDialog::Accepted) {
            return;
        }
        sorted = dialog.lines();
    }
    SetSelectorNames(m_ui.librarySelector, m_ui.pageArrows, sorted, 0);
    rewriteCatalog();
    m_window.changeLibrary();
}

} // namespace workbench
