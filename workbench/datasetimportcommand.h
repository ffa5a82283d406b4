// DatasetImportCommand: 文件 → 导入诗词数据集..., and the hint at start-up to
// use it when the collection holds no library.
#pragma once

#include <QObject>

namespace workbench {

class MainWindow;

class DatasetImportCommand final : public QObject {
    Q_OBJECT
public:
    /// Binds 导入诗词数据集....
    explicit DatasetImportCommand(MainWindow& window);

    /// 导入诗词数据集...: the chinese-poetry package (its .tgz or its
    /// unpacked folder) into the collection; the category shown is read
    /// again afterwards.
    void importDataset();
    /// At start: a status-bar hint to import the poems when the collection
    /// holds no library at all.
    void suggestImport();

private:
    MainWindow& m_window;
};

} // namespace workbench
