// The main window: 文件 → 导入诗词数据集... The chinese-poetry package (its .tgz
// or its unpacked folder) is chosen here, imported by DatasetImportDialog on
// its worker thread, and the category shown is read again afterwards.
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

void MainWindow::suggestDatasetImport() {
    // A collection just made on first start holds nothing to read; say where
    // the poems come from instead of leaving an empty window.
    if (poetryimport::CollectionHoldsNoLibrary(m_services.collectionRoot)) {
        showStatus(QStringLiteral("诗文集中还没有库：请用“文件 → 导入诗词数据集...”导入诗词"));
    }
}

void MainWindow::onImportDataset() {
    if (m_loading) {
        return;
    }
    const QString title = QStringLiteral("导入诗词数据集");
    const int kind = m_services.prompts.choose(
        QStringLiteral("导入 chinese-poetry 诗词数据集：请选择 npm 下载的压缩包"
                       "（chinese-poetry-2.0.1.tgz），或已解开的数据集文件夹。"
                       "诗文集中已有库的类别保持不变。"),
        {QStringLiteral("选择压缩包"), QStringLiteral("选择文件夹"), QStringLiteral("取消")});
    QString source;
    if (kind == 0) {
        const QStringList paths =
            fileDialogs().openFileNames(title, m_services.desktop.desktopFolder(), QString(),
                                        QStringLiteral("chinese-poetry 数据集[*.tgz]|*.tgz"));
        source = paths.isEmpty() ? QString() : paths.constFirst();
    } else if (kind == 1) {
        source = fileDialogs().existingFolder(title, m_services.desktop.desktopFolder());
    }
    if (source.isEmpty()) {
        return;
    }
    // Edits reach the disk first: the category shown is read again afterwards.
    if (!guarded([this] { saveLibrary(); })) {
        return;
    }
    DatasetImportDialog dialog(m_services.prompts, platform::ToPath(source),
                               m_services.collectionRoot, this);
    dialog.exec();
    switch (dialog.outcome()) {
    case DatasetImportDialog::Outcome::Imported: {
        const int shown = m_model.currentCategory();
        if (IsCategory(shown)) {
            guarded([&] { selectCategory(categoryButton(shown), shown); });
        }
        auto labels = [this](const std::vector<int>& numbers) {
            QStringList names;
            for (int number : numbers) {
                const QAbstractButton* button = categoryButton(number);
                names << (button != nullptr ? button->text().remove(QLatin1Char('&'))
                                            : QString::number(number));
            }
            return names.join(QStringLiteral("、"));
        };
        const poetryimport::InstalledCategories& categories = dialog.result().categories;
        QString text =
            categories.added.empty()
                ? QStringLiteral("诗词数据集没有导入：诗文集的每个类别都已有库。")
                : QStringLiteral("诗词数据集已导入，新增类别：%1。").arg(labels(categories.added));
        if (!categories.added.empty() && !categories.kept.empty()) {
            text += QStringLiteral("\n已有库的类别保持不变（未导入其中的内容）：%1。")
                        .arg(labels(categories.kept));
        }
        m_services.prompts.information(text);
        break;
    }
    case DatasetImportDialog::Outcome::Failed:
        m_services.prompts.error(dialog.errorMessage());
        break;
    case DatasetImportDialog::Outcome::Cancelled:
        showStatus(QStringLiteral("已取消导入诗词数据集，诗文集保持原样。"));
        break;
    case DatasetImportDialog::Outcome::Refused:
    case DatasetImportDialog::Outcome::Running:
        break;
    }
}

} // namespace workbench
