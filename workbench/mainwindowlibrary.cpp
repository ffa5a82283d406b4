// The main window: library management. New library, rename, delete and the
// sort dialog LibrarySortDialog. The file work is done by librarymanagement.h; the
// handlers ask, keep the library selector in step with the folder and write
// the catalog from the selector, so that after every command the folder, the
// catalog and the selector agree. A name that is taken, a name that cannot
// be a library name and a rename or delete that fails are told to the user.
#include "platform/prompts.h"
#include "platform/waitcursor.h"
#include "storage/catalog.h"
#include "storage/errors.h"
#include "workbench/controls.h"
#include "workbench/librarymanagement.h"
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
    for (QAction* item : {m_ui.N50, m_ui.N18}) {
        connect(item, &QAction::triggered, this, [this] { NewKuExecute(); });
    }
    for (QAction* item : {m_ui.N51, m_ui.RnameKu}) {
        connect(item, &QAction::triggered, this, [this] { RnameKuClick(); });
    }
    for (QAction* item : {m_ui.N52, m_ui.DelKu}) {
        connect(item, &QAction::triggered, this, [this] { DelKuClick(); });
    }
    for (QAction* item : {m_ui.N53, m_ui.PaiXu}) {
        connect(item, &QAction::triggered, this, [this] { PaiXuClick(); });
    }
    connect(m_ui.DaoRu1, &QAction::triggered, this, [this] { DaoRu1Click(); });
    connect(m_ui.DaoChu1, &QAction::triggered, this, [this] { DaoChu1Click(); });
    connect(m_ui.DaoRuTxt1, &QAction::triggered, this, [this] { DaoRuTxt1Click(); });
    connect(m_ui.SaveAsTxt1, &QAction::triggered, this, [this] { SaveAsTxt1Click(); });
}

QStringList MainWindow::selectorItems() const {
    QStringList items;
    for (int row = 0; row < m_ui.List->count(); ++row) {
        items << m_ui.List->itemText(row);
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
        const QSignalBlocker blocker(m_ui.List);
        m_ui.List->clear();
        m_ui.List->addItems(names);
        m_ui.List->setCurrentIndex(current);
    }
    m_ui.List->view()->setMinimumWidth(m_ui.List->view()->sizeHintForColumn(0) +
                                       m_ui.List->view()->verticalScrollBar()->sizeHint().width() +
                                       8);
    m_ui.bsSkinUpDown1->setMaximum(int(names.size()) - 1);
    m_ui.bsSkinUpDown1->setPosition(std::max(current, 0));
    m_ui.List->update();
}

void MainWindow::rewriteCatalog() {
    WriteCategoryCatalog(m_model.categoryFolder(), selectorNames());
}

void MainWindow::NewKuExecute() {
    if (m_loading || !IsCategory(m_model.currentCategory())) {
        return;
    }
    ResetScrollBars();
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

void MainWindow::RnameKuClick() {
    if (m_loading || !IsCategory(m_model.currentCategory()) || m_ui.List->currentIndex() < 0) {
        return;
    }
    const QString oldName = m_ui.List->currentText();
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
        m_ui.List->setItemText(m_ui.List->currentIndex(), newName);
        if (m_shownLibrary == oldName) {
            m_shownLibrary = newName;
        }
        m_ui.List->repaint();
        rewriteCatalog();
    });
}

void MainWindow::DelKuClick() {
    const int index = m_ui.List->currentIndex();
    if (m_loading || !IsCategory(m_model.currentCategory()) || index < 0 ||
        index >= m_ui.List->count() || m_ui.List->count() < 2 ||
        m_ui.List->currentText().isEmpty()) {
        return;
    }
    const QString name = m_ui.List->currentText();
    if (!m_services.prompts.confirm(QStringLiteral("真的要删除库 ") + Bracketed(name) +
                                        QStringLiteral(" 吗??"),
                                    platform::ConfirmButtons::YesNoCancel)) {
        return;
    }
    guarded([&] {
        const std::filesystem::path file = m_model.LibraryFile(name.toStdString());
        try {
            DeleteLibraryFile(m_model.categoryFolder(), name.toStdString());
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

void MainWindow::PaiXuClick() {
    if (m_loading || !IsCategory(m_model.currentCategory()) || m_ui.List->count() < 1 ||
        m_ui.List->currentIndex() < 0) {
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
