// The main window: library management. New library, rename, delete and the
// sort dialog LibrarySortDialog. The file work is done by librarymanagement.h; the
// handlers ask, keep the library selector in step with the folder and write
// the catalog from the selector, so that after every command the folder, the
// catalog and the selector agree. A name that is taken, a name that cannot
// be a library name and a rename or delete that fails are told to the user.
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
#include <QListView>
#include <QScrollBar>
#include <QSignalBlocker>

namespace workbench {
namespace {

const QString kNewLibraryPrompt = QStringLiteral("请输入你想新建的名称:");
const QString kRenameLibraryPrompt = QStringLiteral("请输入新的库名称:");
const QString kSaveAsNewPrompt = QStringLiteral("请输入新库的名称:");

QString Bracketed(const QString& name) {
    return QStringLiteral("[") + name + QStringLiteral("]");
}

/// Whether `name` is listed in the selector or the catalog (the two agree
/// but for a catalog write that failed).
bool NameTaken(const std::vector<std::string>& selector,
               const std::filesystem::path& categoryFolder, const std::string& name) {
    for (const std::string& listed : selector) {
        if (SameLibraryName(listed, name)) {
            return true;
        }
    }
    return CatalogListsName(categoryFolder, name);
}

} // namespace

void MainWindow::connectLibraryHandlers() {
    bind({m_ui.actionNewLibrary}, &MainWindow::onNewLibrary);
    bind({m_ui.actionRenameLibrary}, &MainWindow::onRenameLibrary);
    bind({m_ui.actionDeleteLibrary, m_ui.libraryMenuDelete}, &MainWindow::onDeleteLibrary);
    bind({m_ui.actionSortLibraries, m_ui.libraryMenuSort}, &MainWindow::onSortLibraries);
    bind({m_ui.actionImportLibraries}, &MainWindow::onImportLibraries);
    bind({m_ui.actionExportLibrary}, &MainWindow::onExportLibrary);
    bind({m_ui.actionImportTextFiles}, &MainWindow::onImportTextFiles);
    bind({m_ui.actionImportDataset}, &MainWindow::onImportDataset);
    bind({m_ui.actionSaveAsText}, &MainWindow::onSaveAsText);
}

QStringList MainWindow::selectorItems() const {
    QStringList items;
    for (int row = 0; row < m_ui.librarySelector->count(); ++row) {
        items << m_ui.librarySelector->itemText(row);
    }
    return items;
}

std::vector<std::string> MainWindow::selectorNames() const {
    std::vector<std::string> names;
    for (const QString& item : selectorItems()) {
        names.push_back(item.toStdString());
    }
    return names;
}

void MainWindow::setSelectorNames(const QStringList& names, int current) {
    {
        const QSignalBlocker blocker(m_ui.librarySelector);
        m_ui.librarySelector->clear();
        m_ui.librarySelector->addItems(names);
        m_ui.librarySelector->setCurrentIndex(current);
    }
    m_ui.librarySelector->view()->setMinimumWidth(
        m_ui.librarySelector->view()->sizeHintForColumn(0) +
        m_ui.librarySelector->view()->verticalScrollBar()->sizeHint().width() + 8);
    m_ui.pageArrows->setMaximum(int(names.size()) - 1);
    m_ui.pageArrows->setPosition(std::max(current, 0));
    m_ui.librarySelector->update();
}

void MainWindow::rewriteCatalog() {
    WriteCategoryCatalog(m_model.categoryFolder(), selectorNames());
}

void MainWindow::onNewLibrary() {
    if (m_loading || !IsCategory(m_model.currentCategory())) {
        return;
    }
    resetScrollBars();
    const QString name =
        m_services.prompts.inputBox(m_applicationTitle, kNewLibraryPrompt, QString());
    if (name.isEmpty()) {
        return;
    }
    guarded([&] {
        const std::string utf8 = name.toStdString();
        if (NameTaken(selectorNames(), m_model.categoryFolder(), utf8)) {
            m_services.prompts.information(QStringLiteral("库 ") + Bracketed(name) +
                                           QStringLiteral(" 已经存在!"));
            return;
        }
        // Checked before anything is saved or written: a name that cannot
        // be a file name never leaves a half-made library behind.
        if (const auto problem = storage::LibraryNameProblem(utf8)) {
            m_services.prompts.information(QStringLiteral("“") + name +
                                           QStringLiteral("”不能作为库名：") +
                                           QString::fromStdString(*problem));
            return;
        }
        saveLibrary();
        // The new library is written straight to its own file; the library
        // in memory is replaced only by loading that file.
        if (!CreateLibraryFile(m_model.categoryFolder(), utf8)) {
            rewriteCatalog();
            reloadLibrary();
            m_services.prompts.information(QStringLiteral("库文件 ") +
                                           Bracketed(name + QStringLiteral(".qmc")) +
                                           QStringLiteral(" 已经存在!"));
            return;
        }
        QStringList names = selectorItems();
        names << name;
        setSelectorNames(names, int(names.size()) - 1);
        rewriteCatalog();
        changeLibrary();
    });
}

void MainWindow::saveLibraryAsNew() {
    const std::filesystem::path saved = m_model.libraryPath();
    const QString base = platform::FromPath(saved.stem());
    // Proposed: the first of "名（副本）", "名（副本2）", … that is free.
    QString proposed;
    for (int number = 1;; ++number) {
        proposed = base + QStringLiteral("（副本") +
                   (number > 1 ? QString::number(number) : QString()) + QStringLiteral("）");
        const std::string utf8 = proposed.toStdString();
        std::error_code error;
        if (!NameTaken(selectorNames(), m_model.categoryFolder(), utf8) &&
            !std::filesystem::exists(m_model.LibraryFile(utf8), error)) {
            break;
        }
    }
    const QString name =
        m_services.prompts.inputBox(m_applicationTitle, kSaveAsNewPrompt, proposed);
    if (name.isEmpty()) {
        throw SaveCancelled();
    }
    const std::string utf8 = name.toStdString();
    if (NameTaken(selectorNames(), m_model.categoryFolder(), utf8)) {
        m_services.prompts.information(QStringLiteral("库 ") + Bracketed(name) +
                                       QStringLiteral(" 已经存在!"));
        throw SaveCancelled();
    }
    if (const auto problem = storage::LibraryNameProblem(utf8)) {
        m_services.prompts.information(QStringLiteral("“") + name +
                                       QStringLiteral("”不能作为库名：") +
                                       QString::fromStdString(*problem));
        throw SaveCancelled();
    }
    if (!m_model.WriteLibraryAs(utf8)) {
        m_services.prompts.information(QStringLiteral("库文件 ") +
                                       Bracketed(name + QStringLiteral(".qmc")) +
                                       QStringLiteral(" 已经存在!"));
        throw SaveCancelled();
    }
    // Listed like a library made with 新建库. The selector moves to it only
    // when it showed the library saved; during a change of library it keeps
    // the one about to be loaded.
    QStringList names = selectorItems();
    const int current = m_ui.librarySelector->currentIndex();
    const bool showedSaved =
        current >= 0 &&
        m_model.LibraryFile(SelectedLibraryName(m_ui.librarySelector).toStdString()) == saved;
    names << name;
    setSelectorNames(names, showedSaved ? int(names.size()) - 1 : current);
    if (showedSaved) {
        m_shownLibrary = name;
    }
    rewriteCatalog();
}

void MainWindow::onRenameLibrary() {
    if (m_loading || !IsCategory(m_model.currentCategory()) ||
        m_ui.librarySelector->currentIndex() < 0) {
        return;
    }
    const QString oldName = SelectedLibraryName(m_ui.librarySelector);
    const QString newName =
        m_services.prompts.inputBox(m_applicationTitle, kRenameLibraryPrompt, oldName);
    // A change of letter case alone is not applied.
    if (newName.isEmpty() || SameLibraryName(newName.toStdString(), oldName.toStdString())) {
        return;
    }
    guarded([&] {
        const std::string utf8 = newName.toStdString();
        if (NameTaken(selectorNames(), m_model.categoryFolder(), utf8)) {
            m_services.prompts.information(QStringLiteral("库 ") + Bracketed(newName) +
                                           QStringLiteral(" 已经存在!"));
            return;
        }
        saveLibrary();
        // Only the file of the selected name is renamed: when it is missing
        // nothing moves, whatever library is in memory.
        const std::filesystem::path from = m_model.LibraryFile(oldName.toStdString());
        std::filesystem::path to;
        try {
            const platform::WaitCursor wait;
            to = RenameLibraryFile(m_model.categoryFolder(), oldName.toStdString(), utf8);
        } catch (const storage::Error& failure) {
            m_services.prompts.information(QStringLiteral("库 ") + Bracketed(oldName) +
                                           QStringLiteral(" 重命名失败: ") +
                                           QString::fromUtf8(failure.what()));
            return;
        }
        m_model.LibraryFileMoved(from, to);
        m_ui.librarySelector->setItemText(m_ui.librarySelector->currentIndex(), newName);
        if (m_shownLibrary == oldName) {
            m_shownLibrary = newName;
        }
        m_ui.librarySelector->repaint();
        rewriteCatalog();
    });
}

void MainWindow::onDeleteLibrary() {
    const int index = m_ui.librarySelector->currentIndex();
    if (m_loading || !IsCategory(m_model.currentCategory()) || index < 0 ||
        index >= m_ui.librarySelector->count() || m_ui.librarySelector->count() < 2 ||
        SelectedLibraryName(m_ui.librarySelector).isEmpty()) {
        return;
    }
    const QString name = SelectedLibraryName(m_ui.librarySelector);
    if (!m_services.prompts.confirm(QStringLiteral("真的要删除库 ") + Bracketed(name) +
                                        QStringLiteral(" 吗??库文件将移到回收站。"),
                                    platform::ConfirmButtons::YesNoCancel)) {
        return;
    }
    guarded([&] {
        const std::filesystem::path file = m_model.LibraryFile(name.toStdString());
        try {
            const std::filesystem::path existing =
                ExistingLibraryFile(m_model.categoryFolder(), name.toStdString());
            // Without a trash that takes the file (another device, no
            // rights), the user decides again: it would be gone for good.
            if (!platform::MoveToTrash(platform::FromPath(existing))) {
                if (!m_services.prompts.confirm(
                        QStringLiteral("库 ") + Bracketed(name) +
                            QStringLiteral(" 无法移到回收站。要永久删除它吗?删除后无法恢复。"),
                        platform::ConfirmButtons::YesNoCancel)) {
                    return;
                }
                DeleteLibraryFile(m_model.categoryFolder(), name.toStdString());
            }
        } catch (const storage::Error& failure) {
            m_services.prompts.information(QStringLiteral("库 ") + Bracketed(name) +
                                           QStringLiteral(" 删除失败: ") +
                                           QString::fromUtf8(failure.what()));
            return;
        }
        // Edits of the deleted library are dropped, not saved: nothing may
        // write it back.
        if (m_model.libraryLoaded() && m_model.libraryPath() == file) {
            m_model.DropLibrary();
            m_titles.clear();
            m_shownRow = -1;
            clearPanes();
        }
        clearModifiedMarks();
        syncSaveAction();
        updatePaneWritability();

        QStringList names = selectorItems();
        names.removeAt(index);
        setSelectorNames(names, 0);
        m_shownLibrary.clear();
        rewriteCatalog();
        changeLibrary();
    });
}

void MainWindow::onSortLibraries() {
    if (m_loading || !IsCategory(m_model.currentCategory()) || m_ui.librarySelector->count() < 1 ||
        m_ui.librarySelector->currentIndex() < 0) {
        return;
    }
    QStringList sorted;
    {
        LibrarySortDialog dialog(selectorItems(), this);
        if (dialog.exec() != QDialog::Accepted) {
            return;
        }
        sorted = dialog.lines();
    }
    guarded([&] {
        setSelectorNames(sorted, 0);
        rewriteCatalog();
        changeLibrary();
    });
}

} // namespace workbench
