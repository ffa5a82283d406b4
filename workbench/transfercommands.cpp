// TransferCommands: import and export. Library files are copied into the
// category and out of it byte for byte (librarytransfer.h); text files become
// entries through the window's addEntry; the main text of the entry shown is
// saved as a text file. Every file dialog starts in the user's desktop folder.
#include "workbench/transfercommands.h"

#include "platform/desktop.h"
#include "platform/filedialogs.h"
#include "platform/prompts.h"
#include "platform/qtstrings.h"
#include "workbench/librarymanagement.h"
#include "workbench/libraryselector.h"
#include "workbench/librarytransfer.h"
#include "workbench/mainwindow.h"

#include <QComboBox>
#include <QFileInfo>
#include <QTextEdit>
#include <exception>
#include <system_error>

namespace workbench {
namespace {

QString FileName(const QString& path) {
    return QFileInfo(path).fileName();
}

} // namespace

TransferCommands::TransferCommands(MainWindow& window)
    : QObject(&window), m_window(window), m_ui(window.ui()), m_model(window.model()) {
    const CommandRunner& commands = window.commands();
    commands.bind({m_ui.actionImportLibraries}, [this] { importLibraries(); });
    commands.bind({m_ui.actionExportLibrary}, [this] { exportLibrary(); });
    commands.bind(
        {m_ui.actionImportTextFiles}, [this] { importTextFiles(); },
        [this] { return IsCategory(m_model.currentCategory()); });
    commands.bind({m_ui.actionSaveAsText}, [this] { saveAsText(); });
}

void TransferCommands::importLibraries() {
    platform::Prompts& prompts = m_window.services().prompts;
    if (!IsCategory(m_model.currentCategory())) {
        prompts.information(QStringLiteral("当前是搜索界面,所以不能导入!"));
        return;
    }
    const QStringList paths = m_window.fileDialogs().openFileNames(
        QStringLiteral("导入单个或多个库文件"), m_window.services().desktop.desktopFolder(),
        QString(), QStringLiteral("诗词库文件[*.qmc,*.qmu]|*.qmc;*.qmu"));
    if (paths.isEmpty()) {
        return;
    }
    for (const QString& path : paths) {
        ImportResult result = ImportLibraryFile(m_model.categoryFolder(), platform::ToPath(path));
        if (result.outcome == ImportOutcome::NameTaken) {
            // The library there stays; the user may take the file in
            // under a free name instead.
            const std::string free = FreeLibraryName(m_model.categoryFolder(), result.name,
                                                     SelectorNames(m_ui.librarySelector));
            if (!prompts.confirm(QStringLiteral("库“%1”已经存在。要以“%2”为名导入 %3 吗？")
                                     .arg(QString::fromStdString(result.name),
                                          QString::fromStdString(free), FileName(path)),
                                 platform::ConfirmButtons::YesNoCancel)) {
                continue;
            }
            result = ImportLibraryFile(m_model.categoryFolder(), platform::ToPath(path), free);
        }
        switch (result.outcome) {
        case ImportOutcome::Missing:
            continue;
        case ImportOutcome::NotALibrary:
            prompts.information(FileName(path) + QStringLiteral(" 不是有效的诗词库文件,没有复制!"));
            continue;
        case ImportOutcome::Failed:
        case ImportOutcome::NameTaken:
            prompts.information(FileName(path) + QStringLiteral(" 复制失败!"));
            continue;
        case ImportOutcome::Copied:
            break;
        }
        // A name listed without its file now has one: it is selected, not
        // listed a second time.
        const QString name = QString::fromStdString(result.name);
        QStringList names = SelectorItems(m_ui.librarySelector);
        int row = -1;
        for (int i = 0; i < names.size() && row < 0; ++i) {
            if (SameLibraryName(names[i].toStdString(), result.name)) {
                row = i;
            }
        }
        if (row < 0) {
            names << name;
            row = int(names.size()) - 1;
        }
        SetSelectorNames(m_ui.librarySelector, m_ui.pageArrows, names, row);
        WriteCategoryCatalog(m_model.categoryFolder(), SelectorNames(m_ui.librarySelector));
        // A library that cannot be loaded is reported; the files after it
        // are still imported.
        m_window.commands().guarded([this] { m_window.changeLibrary(); });
        prompts.information(FileName(path) + QStringLiteral(" 复制成功!"));
    }
    WriteCategoryCatalog(m_model.categoryFolder(), SelectorNames(m_ui.librarySelector));
}

void TransferCommands::exportLibrary() {
    platform::Prompts& prompts = m_window.services().prompts;
    if (!IsCategory(m_model.currentCategory())) {
        prompts.information(QStringLiteral("当前是搜索界面,所以不能导出!"));
        return;
    }
    // Only a library of the category shown is exported, never one still in
    // memory from another category.
    const bool loaded = m_model.libraryLoaded();
    const std::filesystem::path source = m_model.libraryPath();
    const QString sourceName = loaded ? platform::FromPath(source.filename()) : QString();
    const QString target = m_window.fileDialogs().saveFileName(
        QStringLiteral("导出当前库文件"), m_window.services().desktop.desktopFolder(), sourceName,
        QStringLiteral("诗词库文件[*.qmc]|*.qmc"));
    std::error_code error;
    if (target.isEmpty() || !loaded || !std::filesystem::is_regular_file(source, error)) {
        return;
    }
    bool exported = false;
    try {
        exported = ExportLibraryFile(source, platform::ToPath(target));
    } catch (const std::exception&) {
        exported = false; // reported below like any failed copy
    }
    prompts.information(sourceName +
                        (exported ? QStringLiteral(" 导出成功!") : QStringLiteral(" 导出失败!")));
    if (exported) {
        m_window.showFeedback(QStringLiteral("已导出到：") + target);
    }
}

void TransferCommands::importTextFiles() {
    // The entries go into the library of the category shown, never into one
    // still in memory from before.
    if (!m_model.libraryLoaded()) {
        m_window.services().prompts.information(
            QStringLiteral("当前没有打开本类别的诗词库,所以不能导入文本文件!"));
        return;
    }
    const QStringList paths = m_window.fileDialogs().openFileNames(
        QStringLiteral("导入文本文件"), m_window.services().desktop.desktopFolder(), QString(),
        QStringLiteral("文本文件[*.txt,*.rtf]|*.txt;*.rtf"));
    for (const QString& path : paths) {
        m_window.addEntry(path, true);
    }
}

void TransferCommands::saveAsText() {
    const QString target = m_window.fileDialogs().saveFileName(
        QStringLiteral("另存为文本文件"), m_window.services().desktop.desktopFolder(), QString(),
        QStringLiteral("文本文件[*.txt]|*.txt"));
    if (target.isEmpty()) {
        return;
    }
    SaveTextFile(platform::ToPath(target), m_ui.mainText->toPlainText().toStdU16String());
    m_window.showFeedback(QStringLiteral("已保存为文本文件：") + target);
}

} // namespace workbench
