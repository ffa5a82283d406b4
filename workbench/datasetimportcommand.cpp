// DatasetImportCommand: 文件 → 导入诗词数据集... The chinese-poetry package (its
// .tgz or its unpacked folder) is chosen here, imported by DatasetImportDialog
// on its worker thread, and the category shown is read again afterwards.
#include "workbench/datasetimportcommand.h"

#include "platform/desktop.h"
#include "platform/filedialogs.h"
#include "platform/prompts.h"
#include "platform/qtstrings.h"
#include "storage/poetrypackage.h"
#include "workbench/datasetimportdialog.h"
#include "workbench/mainwindow.h"

#include <QAbstractButton>
#include <QStringList>

namespace workbench {

DatasetImportCommand::DatasetImportCommand(MainWindow& window)
    : QObject(&window), m_window(window) {
    window.commands().bind({window.ui().actionImportDataset}, [this] { importDataset(); });
}

void DatasetImportCommand::suggestImport() {
    // A collection just made on first start holds nothing to read; say where
    // the poems come from instead of leaving an empty window.
    if (poetryimport::CollectionHoldsNoLibrary(m_window.services().collectionRoot)) {
        m_window.showStatus(
            QStringLiteral("诗文集中还没有库：请用“文件 → 导入诗词数据集...”导入诗词"));
    }
}

// The chooser's answer decides the source: 0 takes one .tgz file, 1 takes a folder, and 取消 or any
// other answer leaves `source` empty, so the command ends at the isEmpty check below without
// saving or importing.
void DatasetImportCommand::importDataset() {
    const Services& services = m_window.services();
    const QString title = QStringLiteral("导入诗词数据集");
    const int kind = services.prompts.choose(
        QStringLiteral("导入 chinese-poetry 诗词数据集：请选择 npm 下载的压缩包"
                       "（chinese-poetry-2.0.1.tgz），或已解开的数据集文件夹。"
                       "诗文集中已有库的类别保持不变。"),
        {QStringLiteral("选择压缩包"), QStringLiteral("选择文件夹"), QStringLiteral("取消")});
    QString source;
    if (kind == 0) {
        const QStringList paths = m_window.fileDialogs().openFileNames(
            title, services.desktop.desktopFolder(), QString(),
            QStringLiteral("chinese-poetry 数据集[*.tgz]|*.tgz"));
        // Only the first chosen file is used. An empty list, as when the file dialog is closed,
        // leaves `source` empty and ends the command.
        source = paths.isEmpty() ? QString() : paths.constFirst();
    } else if (kind == 1) {
        source = m_window.fileDialogs().existingFolder(title, services.desktop.desktopFolder());
    }
    if (source.isEmpty()) {
        return;
    }
    // Edits reach the disk first (a failure ends the command): the category
    // shown is read again afterwards.
    m_window.saveLibrary();
    DatasetImportDialog dialog(services.prompts, platform::ToPath(source), services.collectionRoot,
                               &m_window);
    // exec blocks until the dialog has an outcome. The check and the import run on the dialog's
    // own worker thread meanwhile, and the dialog closes itself when they end.
    dialog.exec();
    switch (dialog.outcome()) {
    case DatasetImportDialog::Outcome::Imported: {
        // Selecting the shown category again reads it from disk. A category the collection held
        // unused may just have received the imported libraries, and the panes would otherwise
        // still show it empty.
        const int shown = m_window.model().currentCategory();
        if (IsCategory(shown)) {
            m_window.commands().guarded(
                [&] { m_window.selectCategory(m_window.categoryButton(shown), shown); });
        }
        // Turns category numbers into the text of their buttons with the '&' shortcut markers
        // removed. A number with no button is shown as its digits. Example: {2, 7} where only 2
        // has a button gives "<text of button 2>、7".
        auto labels = [this](const std::vector<int>& numbers) {
            QStringList names;
            for (int number : numbers) {
                const QAbstractButton* button = m_window.categoryButton(number);
                names << (button != nullptr ? button->text().remove(QLatin1Char('&'))
                                            : QString::number(number));
            }
            return names.join(QStringLiteral("、"));
        };
        const poetryimport::InstalledCategories& categories = dialog.result().categories;
        // An empty `added` means nothing was moved in, because every category of the collection
        // already had a library.
        QString text =
            categories.added.empty()
                ? QStringLiteral("诗词数据集没有导入：诗文集的每个类别都已有库。")
                : QStringLiteral("诗词数据集已导入，新增类别：%1。").arg(labels(categories.added));
        // The kept categories are named only when something was also added; otherwise the first
        // sentence already says why nothing was imported.
        if (!categories.added.empty() && !categories.kept.empty()) {
            text += QStringLiteral("\n已有库的类别保持不变（未导入其中的内容）：%1。")
                        .arg(labels(categories.kept));
        }
        services.prompts.information(text);
        break;
    }
    case DatasetImportDialog::Outcome::Failed:
        services.prompts.error(dialog.errorMessage());
        break;
    case DatasetImportDialog::Outcome::Cancelled:
        m_window.showStatus(QStringLiteral("已取消导入诗词数据集，诗文集保持原样。"));
        break;
    // Refused ends quietly: the user declined the warning about the package, and nothing was
    // imported.
    case DatasetImportDialog::Outcome::Refused:
    case DatasetImportDialog::Outcome::Running:
        break;
    }
}

} // namespace workbench
